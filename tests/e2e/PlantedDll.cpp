// A DLL that a test puts beside the program under the name of a system DLL: loaded, it leaves a
// file beside itself, named as it is with ".loaded" appended, and exports nothing. The file says
// whether the load came with the process's start (an import) or later (LoadLibrary).
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcatA(path, ".loaded");
    const HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker == INVALID_HANDLE_VALUE) return TRUE;
    const char* const when = reserved ? "at the start" : "later";
    DWORD written = 0;
    WriteFile(marker, when, lstrlenA(when), &written, nullptr);
    CloseHandle(marker);
    return TRUE;
}
