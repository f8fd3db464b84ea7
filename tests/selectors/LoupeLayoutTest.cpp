/*
 * Checks two calculations against tables of literal results: the magnifier's sizes for a DPI
 * value, and the rectangle it takes beside the pointer. The placement test has its own constants
 * for width, height and gap instead of calling loupeMetrics(), so a change in scaling leaves its
 * rows valid. Both loops trace the row they are at, by DPI or by description.
 */
#include "selectors/LoupeLayout.h"

#include <gtest/gtest.h>

namespace {

// The side is fifteen cells plus the border on both sides: at 144 DPI 15 * 12 + 4 = 184. The
// border is 2 already at 144, where one and a half times 1 is no whole pixel.
TEST(LoupeMetrics, TheSameSizeOnTheScreenAtEveryDpi) {
    const struct {
        int dpi, cell, border, side, gap;
    } rows[] = {
        {96, 8, 1, 15 * 8 + 2, 16},
        {144, 12, 2, 15 * 12 + 4, 24},
        {192, 16, 2, 15 * 16 + 4, 32},
        {0, 8, 1, 15 * 8 + 2, 16},  // no DPI known: as at 96
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dpi);
        const LoupeMetrics m = loupeMetrics(r.dpi);
        EXPECT_EQ(m.cell, r.cell);
        EXPECT_EQ(m.border, r.border);
        EXPECT_EQ(m.side, r.side);
        EXPECT_EQ(m.gap, r.gap);
    }
}

// The rows bear out an order: below right, below left, above right, above left, passing over a
// place that leaves the monitor or lies on the selection's side. To the right the left edge is the
// pointer plus 16: 100 gives 116. To the left the exclusive right edge is the pointer minus 15:
// 1200 gives 1185, less 122 is 1063. So fifteen pixels stay free either way.
TEST(LoupePlace, BesideThePointerOnItsMonitorAndOutOfTheSelection) {
    const ScreenRect screen{0, 0, 1280, 1024};
    const ScreenRect leftMonitor{-800, 0, 0, 600}, rightMonitor{0, 0, 1024, 768};
    constexpr int w = 122, h = 160, gap = 16;
    const struct Row {
        const char* what;
        LoupePoint pointer;
        bool dragging;
        LoupePoint anchor;
        ScreenRect monitor;
        ScreenRect area;
        // False in the last row too: below left would start at -37, 116 and is pushed to 0, 40 to
        // lie within 200 by 200.
        bool above;
    } rows[] = {
        {"below right", {100, 100}, false, {}, screen, {116, 116, 238, 276}, false},
        {"at the right edge: below left", {1200, 100}, false, {}, screen, {1063, 116, 1185, 276}, false},
        {"at the bottom: above right", {100, 950}, false, {}, screen, {116, 775, 238, 935}, true},
        {"in the bottom right corner: above left", {1200, 950}, false, {}, screen, {1063, 775, 1185, 935}, true},
        {"the exact fit at the right edge",
         {1280 - 16 - 122, 100},
         false,
         {},
         screen,
         {1280 - 122, 116, 1280, 276},
         false},
        {"one pixel further: below left",
         {1280 - 16 - 121, 100},
         false,
         {},
         screen,
         {1143 - 15 - 122, 116, 1143 - 15, 276},
         false},
        {"dragged down and right: the selection lies up left",
         {500, 400},
         true,
         {300, 300},
         screen,
         {516, 416, 638, 576},
         false},
        {"dragged up and left: not over the selection",
         {500, 400},
         true,
         {600, 600},
         screen,
         {363, 416, 485, 576},
         false},
        {"dragged up and right", {500, 400}, true, {300, 600}, screen, {516, 416, 638, 576}, false},
        {"dragged along a line", {500, 400}, true, {600, 400}, screen, {516, 416, 638, 576}, false},
        {"dragged up left at the bottom right corner",
         {1200, 950},
         true,
         {1270, 1000},
         screen,
         {1063, 775, 1185, 935},
         true},
        {"the left monitor's last column: below left", {-1, 300}, false, {}, leftMonitor, {-138, 316, -16, 476}, false},
        {"the right monitor's first column: below right",
         {0, 300},
         false,
         {},
         rightMonitor,
         {16, 316, 138, 476},
         false},
        {"only the selection's quarter has room", {1200, 950}, true, {100, 100}, screen, {1063, 775, 1185, 935}, true},
        {"no corner fits: pushed onto the monitor",
         {100, 100},
         true,
         {300, 300},
         {0, 0, 200, 200},
         {0, 40, 122, 200},
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A null anchor stands for no drag; the {} of such rows never reaches the call.
        const LoupePlace place = placeLoupe(r.pointer, r.dragging ? &r.anchor : nullptr, w, h, gap, r.monitor);
        EXPECT_EQ(place.area, r.area) << place.area.left << "," << place.area.top << "," << place.area.right << ","
                                      << place.area.bottom;
        EXPECT_EQ(place.above, r.above);
    }
}

}  // namespace
