#pragma once
#include <windows.h>

#include <optional>

#include "OutputOptions.h"

// What one capture takes, and where it goes.
struct CaptureRequest {
    enum class Kind {
        WholeScreen,          // the virtual screen, every monitor
        MonitorUnderPointer,  // the whole monitor that holds the pointer, or the one nearest to it
        Window,               // `window`, as far as the screen shows it
        WindowInFront,        // the foreground window at the moment of the capture
        Area,                 // `area` of the screen
        LastRegion,           // the region chosen last, again; the region selector when there is none
        Region,               // the region the user drags out with the region selector
    };

    Kind kind = Kind::WholeScreen;
    HWND window = nullptr;
    RECT area{0, 0, 0, 0};
    // None: the settings' folder, name, format and clipboard at the moment of delivery.
    std::optional<OutputOptions> output;
    // Nonzero: someone waits to hear what became of it (a script), under this number; it then
    // hears of every capture that is not made too, and no region selector opens in its place.
    unsigned long ticket = 0;
    // Taken this long after the request.
    unsigned delayMs = 0;
    // With the mouse pointer in the picture or without it; none: as the settings say at the capture.
    std::optional<bool> withPointer;

    static CaptureRequest of(Kind kind) {
        CaptureRequest request;
        request.kind = kind;
        return request;
    }
    static CaptureRequest ofWindow(HWND window) {
        CaptureRequest request = of(Kind::Window);
        request.window = window;
        return request;
    }
    static CaptureRequest ofArea(const RECT& area) {
        CaptureRequest request = of(Kind::Area);
        request.area = area;
        return request;
    }
};
