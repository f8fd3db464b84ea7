#include "Resolution.h"

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"

namespace {

using DpiForWindow = UINT(WINAPI*)(HWND);
using WindowAwarenessContext = HANDLE(WINAPI*)(HWND);
using AwarenessOfContext = int(WINAPI*)(HANDLE);
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
constexpr int kEffectiveDpi = 0;     // MDT_EFFECTIVE_DPI

template <typename Function>
Function lookUp(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// A window that is not per-monitor aware reports 96 or the system's DPI, while the system scales
// its picture to the monitor it is on: only a per-monitor-aware window's own DPI is believed.
UINT windowDpi(HWND window) {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    const auto dpiForWindow = lookUp<DpiForWindow>(user32, "GetDpiForWindow");
    const auto contextOf = lookUp<WindowAwarenessContext>(user32, "GetWindowDpiAwarenessContext");
    const auto awarenessOf = lookUp<AwarenessOfContext>(user32, "GetAwarenessFromDpiAwarenessContext");
    if (!window || !dpiForWindow || !contextOf || !awarenessOf) return 0;
    if (awarenessOf(contextOf(window)) != kPerMonitorAware) return 0;
    return dpiForWindow(window);
}

UINT monitorDpi(const RECT& area) {
    static const ModuleHandle shcore(LoadLibraryA("shcore.dll"));
    static const auto dpiForMonitor = lookUp<DpiForMonitor>(shcore.get(), "GetDpiForMonitor");
    if (!dpiForMonitor) return 0;
    const POINT centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};
    UINT x = 0, y = 0;
    if (FAILED(dpiForMonitor(MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &x, &y))) return 0;
    return x;
}

}  // namespace

UINT captureDpi(HWND window, const RECT& area) {
    if (const UINT dpi = windowDpi(window)) return dpi;
    if (const UINT dpi = monitorDpi(area)) return dpi;
    ScreenDc screen;
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? UINT(dpi) : 96;
}
