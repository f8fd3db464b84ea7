/*
 * Answers DPI questions through calls looked up at run time, so each table entry is tested for
 * null before use. Some functions fall back to systemDpi, which never returns 0; ownDpiOfWindow
 * and monitorDpiAt return 0 instead, and their callers must handle it.
 */
#include "WindowDpi.h"

#include "../handles/GdiGuards.h"
#include "SystemCalls.h"

UINT systemDpi() {
    ScreenDc screen;
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? UINT(dpi) : 96;
}

UINT dpiOfWindow(HWND window) {
    const auto forWindow = systemCalls().getDpiForWindow;
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi ? dpi : systemDpi();
}

UINT ownDpiOfWindow(HWND window) {
    const SystemCalls& calls = systemCalls();
    if (!window || !calls.getDpiForWindow || !calls.getWindowDpiAwarenessContext ||
        !calls.getAwarenessFromDpiAwarenessContext)
        return 0;
    if (calls.getAwarenessFromDpiAwarenessContext(calls.getWindowDpiAwarenessContext(window)) !=
        DPI_AWARENESS_PER_MONITOR_AWARE)
        return 0;
    return calls.getDpiForWindow(window);
}

UINT monitorDpiAt(POINT point) {
    const auto forMonitor = systemCalls().getDpiForMonitor;
    if (!forMonitor) return 0;
    UINT x = 0, y = 0;
    if (FAILED(forMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y))) return 0;
    return x;
}

UINT dpiOfMonitor(HMONITOR monitor) {
    const auto forMonitor = systemCalls().getDpiForMonitor;
    UINT x = 0, y = 0;
    // A reported DPI of 0 counts as a failure too, so the result can serve as a divisor.
    if (forMonitor && monitor && SUCCEEDED(forMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x) return x;
    return systemDpi();
}

int systemMetricForDpi(int index, UINT dpi) {
    if (const auto forDpi = systemCalls().getSystemMetricsForDpi) return forDpi(index, dpi);
    // For example, a metric of 17 at a system DPI of 96 becomes 26 at 144 (25.5, rounded).
    return MulDiv(GetSystemMetrics(index), int(dpi), int(systemDpi()));
}
