#include "CaptureAffinity.h"

#include "SystemCalls.h"

namespace {

// Not in every SDK's headers: the window is shown on the monitor but left out of every capture.
constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
// Windows 10 2004, the first to leave the window out.
constexpr DWORD kFirstExcludingBuild = 19041;

// Windows 10 1809 to 1909, and Windows 7 and 8.1 with the compositor, accept the value too, and
// act on it as WDA_MONITOR: the window is black in every capture, ours included. Only ntdll tells
// the true version: GetVersionEx gives no more than the manifest's newest entry.
bool systemLeavesOutOfCaptures() {
    const auto getVersion = systemCalls().rtlGetVersion;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!getVersion || getVersion(&version) != 0) return false;
    return version.dwMajorVersion > 10 ||
           (version.dwMajorVersion == 10 && version.dwBuildNumber >= kFirstExcludingBuild);
}

}  // namespace

// Elsewhere the window is not given the value at all: it stays as it is in other programs' captures
// instead of black. Systems before Windows 7 have no such call.
bool leaveOutOfCaptures(HWND window) {
    const auto displayAffinity = systemCalls().setWindowDisplayAffinity;
    return window && displayAffinity && systemLeavesOutOfCaptures() &&
           displayAffinity(window, kExcludeFromCapture) != FALSE;
}
