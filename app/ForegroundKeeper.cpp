#include "ForegroundKeeper.h"

namespace {

// The shell's taskbar and its overflow: a click on the tray icon may make them the foreground.
bool isTaskbar(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, "Shell_TrayWnd") == 0 || lstrcmpA(name, "Shell_SecondaryTrayWnd") == 0 ||
           lstrcmpA(name, "NotifyIconOverflowWindow") == 0;
}

bool ofThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

// The window a user works in that lies frontmost: what was active before the taskbar took it.
HWND frontmostAppWindow() {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
        if (IsWindowVisible(w) && !IsIconic(w) && !(exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) && !isTaskbar(w) &&
            !ofThisProcess(w))
            return w;
    }
    return nullptr;
}

}  // namespace

void ForegroundKeeper::noteFrontWindow() {
    HWND front = GetForegroundWindow();
    if (front && isTaskbar(front)) front = frontmostAppWindow();
    if (front && front != m_window) m_frontBeforeMenu = front;
}

// Only while the foreground is still the program's own (or nobody's): a window the user has
// clicked meanwhile keeps it.
void ForegroundKeeper::giveForegroundBack() {
    const HWND front = GetForegroundWindow();
    if (front && !ofThisProcess(front)) return;
    if (m_frontBeforeMenu && m_frontBeforeMenu != front && IsWindow(m_frontBeforeMenu))
        SetForegroundWindow(m_frontBeforeMenu);
}

HWND ForegroundKeeper::windowInFront() const {
    const HWND front = GetForegroundWindow();
    if (front != m_window) return front;
    return IsWindow(m_frontBeforeMenu) ? m_frontBeforeMenu : nullptr;
}
