#include "WindowDpi.h"

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"

namespace {

// Looked up at run time, so that the program also starts where the call is missing.
template <typename Function>
Function user32(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

UINT systemDpi() {
    ScreenDc screen;
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSX);
    return dpi > 0 ? UINT(dpi) : 96;
}

}  // namespace

UINT dpiOfWindow(HWND window) {
    static const auto forWindow = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi ? dpi : systemDpi();
}

UINT dpiOfMonitor(HMONITOR monitor) {
    // From the system folder only: never a file of that name beside the program.
    static const ModuleHandle shcore(LoadLibraryExA("shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto forMonitor = shcore ? reinterpret_cast<ForMonitor>(reinterpret_cast<void*>(
                                                GetProcAddress(shcore.get(), "GetDpiForMonitor")))
                                          : nullptr;
    constexpr int kEffectiveDpi = 0;
    UINT x = 0, y = 0;
    if (forMonitor && monitor && SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x) return x;
    return systemDpi();
}

int systemMetricForDpi(int index, UINT dpi) {
    static const auto forDpi = user32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), int(dpi), int(systemDpi()));
}
