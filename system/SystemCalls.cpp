#include "SystemCalls.h"

#include <string>

#include "../handles/Win32Handles.h"

namespace {

// The system's own copy, never one found on the way there.
HMODULE loadFromSystemFolder(const char* name) {
    if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // A loader that does not know the flag refuses it; the full path leaves it no search either.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    // The wide call: the system folder's ANSI name may not be whole.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path = std::wstring(folder) + L"\\";
    for (const char* c = name; *c; ++c) path += static_cast<wchar_t>(*c);  // the names are ASCII
    return LoadLibraryW(path.c_str());
}

template <typename Function>
void lookUp(Function& function, HMODULE module, const char* name) {
    function = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

SystemCalls lookUpAll(HMODULE shcore, HMODULE dwmapi, HMODULE wtsapi32) {
    SystemCalls c;
    // Linked by the program itself (shell32 too; ntdll is in every process), so loaded already:
    // asking for them searches nothing.
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    lookUp(c.printWindow, user32, "PrintWindow");
    lookUp(c.getDpiForWindow, user32, "GetDpiForWindow");
    lookUp(c.getSystemMetricsForDpi, user32, "GetSystemMetricsForDpi");
    lookUp(c.getWindowDpiAwarenessContext, user32, "GetWindowDpiAwarenessContext");
    lookUp(c.getAwarenessFromDpiAwarenessContext, user32, "GetAwarenessFromDpiAwarenessContext");
    lookUp(c.setWindowDisplayAffinity, user32, "SetWindowDisplayAffinity");
    lookUp(c.changeWindowMessageFilterEx, user32, "ChangeWindowMessageFilterEx");
    lookUp(c.registerRawInputDevices, user32, "RegisterRawInputDevices");
    lookUp(c.shutdownBlockReasonCreate, user32, "ShutdownBlockReasonCreate");
    lookUp(c.shutdownBlockReasonDestroy, user32, "ShutdownBlockReasonDestroy");
    const HMODULE shell32 = GetModuleHandleA("shell32.dll");
    lookUp(c.shGetKnownFolderPath, shell32, "SHGetKnownFolderPath");
    lookUp(c.shOpenFolderAndSelectItems, shell32, "SHOpenFolderAndSelectItems");
    lookUp(c.shellExecute, shell32, "ShellExecuteA");
    lookUp(c.getCursorInfo, user32, "GetCursorInfo");
    lookUp(c.setDefaultDllDirectories, GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    lookUp(c.getShortPathNameW, GetModuleHandleA("kernel32.dll"), "GetShortPathNameW");
    lookUp(c.getUserDefaultUILanguage, GetModuleHandleA("kernel32.dll"), "GetUserDefaultUILanguage");
    lookUp(c.rtlGetVersion, GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    lookUp(c.getDpiForMonitor, shcore, "GetDpiForMonitor");
    lookUp(c.dwmGetWindowAttribute, dwmapi, "DwmGetWindowAttribute");
    lookUp(c.dwmFlush, dwmapi, "DwmFlush");
    lookUp(c.wtsRegisterSessionNotification, wtsapi32, "WTSRegisterSessionNotification");
    lookUp(c.wtsUnRegisterSessionNotification, wtsapi32, "WTSUnRegisterSessionNotification");
    return c;
}

SystemCalls& table() {
    // Held for the program's life: the table points into them.
    static const ModuleHandle shcore(loadFromSystemFolder("shcore.dll"));
    static const ModuleHandle dwmapi(loadFromSystemFolder("dwmapi.dll"));
    static const ModuleHandle wtsapi32(loadFromSystemFolder("wtsapi32.dll"));
    static SystemCalls calls = lookUpAll(shcore.get(), dwmapi.get(), wtsapi32.get());
    return calls;
}

}  // namespace

const SystemCalls& systemCalls() { return table(); }

SystemCalls& systemCallsForTests() { return table(); }

void searchDllsInSafeFoldersOnly() {
    if (systemCalls().setDefaultDllDirectories)
        systemCalls().setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}
