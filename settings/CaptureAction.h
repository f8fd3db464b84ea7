#pragma once
#include <cstdint>

// What a Print-key combination does; stored as a plain integer in the settings, any value possible.
namespace CaptureAction {
constexpr std::int32_t None = 0;
constexpr std::int32_t ActiveWindow = 1;
constexpr std::int32_t WholeScreen = 2;
constexpr std::int32_t SelectRegion = 3;
constexpr std::int32_t LastRegion = 4;  // the region chosen last, again; the selector when there is none
constexpr std::int32_t MonitorUnderCursor = 5;
constexpr std::int32_t WholeScreenLater = 6;     // a few seconds after the press
constexpr std::int32_t SelectRegionAndEdit = 7;  // the region selector, then the editor

// Whether the value names an action that does something when its key is pressed: only then is the
// key taken from other programs. "Nichts tun" and unknown values (a hand-edited 9, or -1) are not.
constexpr bool doesSomething(std::int32_t action) {
    switch (action) {
        case ActiveWindow:
        case WholeScreen:
        case SelectRegion:
        case LastRegion:
        case MonitorUnderCursor:
        case WholeScreenLater:
        case SelectRegionAndEdit: return true;
        default: return false;
    }
}
}  // namespace CaptureAction
