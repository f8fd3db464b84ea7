#include "CaptureExclusion.h"

#include "../system/SystemCalls.h"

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

void CaptureExclusion::exclude(HWND window) {
    m_window = window;
    // Elsewhere the window is not given the value at all: hidden for our grabs, it stays as it is
    // in other programs' captures instead of black. Systems before Windows 7 have no such call.
    const auto displayAffinity = systemCalls().setWindowDisplayAffinity;
    m_excludedBySystem = window && displayAffinity && systemLeavesOutOfCaptures() &&
                         displayAffinity(window, kExcludeFromCapture) != FALSE;
}

// Hidden for a moment, the window keeps the activation it may have: hiding an active window would
// activate another one, and under Wine the window then sometimes failed to come back on the screen.
bool CaptureExclusion::hideForGrab() const {
    if (m_excludedBySystem || !IsWindowVisible(m_window)) return false;
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // The compositor takes the window off the screen with its next frame: the grab waits for it.
    if (const auto flush = systemCalls().dwmFlush) flush();
    return true;
}
