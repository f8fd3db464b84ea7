#include "selectors/WindowSnapshot.h"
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
        t.forEachDescendant = [this](WindowId w, const std::function<void(WindowId)>& visit) {
            ++m_listings;
            descend(w, visit);
        };
        t.windowRect = [this](WindowId w) {
            ++m_rectsAsked;
            return row(w).rect;
        };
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
    int m_rectsAsked = 0;
    int m_listings = 0;
    std::vector<Row> m_rows;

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
};

// A dialog (1) at 100,100-500,400 with controls, and a plain window (9) without children beside it.
const std::vector<Row> kDesktop =
    {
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
        {12, 1, {420, 200, 480, 260}, false},  // hidden group with a shown control inside
        {13, 12, {430, 210, 470, 250}, true},
        {14, 10, {420, 300, 440, 320}, true},  // a small control with a larger child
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

namespace {

// Every point of the table's desktop, a pixel apart at the edges that matter.
std::vector<TreePoint> everyPoint() {
    std::vector<TreePoint> points;
    for (std::int32_t y = 95; y < 420; y += 5)
        for (std::int32_t x = 95; x < 820; x += 5) points.push_back({x, y});
    for (std::int32_t i = 99; i < 152; ++i) points.push_back({i, i});
    return points;
}

TEST(WindowSnapshot, PicksWhatTheLiveLookPicksEverywhere) {
    Desktop desktop(kDesktop);
    const WindowTree tree = desktop.tree();
    WindowSnapshot snapshot(tree);
    int compared = 0;
    for (const TreePoint p : everyPoint()) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(snapshot.find(p), findTargetWindow(tree, p));
        ++compared;
    }
    EXPECT_GT(compared, 9000);
}

TEST(WindowSnapshot, AsksEachQuestionOncePerTopLevelWindowEntered) {
    Desktop desktop(kDesktop);
    const WindowTree tree = desktop.tree();
    WindowSnapshot snapshot(tree);
    const TreePoint overDialog[] = {{160, 180}, {140, 140}, {350, 140}, {430, 310}, {450, 120}, {330, 280}};
    for (const TreePoint p : overDialog) snapshot.find(p);
    const int rects = desktop.m_rectsAsked, listings = desktop.m_listings, shown = desktop.m_visibilityAsked;
    EXPECT_EQ(rects, 13);  // each of the dialog's descendants once
    EXPECT_LE(shown, 13);
    EXPECT_LE(listings, 13);
    for (const TreePoint p : overDialog) snapshot.find(p);
    EXPECT_EQ(desktop.m_rectsAsked, rects);
    EXPECT_EQ(desktop.m_listings, listings);
    EXPECT_EQ(desktop.m_visibilityAsked, shown);

    // Another window, then back: asked afresh, and so after forget().
    EXPECT_EQ(snapshot.find({700, 200}), 9u);
    EXPECT_EQ(snapshot.find({160, 180}), 3u);
    EXPECT_GT(desktop.m_rectsAsked, rects);
    const int again = desktop.m_rectsAsked;
    snapshot.forget();
    EXPECT_EQ(snapshot.find({160, 180}), 3u);
    EXPECT_GT(desktop.m_rectsAsked, again);
}

TEST(WindowSnapshot, SeesAControlHiddenAfterItWasTakenOnlyWhenTakenAgain) {
    Desktop desktop(kDesktop);
    const WindowTree tree = desktop.tree();
    WindowSnapshot snapshot(tree);
    EXPECT_EQ(snapshot.find({140, 140}), 4u);
    for (Row& r : desktop.m_rows)
        if (r.id == 4) r.shown = false;
    EXPECT_EQ(snapshot.find({140, 140}), 4u);           // as taken
    EXPECT_EQ(findTargetWindow(tree, {140, 140}), 3u);  // the fresh look at the drop
    snapshot.forget();
    EXPECT_EQ(snapshot.find({140, 140}), 3u);
}

}  // namespace
