#pragma once
#include <cstdint>

#include "../system/ScreenRect.h"

// The region selector's magnifier, without windows: its sizes at a DPI, and where it goes beside
// the pointer. It is one square of the pixels round the pointer, enlarged with a grid between
// them, and a small box of text stacked on the side away from the pointer.

// Enlarged pixels across the square; the pointer's one is in the middle.
constexpr int kLoupePixels = 15;

struct LoupeMetrics {
    int cell;     // screen pixels per enlarged pixel, the grid line at its left and top included
    int border;   // the frame round the enlarged pixels
    int side;     // the square, frame included
    int gap;      // from the pointer to the magnifier, across and down: clear of the cross cursor
    int padding;  // round the text in its box
};

// The same size on the screen at every DPI: 8 screen pixels per enlarged pixel at 96.
LoupeMetrics loupeMetrics(int dpi);

struct LoupePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct LoupePlace {
    ScreenRect area;     // the square and the box together
    bool above = false;  // above the pointer: the box on top, the square next to the pointer
};

// Where a magnifier of that size goes beside the pointer on its monitor: below and to the right,
// else the first of below-left, above-right and above-left that lies wholly on the monitor. While
// a selection is dragged from anchor, never in the selection's quarter, so that the corner being
// aimed at and its two edges stay in sight, unless only that quarter has room. Where none fits,
// the first allowed one pushed onto the monitor: it never spans two.
LoupePlace placeLoupe(LoupePoint pointer, const LoupePoint* anchor, int width, int height, int gap,
                      const ScreenRect& monitor);
