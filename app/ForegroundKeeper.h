#pragma once
#include <windows.h>

// The window the user worked in before the tray menu, a dialog opened from the icon or a selector
// took the foreground, and its return. The menu makes the hidden window the foreground and Windows
// leaves it there when the menu or a dialog closes; when a selector's window goes, Windows may hand
// the foreground to the button (Wine does), which never takes the keys.
// One rule gives it back: only while the hidden window, the button or nobody holds it. A selector,
// a dialog, a box of the program's own keeps it, and so does any window the user clicked.
class ForegroundKeeper {
public:
    // window: the hidden window; button: the window selector's. Neither is ever what the user sees
    // in front.
    ForegroundKeeper(HWND window, HWND button) : m_window(window), m_button(button) {}

    // Notes the window in front now, as a menu, a dialog or a selector is about to take the
    // foreground. While the hidden window or the button holds it, the window noted before stays.
    void noteFrontWindow();
    // Gives the noted window the foreground again, under the rule above, and forgets it. Where a
    // window of the program's own had the foreground to the end (handedOn), whichever window the
    // system handed it to as that window went was not chosen by the user: it is given back too.
    void giveForegroundBack(bool handedOn = false);
    // What the user sees in front: the noted window while the hidden window or the button is the
    // foreground.
    HWND windowInFront() const;

private:
    bool heldByNoOne(HWND front) const;

    const HWND m_window;
    const HWND m_button;
    HWND m_noted = nullptr;
};
