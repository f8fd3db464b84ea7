#pragma once
#include <windows.h>

// Keeps a window of ours (the window selector's button, which floats over everything) out of every
// screen grab. Where the system leaves it out of captures itself (WDA_EXCLUDEFROMCAPTURE, Windows 10
// 2004, build 19041, and later) it is gone from other programs' captures too; elsewhere (older
// systems, Wine) the window is hidden for the moment of each of our grabs, off the screen before the
// grab, and shown again without being activated.
class CaptureExclusion {
public:
    // Asks the system to leave the window out of captures from now on.
    void exclude(HWND window);

    // Runs the grab with the window out of the picture, and gives back what the grab gives.
    template <typename Grab>
    auto grabWithout(Grab grab) const {
        const bool hidden = hideForGrab();
        auto result = grab();
        if (hidden) ShowWindow(m_window, SW_SHOWNOACTIVATE);
        return result;
    }

private:
    bool hideForGrab() const;

    HWND m_window = nullptr;
    bool m_excludedBySystem = false;
};
