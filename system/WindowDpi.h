#pragma once
#include <windows.h>

// The DPI of the monitor the window is on (GetDpiForWindow, Windows 10 and later), else the system's.
UINT dpiOfWindow(HWND window);

// The window's own DPI where it scales itself to its monitor (per-monitor aware), else 0: a window
// that is not reports 96 or the system's DPI, while the system scales its picture to the monitor.
UINT ownDpiOfWindow(HWND window);

// The effective DPI of the monitor nearest the point (GetDpiForMonitor, Windows 8.1 and later), else 0.
UINT monitorDpiAt(POINT point);

// The screen's LOGPIXELSX, or 96 where it gives none.
UINT systemDpi();

// The DPI of that monitor (GetDpiForMonitor, Windows 8.1 and later), else the system's.
UINT dpiOfMonitor(HMONITOR monitor);

// A length in pixels at 96 DPI, at that DPI: rounded, not truncated.
inline int scaledToDpi(int length, UINT dpi) { return MulDiv(length, int(dpi), 96); }

// A system metric for that DPI (GetSystemMetricsForDpi where the system has it), else the
// system's own, scaled from the system's DPI.
int systemMetricForDpi(int index, UINT dpi);
