#pragma once
#include <windows.h>

// The window the user worked in before the tray menu or a dialog opened from the icon, and its
// return: the menu makes the hidden window the foreground, and Windows leaves it there when the
// menu or a dialog closes.
class ForegroundKeeper {
public:
    // window: the hidden window, which is never what the user sees in front.
    explicit ForegroundKeeper(HWND window) : m_window(window) {}

    // Notes the window in front now, as a menu or a dialog is about to take the foreground.
    void noteFrontWindow();
    // Gives the noted window the foreground again, unless the user has clicked another meanwhile.
    void giveForegroundBack();
    // What the user sees in front: the noted window while the hidden one is the foreground.
    HWND windowInFront() const;

private:
    const HWND m_window;
    HWND m_frontBeforeMenu = nullptr;
};
