/*
 * Runs findTargetWindow over a second WindowTree whose callbacks answer from maps and turn to the
 * live tree on a miss. The maps serve one root at a time: find gets the root live and empties them
 * when it differs.
 */
#include "WindowSnapshot.h"

namespace {

// The answer kept for the key, asked of the window system the first time.
template <typename Map, typename Ask>
const typename Map::mapped_type& kept(Map& map, WindowId key, Ask ask) {
    auto found = map.find(key);
    if (found == map.end()) found = map.emplace(key, ask()).first;
    return found->second;
}

}  // namespace

WindowSnapshot::WindowSnapshot(const WindowTree& live) : m_live(live) {
    // The point is ignored because find has already stored the root for it.
    m_kept.rootAt = [this](TreePoint) { return m_root; };
    m_kept.isDesktop = [this](WindowId) { return m_rootIsDesktop; };
    m_kept.hasChild = [this](WindowId w) { return kept(m_hasChild, w, [&] { return m_live.hasChild(w); }); };
    m_kept.forEachDescendant = [this](WindowId w, const std::function<void(WindowId)>& visit) {
        // Later insertions leave this reference valid, but forget() would not, so visit must not
        // call it.
        const std::vector<WindowId>& descendants = kept(m_descendants, w, [&] {
            std::vector<WindowId> listed;
            m_live.forEachDescendant(w, [&](WindowId d) { listed.push_back(d); });
            return listed;
        });
        for (WindowId d : descendants) visit(d);
    };
    m_kept.windowRect = [this](WindowId w) { return kept(m_rects, w, [&] { return m_live.windowRect(w); }); };
    m_kept.isVisible = [this](WindowId w) { return kept(m_visible, w, [&] { return m_live.isVisible(w); }); };
}

WindowId WindowSnapshot::find(TreePoint point) {
    const WindowId root = m_live.rootAt(point);
    // Returning here keeps the answers for a pointer that comes back to the same root.
    if (root == kNoWindow) return kNoWindow;
    if (root != m_root) {
        // Goes first, since it resets both fields set below.
        forget();
        m_root = root;
        m_rootIsDesktop = m_live.isDesktop(root);
    }
    return findTargetWindow(m_kept, point);
}

void WindowSnapshot::forget() {
    // No root that find compares equals kNoWindow, so the next one counts as new.
    m_root = kNoWindow;
    m_rootIsDesktop = false;
    m_descendants.clear();
    m_hasChild.clear();
    m_rects.clear();
    m_visible.clear();
}
