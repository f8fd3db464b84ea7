#include "ForegroundKeeper.h"

#include <dwmapi.h>

#include "../system/SystemCalls.h"

namespace {

// The shell's taskbar and its overflow: a click on the tray icon may make them the foreground.
bool isTaskbar(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, "Shell_TrayWnd") == 0 || lstrcmpA(name, "Shell_SecondaryTrayWnd") == 0 ||
           lstrcmpA(name, "NotifyIconOverflowWindow") == 0;
}

// On another virtual desktop, or an app the system has suspended: there, but not to be seen.
bool isCloaked(HWND window) {
    const auto query = systemCalls().dwmGetWindowAttribute;
    DWORD cloaked = 0;
    return query && query(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked) == S_OK && cloaked != 0;
}

bool ofThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

// The program's windows (selectors, dialogs, the editor) live on the thread of its hidden window.
bool ofThisThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// The window a user works in that lies frontmost: what was active before the taskbar took it.
HWND frontmostAppWindow() {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
        if (IsWindowVisible(w) && !IsIconic(w) && !(exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) && !isTaskbar(w) &&
            !ofThisProcess(w) && !isCloaked(w))
            return w;
    }
    return nullptr;
}

// A window the foreground can go back to.
bool usable(HWND window) { return window && IsWindow(window) && !isCloaked(window); }

}  // namespace

// The desktop behind every window counts as no one: that is where the system leaves the foreground
// when the window that had it goes and none is left to take it.
bool ForegroundKeeper::heldByNoOne(HWND front) const {
    return !front || front == m_window || front == m_button || front == GetDesktopWindow() || front == GetShellWindow();
}

void ForegroundKeeper::noteFrontWindow() {
    HWND front = GetForegroundWindow();
    if (front && front != m_window && front != m_button && (isTaskbar(front) || isCloaked(front)))
        front = frontmostAppWindow();
    if (!heldByNoOne(front)) m_noted = front;
}

// Once given back, the noted window is forgotten: a later return (after a dialog opened without a
// note) must not bring back a window the user has long left. A window another program holds now
// ends the note too; one of the program's own (a selector) keeps it for when that one goes. A
// window of the program's own that took the foreground from a pass as it ended (the editor opened
// on its region) keeps it, even where the system had handed it on first.
void ForegroundKeeper::giveForegroundBack(bool handedOn) {
    const HWND front = GetForegroundWindow();
    if (heldByNoOne(front)) handedOn = true;
    else if (ofThisThread(front)) handedOn = false;
    if (!handedOn) {
        if (!ofThisProcess(front)) m_noted = nullptr;
        return;
    }
    const HWND noted = m_noted;
    m_noted = nullptr;
    if (usable(noted) && noted != front) SetForegroundWindow(noted);
}

HWND ForegroundKeeper::windowInFront() const {
    const HWND front = GetForegroundWindow();
    if (front != m_window && front != m_button) return front;
    return usable(m_noted) ? m_noted : nullptr;
}
