#pragma once
#include <windows.h>

// What one capture takes, and where it goes.
struct CaptureRequest {
    enum class Kind {
        WholeScreen,          // the virtual screen, every monitor
        MonitorUnderPointer,  // the whole monitor that holds the pointer, or the one nearest to it
        Window,               // `window`, as far as the screen shows it
        Area,                 // `area` of the screen
        LastRegion,           // the region chosen last, again; the region selector when there is none
    };
    // The settings' folder, name, format and clipboard.
    enum class Output { Settings };

    Kind kind = Kind::WholeScreen;
    HWND window = nullptr;
    RECT area{0, 0, 0, 0};
    Output output = Output::Settings;

    static CaptureRequest of(Kind kind) { return CaptureRequest{kind, nullptr, {0, 0, 0, 0}, Output::Settings}; }
    static CaptureRequest ofWindow(HWND window) {
        return CaptureRequest{Kind::Window, window, {0, 0, 0, 0}, Output::Settings};
    }
    static CaptureRequest ofArea(const RECT& area) {
        return CaptureRequest{Kind::Area, nullptr, area, Output::Settings};
    }
};
