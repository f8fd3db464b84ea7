#pragma once
#include <windows.h>

// The calls that not every supported Windows has, each looked up once, at the first question, and
// null where the system lacks it. The DLLs that are not loaded already come from the system
// folder only: a file of the same name beside the program or in the current directory (the
// Downloads folder a portable copy was unpacked into, where a browser may have dropped one) is
// never loaded.
struct SystemCalls {
    // user32
    BOOL(WINAPI* printWindow)(HWND window, HDC dc, UINT flags) = nullptr;
    UINT(WINAPI* getDpiForWindow)(HWND window) = nullptr;
    int(WINAPI* getSystemMetricsForDpi)(int index, UINT dpi) = nullptr;
    HANDLE(WINAPI* getWindowDpiAwarenessContext)(HWND window) = nullptr;
    int(WINAPI* getAwarenessFromDpiAwarenessContext)(HANDLE context) = nullptr;
    BOOL(WINAPI* setWindowDisplayAffinity)(HWND window, DWORD affinity) = nullptr;
    BOOL(WINAPI* changeWindowMessageFilterEx)(HWND window, UINT message, DWORD action, void* status) = nullptr;
    // Vista and later
    decltype(&::ShutdownBlockReasonCreate) shutdownBlockReasonCreate = nullptr;
    decltype(&::ShutdownBlockReasonDestroy) shutdownBlockReasonDestroy = nullptr;
    // shell32, Vista and later
    HRESULT(WINAPI* shGetKnownFolderPath)(const GUID& folder, DWORD flags, HANDLE token, PWSTR* path) = nullptr;
    // shcore, Windows 8.1 and later
    HRESULT(WINAPI* getDpiForMonitor)(HMONITOR monitor, int type, UINT* x, UINT* y) = nullptr;
    // dwmapi, Vista and later
    HRESULT(WINAPI* dwmGetWindowAttribute)(HWND window, DWORD attribute, void* value, DWORD size) = nullptr;
    HRESULT(WINAPI* dwmFlush)() = nullptr;
    // wtsapi32: looked up rather than imported, which would take a file of that name beside the program
    BOOL(WINAPI* wtsRegisterSessionNotification)(HWND window, DWORD flags) = nullptr;
    BOOL(WINAPI* wtsUnRegisterSessionNotification)(HWND window) = nullptr;
    // kernel32, Windows 8, and Windows 7 with its 2011 loader update
    BOOL(WINAPI* setDefaultDllDirectories)(DWORD flags) = nullptr;
};

const SystemCalls& systemCalls();

// From here on, DLLs loaded by name are searched for in the program's folder and the system
// folder only, never in the current directory or along PATH. Where the system cannot (an old
// Windows 7), nothing changes: the lookups above still load from the system folder alone.
void searchDllsInSafeFoldersOnly();
