#pragma once
// The shell's notification area as a test sees it: the program's icon, its menu and its balloons.
#include <windows.h>

#include <string>

class KelvoraProcess;

// The notification-area icon (window, id) as the shell has it: NIM_MODIFY succeeds exactly while
// the icon is there.
bool trayIconShown(HWND window, UINT id);

// Removes that icon behind its owner's back.
bool deleteTrayIcon(HWND window, UINT id);

// Where the program's icon sits on Wine's taskbar, which fills 20-pixel slots from the right end
// (ours is the only icon).
POINT trayIconCentre();

// A real right click on the program's tray icon, then Down to the item of that command of the
// program's own menu resource and Enter (command 0: Escape, nothing chosen); true once the menu
// has closed again.
bool chooseFromTrayMenu(const KelvoraProcess& kelvora, UINT command);
// The same for the menu of a handler window of that process (this test's own, say).
bool chooseFromTrayMenu(DWORD processId, UINT command);

// The text of the balloon the shell shows now (its tooltip control, read inside the shell's
// process), or "" when no balloon is up.
std::string shownBalloonText();

// The shell's window of that balloon, or null.
HWND shownBalloon();

// The shell's notification area ("Shell_TrayWnd" of another process than this one), or null.
HWND shellTray();
