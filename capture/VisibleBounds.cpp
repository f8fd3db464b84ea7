/*
 * Starts from the window rectangle and narrows it to the compositor's frame only for a root window
 * whose answer passes liesInside.
 */
#include "VisibleBounds.h"

#include "../system/SystemCalls.h"

namespace {

constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS

bool liesInside(const RECT& inner, const RECT& outer) {
    // The strict tests refuse an empty frame, such as a zeroed one; shared edges pass: within (0,
    // 0, 800, 600), (7, 0, 793, 593) is accepted.
    return inner.left < inner.right && inner.top < inner.bottom && inner.left >= outer.left && inner.top >= outer.top &&
           inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

bool visibleWindowBounds(HWND window, RECT& bounds) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    bounds = rect;
    // Only top-level windows get the compositor's borders; a control is what its rectangle says.
    if (GetAncestor(window, GA_ROOT) != window) return true;
    const auto query = systemCalls().dwmGetWindowAttribute;
    RECT frame{};
    if (query && SUCCEEDED(query(window, kExtendedFrameBounds, &frame, sizeof frame)) && liesInside(frame, rect))
        bounds = frame;
    return true;
}
