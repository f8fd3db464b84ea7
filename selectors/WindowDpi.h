#pragma once
#include <windows.h>

// The DPI of the monitor the window is on (GetDpiForWindow, Windows 10 and later), else the system's.
UINT dpiOfWindow(HWND window);

// The DPI of that monitor (GetDpiForMonitor, Windows 8.1 and later), else the system's.
UINT dpiOfMonitor(HMONITOR monitor);

// A length in pixels at 96 DPI, at that DPI: rounded, not truncated.
inline int scaledToDpi(int length, UINT dpi) { return MulDiv(length, int(dpi), 96); }

// A system metric for that DPI (GetSystemMetricsForDpi where the system has it), else the
// system's own, scaled from the system's DPI.
int systemMetricForDpi(int index, UINT dpi);
