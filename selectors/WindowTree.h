// The window selector's hit test over any tree of windows, without windows.h: the program hands
// it the real windows, the tests a table of their own.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

using WindowId = std::uintptr_t;  // 0: no window
constexpr WindowId kNoWindow = 0;

struct TreePoint {
    std::int32_t x, y;
};

// Screen coordinates; right and bottom lie outside.
struct TreeRect {
    std::int32_t left, top, right, bottom;
};

// What the hit test asks of a window system.
struct WindowTree {
    // The top-level window at the point, or none.
    std::function<WindowId(TreePoint)> rootAt;
    std::function<bool(WindowId)> hasChild;
    // Every descendant, children and theirs at every depth, in the system's enumeration order.
    std::function<void(WindowId, const std::function<void(WindowId)>&)> forEachDescendant;
    std::function<TreeRect(WindowId)> windowRect;
    std::function<bool(WindowId)> isVisible;
    // A top-level window that is the desktop the user sees (the shell's, behind the icons): no window.
    std::function<bool(WindowId)> isDesktop;
};

// left <= x < right and top <= y < bottom.
bool rectHolds(const TreeRect& rect, TreePoint point);

// Appends the window when its rectangle holds the point and it is visible (the cheap test first).
void collectWindowAtPoint(const WindowTree& tree, WindowId window, TreePoint point, std::vector<WindowId>& collection);

// The smallest visible window under the point, none over the desktop: the root, or among its descendants the one of
// smallest area whose rectangle holds the point (the first of equal ones), searched again below
// it. Covered windows and windows outside their parent's client area count too.
WindowId findTargetWindow(const WindowTree& tree, TreePoint point);
