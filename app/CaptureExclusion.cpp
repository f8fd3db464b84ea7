#include "CaptureExclusion.h"

#include "../system/SystemCalls.h"

namespace {
// Not in every SDK's headers: the window is shown on the monitor but left out of every capture.
constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
}  // namespace

void CaptureExclusion::exclude(HWND window) {
    m_window = window;
    // Systems before Windows 7 have no such call; those before Windows 10 2004 refuse the value
    // (they know only WDA_MONITOR).
    const auto displayAffinity = systemCalls().setWindowDisplayAffinity;
    m_excludedBySystem = window && displayAffinity && displayAffinity(window, kExcludeFromCapture) != FALSE;
}

// Hidden for a moment, the window keeps the activation it may have: hiding an active window would
// activate another one, and under Wine the window then sometimes failed to come back on the screen.
bool CaptureExclusion::hideForGrab() const {
    if (m_excludedBySystem || !IsWindowVisible(m_window)) return false;
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return true;
}
