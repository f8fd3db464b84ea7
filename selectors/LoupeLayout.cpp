/*
 * Computes the magnifier's sizes and position by plain arithmetic, keeping no state. The sizes
 * from loupeMetrics feed the width, height and gap that placeLoupe is given, and placeLoupe tries
 * the four corners round the pointer in order of preference.
 */
#include "LoupeLayout.h"

#include <algorithm>

namespace {

// Adding half of 96 rounds to the nearest pixel: 3 at 120 DPI is 3.75 and becomes 4.
int scaled(int length, int dpi) { return (length * dpi + 48) / 96; }

bool inside(const ScreenRect& r, const ScreenRect& monitor) {
    return r.left >= monitor.left && r.top >= monitor.top && r.right <= monitor.right && r.bottom <= monitor.bottom;
}

// Pushed by the least distance onto the monitor, the top left winning where it is too small.
ScreenRect ontoMonitor(ScreenRect r, const ScreenRect& monitor) {
    // The outer max lets the left edge win: 50 to 172 on a monitor from 0 to 100 moves by -50, not
    // -72.
    const std::int32_t dx = std::max(monitor.left - r.left, std::min(0, monitor.right - r.right));
    const std::int32_t dy = std::max(monitor.top - r.top, std::min(0, monitor.bottom - r.bottom));
    return ScreenRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

LoupeMetrics loupeMetrics(int dpi) {
    if (dpi <= 0) dpi = 96;
    LoupeMetrics m{};
    // At least 2, so that a pixel of colour remains beside the grid line.
    m.cell = std::max(2, scaled(8, dpi));
    m.border = std::max(1, scaled(1, dpi));
    m.side = kLoupePixels * m.cell + 2 * m.border;
    m.gap = scaled(16, dpi);
    m.padding = std::max(1, scaled(3, dpi));
    return m;
}

LoupePlace placeLoupe(LoupePoint pointer, const LoupePoint* anchor, int width, int height, int gap,
                      const ScreenRect& monitor) {
    struct Corner {
        bool left, above;
    };
    const Corner order[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // With pointer 500, gap 16 and width 122, the right side begins at 516 and the left side's
    // last pixel is 484, both 16 away.
    const auto areaAt = [&](const Corner& c) {
        // The same distance from the pointer's pixel on either side.
        const std::int32_t x = c.left ? pointer.x - gap + 1 - width : pointer.x + gap;
        const std::int32_t y = c.above ? pointer.y - gap + 1 - height : pointer.y + gap;
        return ScreenRect{x, y, x + width, y + height};
    };
    const auto selectionThere = [&](const Corner& c) {
        return anchor && (c.left ? anchor->x < pointer.x : anchor->x > pointer.x) &&
               (c.above ? anchor->y < pointer.y : anchor->y > pointer.y);
    };
    // Ends up set: the strict comparisons refuse at most one corner, and none when the anchor
    // shares the pointer's x or y.
    const Corner* first = nullptr;
    for (const Corner& c : order) {
        if (selectionThere(c)) continue;
        if (!first) first = &c;
        if (inside(areaAt(c), monitor)) return LoupePlace{areaAt(c), c.above};
    }
    // In a corner of the monitor: over the selection rather than over the pointer.
    for (const Corner& c : order)
        if (inside(areaAt(c), monitor)) return LoupePlace{areaAt(c), c.above};
    return LoupePlace{ontoMonitor(areaAt(*first), monitor), first->above};
}
