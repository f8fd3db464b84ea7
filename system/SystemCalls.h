#pragma once
#include <windows.h>
// For the declarations alone: every call below is looked up, none is imported.
#include <dwmapi.h>
#include <shellscalingapi.h>
#include <shlobj.h>
#include <wtsapi32.h>

// The calls that not every supported Windows has, each looked up once, at the first question, and
// null where the system lacks it. The DLLs that are not loaded already come from the system
// folder only: a file of the same name beside the program or in the current directory (the
// Downloads folder a portable copy was unpacked into, where a browser may have dropped one) is
// never loaded.
// The program reads an entry at each call, so that a test may put a stand-in in its place.
struct SystemCalls {
    // user32
    decltype(&::PrintWindow) printWindow = nullptr;
    decltype(&::GetDpiForWindow) getDpiForWindow = nullptr;
    decltype(&::GetSystemMetricsForDpi) getSystemMetricsForDpi = nullptr;
    decltype(&::GetWindowDpiAwarenessContext) getWindowDpiAwarenessContext = nullptr;
    decltype(&::GetAwarenessFromDpiAwarenessContext) getAwarenessFromDpiAwarenessContext = nullptr;
    decltype(&::SetWindowDisplayAffinity) setWindowDisplayAffinity = nullptr;
    decltype(&::ChangeWindowMessageFilterEx) changeWindowMessageFilterEx = nullptr;
    // Every Windows has it; in the table for the input it does not give: none of a window in front
    // with higher rights than the program's.
    decltype(&::RegisterRawInputDevices) registerRawInputDevices = nullptr;
    // kernel32: the user's display language, which the program's language follows
    decltype(&::GetUserDefaultUILanguage) getUserDefaultUILanguage = nullptr;
    // Vista and later
    decltype(&::ShutdownBlockReasonCreate) shutdownBlockReasonCreate = nullptr;
    decltype(&::ShutdownBlockReasonDestroy) shutdownBlockReasonDestroy = nullptr;
    // shell32, Vista and later
    decltype(&::SHGetKnownFolderPath) shGetKnownFolderPath = nullptr;
    // Every supported Windows has the calls from here to the next heading: they are in the table so
    // that a test sees what the program hands them, or gives what Wine cannot show.
    // shell32: Explorer at a folder, with a file selected or the folder alone
    decltype(&::SHOpenFolderAndSelectItems) shOpenFolderAndSelectItems = nullptr;
    decltype(&::ShellExecuteA) shellExecute = nullptr;
    // user32: the pointer as the user sees it now, at the size the user chose and for the DPI (a
    // test gives one of its own, or a hidden one)
    decltype(&::GetCursorInfo) getCursorInfo = nullptr;
    // shcore, Windows 8.1 and later
    decltype(&::GetDpiForMonitor) getDpiForMonitor = nullptr;
    // dwmapi, Vista and later
    decltype(&::DwmGetWindowAttribute) dwmGetWindowAttribute = nullptr;
    decltype(&::DwmFlush) dwmFlush = nullptr;
    // wtsapi32: looked up rather than imported, which would take a file of that name beside the program
    decltype(&::WTSRegisterSessionNotification) wtsRegisterSessionNotification = nullptr;
    decltype(&::WTSUnRegisterSessionNotification) wtsUnRegisterSessionNotification = nullptr;
    // kernel32, Windows 8, and Windows 7 with its 2011 loader update
    decltype(&::SetDefaultDllDirectories) setDefaultDllDirectories = nullptr;
    // kernel32, every Windows: in the table for the volume that keeps no short names, which
    // Wine never is (it makes a short name up for every long one)
    decltype(&::GetShortPathNameW) getShortPathNameW = nullptr;
    // ntdll: the system's true version, where GetVersionEx answers that of the manifest's newest
    // entry. Declared only in the driver kit's headers (ddk/ntddk.h), hence written out here:
    // NTSTATUS (0 for success) RtlGetVersion(PRTL_OSVERSIONINFOW).
    LONG(WINAPI* rtlGetVersion)(OSVERSIONINFOW* version) = nullptr;
};

const SystemCalls& systemCalls();

// The same table, for tests that replace an entry (tests/support/SystemCallOverride.h).
SystemCalls& systemCallsForTests();

// From here on, DLLs loaded by name are searched for in the program's folder and the system
// folder only, never in the current directory or along PATH. Where the system cannot (an old
// Windows 7), nothing changes: the lookups above still load from the system folder alone.
void searchDllsInSafeFoldersOnly();
