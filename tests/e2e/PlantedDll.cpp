// A DLL that a test puts beside the program under the name of a system DLL: loaded, it leaves a
// file beside itself, named as it is with ".loaded" appended. The file says whether the load came
// with the process's start (an import) or later (LoadLibrary), and whether the program's own
// imports were bound to it: Wine's own DLLs import some DLLs that Windows' do not (its user32
// imports version.dll), so a load at the start alone does not say that the program asked for it.
#include <windows.h>

namespace {

// Whether an entry of the program file's import address table points into this module. By the
// time a DLL loaded with the process runs DllMain, the loader has filled that table in.
bool programCallsInto(HINSTANCE module) {
    const auto* self = reinterpret_cast<const BYTE*>(module);
    const auto* selfHeaders =
        reinterpret_cast<const IMAGE_NT_HEADERS32*>(self + reinterpret_cast<const IMAGE_DOS_HEADER*>(self)->e_lfanew);
    const DWORD selfSize = selfHeaders->OptionalHeader.SizeOfImage;
    const auto* program = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        program + reinterpret_cast<const IMAGE_DOS_HEADER*>(program)->e_lfanew);
    const IMAGE_DATA_DIRECTORY table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
    const auto* entry = reinterpret_cast<const DWORD*>(program + table.VirtualAddress);
    for (DWORD i = 0; i < table.Size / sizeof(DWORD); ++i)
        if (entry[i] - reinterpret_cast<DWORD>(self) < selfSize) return true;
    return false;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcatA(path, ".loaded");
    const HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker == INVALID_HANDLE_VALUE) return TRUE;
    const char* const when = !reserved                  ? "later"
                             : programCallsInto(module) ? "at the start, for the program"
                                                        : "at the start";
    DWORD written = 0;
    WriteFile(marker, when, lstrlenA(when), &written, nullptr);
    CloseHandle(marker);
    return TRUE;
}

// Planted as version.dll it stands in for the whole of that DLL's API (PlantedDll.def): Wine's own
// user32 imports from it, and a process whose imports are not all found does not start. Every call
// fails, as for a file without version information. The names say how many arguments they take;
// the callee cleans them off the stack.
extern "C" {
DWORD WINAPI refuse2(DWORD, DWORD) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}
DWORD WINAPI refuse3(DWORD, DWORD, DWORD) { return refuse2(0, 0); }
DWORD WINAPI refuse4(DWORD, DWORD, DWORD, DWORD) { return refuse2(0, 0); }
DWORD WINAPI refuse5(DWORD, DWORD, DWORD, DWORD, DWORD) { return refuse2(0, 0); }
DWORD WINAPI refuse8(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) { return refuse2(0, 0); }
}
