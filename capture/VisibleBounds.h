#pragma once
#include <windows.h>

// The compositor's answer about a window, with the signature of dwmapi's DwmGetWindowAttribute.
using WindowAttributeQuery = HRESULT(WINAPI*)(HWND window, DWORD attribute, void* value, DWORD size);

// The part of a window that is seen on the screen, in screen coordinates (physical pixels for this
// per-monitor-aware program). On Windows 10/11 the window rectangle of a top-level window includes
// the invisible resize borders that the compositor adds (about 7 px left, right and bottom at 100 %,
// scaled with the DPI); its extended frame bounds (DWMWA_EXTENDED_FRAME_BOUNDS) leave them out.
// Child windows, and windows where the compositor has no answer (none running, or Wine, which
// answers E_NOTIMPL) or one that does not lie inside the window rectangle, give the window
// rectangle. False, with the bounds untouched, when the window has no rectangle.
// For window captures and for the frame that shows which window a capture would take.
bool visibleWindowBounds(HWND window, RECT& bounds);

// Stands in for the system's DwmGetWindowAttribute, for tests of what Windows answers and Wine does
// not; null gives the system's own back.
void setWindowAttributeQuery(WindowAttributeQuery query);
