#pragma once
#include <windows.h>

// The part of a window that is seen on the screen, in screen coordinates (physical pixels for this
// per-monitor-aware program). On Windows 10/11 the window rectangle of a top-level window includes
// the invisible resize borders that the compositor adds (about 7 px left, right and bottom at 100 %,
// scaled with the DPI); its extended frame bounds (DWMWA_EXTENDED_FRAME_BOUNDS) leave them out.
// Child windows, and windows where the compositor has no answer (none running, or Wine, which
// answers E_NOTIMPL) or one that does not lie inside the window rectangle, give the window
// rectangle. False, with the bounds untouched, when the window has no rectangle.
// For window captures and for the frame that shows which window a capture would take.
bool visibleWindowBounds(HWND window, RECT& bounds);
