#pragma once
#include <windows.h>

// The dots per inch at which a capture was seen on the screen, so that programs insert it at the
// size it had there: the captured window's own DPI where the window scales itself to its monitor,
// else the DPI of the monitor under the centre of the captured area (a window that the system
// scales is shown at that monitor's DPI), else the screen's LOGPIXELSX. The newer calls
// (GetDpiForWindow, GetDpiForMonitor) are looked up at run time.
UINT captureDpi(HWND window, const RECT& area);
