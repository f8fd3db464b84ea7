#include "selectors/WindowTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The shell's window behind everything, the desktop the user sees, with its icons as a control.
constexpr WindowId kShell = 20;

// A desktop described by a table: each window with its parent (0: top level), rectangle and own
// visibility flag. Rows are in z-order, topmost first; children follow their parent as the system
// enumerates them, depth first.
struct Row {
    WindowId id;
    WindowId parent;
    TreeRect rect;
    bool shown;
};

class Desktop {
public:
    explicit Desktop(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    WindowTree tree() {
        WindowTree t;
        t.rootAt = [this](TreePoint p) {
            for (const Row& r : m_rows)
                if (r.parent == kNoWindow && r.shown && rectHolds(r.rect, p)) return r.id;
            return kNoWindow;
        };
        t.hasChild = [this](WindowId w) {
            for (const Row& r : m_rows)
                if (r.parent == w) return true;
            return false;
        };
        t.forEachDescendant = [this](WindowId w, const std::function<void(WindowId)>& visit) { descend(w, visit); };
        t.windowRect = [this](WindowId w) { return row(w).rect; };
        t.isDesktop = [](WindowId w) { return w == kShell; };
        t.isVisible = [this](WindowId w) {
            ++m_visibilityAsked;
            for (WindowId v = w; v != kNoWindow; v = row(v).parent)
                if (!row(v).shown) return false;
            return true;
        };
        return t;
    }
    int m_visibilityAsked = 0;

private:
    const Row& row(WindowId w) const {
        for (const Row& r : m_rows)
            if (r.id == w) return r;
        static const Row none{};
        return none;
    }
    void descend(WindowId w, const std::function<void(WindowId)>& visit) const {
        for (const Row& r : m_rows)
            if (r.parent == w) {
                visit(r.id);
                descend(r.id, visit);
            }
    }
    std::vector<Row> m_rows;
};

// A dialog (1) at 100,100-500,400 with controls, and a plain window (9) without children beside it.
const std::vector<Row> kDesktop = {
    {1, 0, {100, 100, 500, 400}, true},
    {2, 1, {110, 110, 300, 300}, true},   // group box
    {3, 2, {120, 120, 200, 200}, true},   //   button inside it
    {4, 3, {130, 130, 150, 150}, true},   //     icon inside the button
    {5, 2, {210, 120, 290, 200}, false},  //   hidden control
    {6, 2, {280, 250, 340, 290}, true},   //   control reaching out of its group box
    {7, 1, {310, 110, 410, 160}, true},   // two controls of equal area, overlapping
    {8, 1, {320, 120, 420, 170}, true},
    {10, 1, {310, 200, 490, 390}, true},  // a panel covering a smaller control added later
    {11, 1, {320, 210, 360, 250}, true},
    {12, 1, {420, 200, 480, 260}, false}, // hidden group with a shown control inside
    {13, 12, {430, 210, 470, 250}, true},
    {14, 10, {420, 300, 440, 320}, true}, // a small control with a larger child
    {15, 14, {410, 290, 460, 340}, true},
    {9, 0, {600, 100, 800, 300}, true},
    {kShell, 0, {0, 0, 1280, 1024}, true},
    {21, kShell, {20, 20, 80, 80}, true},  // an icon of the desktop
};

TEST(WindowTree, FindsTheSmallestVisibleWindowUnderThePoint) {
    struct Case {
        const char* what;
        TreePoint point;
        WindowId expected;
    };
    const Case cases[] = {
        {"a control", {160, 180}, 3},
        {"nested two deep: the innermost", {140, 140}, 4},
        {"a top-level window without children", {700, 200}, 9},
        {"equal areas: the first enumerated", {350, 140}, 7},
        {"a hidden control is skipped", {250, 150}, 2},
        {"outside its parent's rectangle still counts", {330, 280}, 6},
        {"a covered window counts by its rectangle", {340, 230}, 11},
        {"a shown control in a hidden group is skipped", {450, 230}, 10},
        {"searched again below the smallest", {430, 310}, 15},
        {"the dialog where no control is", {450, 120}, 1},
        {"right and bottom edges lie outside", {150, 150}, 3},
        {"the shell's desktop is no window", {900, 600}, kNoWindow},
        {"nor an icon on it", {50, 50}, kNoWindow},
        {"no window at all", {2000, 50}, kNoWindow},
    };
    Desktop desktop(kDesktop);
    const WindowTree tree = desktop.tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findTargetWindow(tree, c.point), c.expected);
    }
}

TEST(WindowTree, AsksVisibilityOnlyOfWindowsUnderThePoint) {
    Desktop desktop(kDesktop);
    const WindowTree tree = desktop.tree();
    // Of the dialog's thirteen descendants only the group box, the button and the icon lie under
    // (140, 140); the icon has no children, so one round decides.
    EXPECT_EQ(findTargetWindow(tree, {140, 140}), 4u);
    EXPECT_EQ(desktop.m_visibilityAsked, 3);
}

TEST(WindowTree, CollectsInEnumerationOrder) {
    Desktop desktop(kDesktop);
    const WindowTree tree = desktop.tree();
    std::vector<WindowId> collection;
    tree.forEachDescendant(1, [&](WindowId w) { collectWindowAtPoint(tree, w, {350, 140}, collection); });
    EXPECT_EQ(collection, (std::vector<WindowId>{7, 8}));
}

}  // namespace
