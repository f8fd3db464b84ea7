/*
 * Finds the window under a point by descending from the root window at that point. Each round
 * gathers the visible descendants whose rectangles hold the point and moves on to the smallest of
 * them. The descent ends at a window without children or with no descendant at the point, and that
 * window is the result.
 */
#include "WindowTree.h"

bool rectHolds(const TreeRect& rect, TreePoint point) {
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

void collectWindowAtPoint(const WindowTree& tree, WindowId window, TreePoint point, std::vector<WindowId>& collection) {
    if (rectHolds(tree.windowRect(window), point) && tree.isVisible(window)) collection.push_back(window);
}

namespace {

// Wraps like the 32-bit product it is; only windows holding a point get here, so it is not negative.
std::uint32_t area(const TreeRect& r) { return std::uint32_t(r.bottom - r.top) * std::uint32_t(r.right - r.left); }

// Needs a list with at least one window, as front() requires; the strict comparison below keeps
// the first of equal areas.
WindowId smallest(const WindowTree& tree, const std::vector<WindowId>& windows) {
    WindowId best = windows.front();
    std::uint32_t bestArea = area(tree.windowRect(best));
    for (WindowId window : windows) {
        const std::uint32_t a = area(tree.windowRect(window));
        if (a < bestArea) {
            best = window;
            bestArea = a;
        }
    }
    return best;
}

}  // namespace

WindowId findTargetWindow(const WindowTree& tree, TreePoint point) {
    WindowId current = tree.rootAt(point);
    if (current != kNoWindow && tree.isDesktop(current)) return kNoWindow;
    std::vector<WindowId> collection;
    while (current != kNoWindow && tree.hasChild(current)) {
        collection.clear();
        collection.reserve(2);
        tree.forEachDescendant(current, [&](WindowId w) { collectWindowAtPoint(tree, w, point, collection); });
        if (collection.empty()) break;
        current = smallest(tree, collection);
    }
    return current;
}
