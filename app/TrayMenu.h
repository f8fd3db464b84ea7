#pragma once
#include <windows.h>

// Shows the context menu at the mouse pointer and returns when it is closed: the chosen command,
// which then reaches the window as WM_COMMAND, or 0 when the menu closed without one.
// selectorVisible puts the check mark on "Fensterauswahl anzeigen"; without saving there is no
// capture folder, and "Aufnahmeordner öffnen" is greyed; without an editable picture on the
// clipboard "Bearbeiten" is greyed.
UINT showContextMenu(HWND window, bool selectorVisible, bool saving, bool canEdit);

// Shows the About box, owned by the window, and returns when it is closed. It names the build's
// version, the product version of the program file's version resource.
void showAboutBox(HWND window);

// The About box that the window owns while it is open, or null.
HWND openAboutBox(HWND window);
