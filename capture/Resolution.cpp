/*
 * Tries three DPI sources in turn; a zero from one passes the question to the next.
 */
#include "Resolution.h"

#include "../system/WindowDpi.h"

UINT captureDpi(HWND window, const RECT& area) {
    if (const UINT dpi = ownDpiOfWindow(window)) return dpi;
    const POINT centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};
    if (const UINT dpi = monitorDpiAt(centre)) return dpi;
    return systemDpi();
}
