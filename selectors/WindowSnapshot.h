// The window selector's hit test during a drag: while the pointer stays over one top-level window,
// each answer about that window's descendants (which they are, their rectangles, their visibility)
// is asked of the window system once and then kept, so that a mouse move asks it only which
// top-level window the pointer is over.
#pragma once
#include <unordered_map>
#include <vector>

#include "WindowTree.h"

class WindowSnapshot {
public:
    explicit WindowSnapshot(const WindowTree& live);
    WindowSnapshot(const WindowSnapshot&) = delete;
    WindowSnapshot& operator=(const WindowSnapshot&) = delete;

    // What findTargetWindow(live, point) finds, as long as the windows stay as they were first seen.
    WindowId find(TreePoint point);
    // The next find asks everything afresh.
    void forget();

private:
    const WindowTree& m_live;
    WindowTree m_kept;  // the same questions, each asked of m_live once
    WindowId m_root = kNoWindow;
    bool m_rootIsDesktop = false;
    std::unordered_map<WindowId, std::vector<WindowId>> m_descendants;
    std::unordered_map<WindowId, bool> m_hasChild;
    std::unordered_map<WindowId, TreeRect> m_rects;
    std::unordered_map<WindowId, bool> m_visible;
};
