#pragma once
#include <windows.h>

class WindowSelector;

// Keeps Kelvora's floating overlays, the window selector's button and the frame of a drag under
// way, out of every screen grab. Where the system leaves a window out of captures itself
// (WDA_EXCLUDEFROMCAPTURE, Windows 10 2004, build 19041, and later) it is gone from other programs'
// captures too; elsewhere (older systems, Wine) it leaves the screen for the moment of each of our
// grabs, off the screen before the grab, and comes back without being activated.
class CaptureExclusion {
public:
    // Asks the system to leave the button out of captures from now on; a drag's frame asks as it comes.
    void exclude(WindowSelector& selector);

    // Runs the grab with the overlays out of the picture, and gives back what the grab gives.
    template <typename Grab>
    auto grabWithout(Grab grab) const {
        const Gone gone = leaveForGrab();
        auto result = grab();
        comeBack(gone);
        return result;
    }

private:
    // How the button left the screen, and whether the frame did.
    enum class ButtonGone { No, Hidden, Unshaped };
    struct Gone {
        ButtonGone button = ButtonGone::No;
        bool frame = false;
    };
    Gone leaveForGrab() const;
    void comeBack(const Gone& gone) const;

    WindowSelector* m_selector = nullptr;
    HWND m_window = nullptr;
    bool m_excludedBySystem = false;
};
