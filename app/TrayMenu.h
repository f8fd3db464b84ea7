#pragma once
#include <windows.h>

// Shows the context menu at the mouse pointer and returns when it is closed; the chosen command
// reaches the window afterwards as WM_COMMAND. selectorVisible puts the check mark on
// "Fensterauswahl anzeigen".
void showContextMenu(HWND window, bool selectorVisible);

// Shows the About box, owned by the window, and returns when it is closed.
void showAboutBox(HWND window);
