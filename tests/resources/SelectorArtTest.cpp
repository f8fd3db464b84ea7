// The window selector's pictures as described for the user: the reticle's cross and circles, the
// face's colours. The program's resources are compared with these pixels under Wine.
#include "resources/SelectorArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace selector_art;

int luminance(Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

TEST(SelectorArt, CrossIsTwoPixelLinesFrom4To27) {
    for (int i = 0; i < kSize; ++i) {
        SCOPED_TRACE(i);
        const bool along = i >= 4 && i <= 27;
        for (int line : {15, 16}) {
            EXPECT_EQ(reticlePixel(i, line), along);
            EXPECT_EQ(reticlePixel(line, i), along);
        }
    }
    // Off the circles nothing but the cross: 2 lines of 2 x 24 pixels sharing 4.
    int cross = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (reticlePixel(x, y) && !onCircle(x, y, 20) && !onCircle(x, y, 12)) {
                ++cross;
                EXPECT_TRUE(x == 15 || x == 16 || y == 15 || y == 16) << x << "," << y;
            }
    EXPECT_LE(cross, 2 * 2 * 24 - 4);
    EXPECT_GE(cross, 2 * 2 * 24 - 4 - 4 * 2 * 2);  // where a circle crosses a line, the pixel is the circle's too
}

TEST(SelectorArt, CirclesAre20And12PixelsAcrossOneThickAndCentred) {
    struct Case {
        int diameter, first, last;
    };
    for (const Case c : {Case{20, 6, 25}, Case{12, 10, 21}}) {
        SCOPED_TRACE(c.diameter);
        int left = kSize, right = -1, top = kSize, bottom = -1, pixels = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (!onCircle(x, y, c.diameter)) continue;
                ++pixels;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                // Every pixel lies on the line: its centre within a pixel of the radius.
                const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
                EXPECT_GT(d, c.diameter / 2.0 - 1.5) << x << "," << y;
                EXPECT_LT(d, c.diameter / 2.0) << x << "," << y;
                // Mirrored about both axes and the diagonal through the cross's centre.
                EXPECT_TRUE(onCircle(kSize - 1 - x, y, c.diameter));
                EXPECT_TRUE(onCircle(x, kSize - 1 - y, c.diameter));
                EXPECT_TRUE(onCircle(y, x, c.diameter));
            }
        EXPECT_EQ(left, c.first);
        EXPECT_EQ(right, c.last);
        EXPECT_EQ(top, c.first);
        EXPECT_EQ(bottom, c.last);
        // A closed line: about pi times the diameter, neither gaps nor doubled runs.
        EXPECT_GT(pixels, 2.5 * c.diameter);
        EXPECT_LT(pixels, 3.5 * c.diameter);
    }
}

TEST(SelectorArt, FaceIsLightBlueDeepeningTowardsTheBottomRightWithARaisedEdge) {
    const Rgb topLeft = faceColour(1, 1);
    EXPECT_NEAR(topLeft.r, 240, 4);
    EXPECT_NEAR(topLeft.g, 245, 4);
    EXPECT_NEAR(topLeft.b, 255, 4);
    for (int i = 1; i < kSize - 2; ++i) {
        SCOPED_TRACE(i);
        const Rgb here = faceColour(i, i), next = faceColour(i + 1, i + 1);
        EXPECT_GE(luminance(here), luminance(next));
        EXPECT_GT(here.b, here.r);  // blue throughout
        // Edges: light above and left of the face, dark blue below and right of it.
        EXPECT_GT(luminance(faceColour(i, 0)), luminance(faceColour(i, 1)));
        EXPECT_GT(luminance(faceColour(0, i)), luminance(faceColour(1, i)));
        for (const Rgb dark : {faceColour(i, kSize - 1), faceColour(kSize - 1, i)}) {
            EXPECT_LT(luminance(dark), 100);
            EXPECT_GT(dark.b, dark.r + 60);
        }
    }
    EXPECT_LT(luminance(faceColour(30, 30)) + 20, luminance(topLeft));
}

}  // namespace

namespace {

// The button follows the monitor's DPI: the art at 125 % to 300 % keeps its shape in whole pixels.
TEST(SelectorArt, ScaledArtKeepsItsShapeAtEveryButtonSize) {
    for (const int size : {40, 48, 56, 64, 80, 96}) {
        SCOPED_TRACE(size);
        const int spot = hotSpot(size);
        EXPECT_TRUE(reticlePixel(spot, spot, size));
        int crossRows = 0, outerFirst = size, outerLast = -1;
        for (int y = 0; y < size; ++y) {
            // A quarter in, near the middle row: between the circles, only the cross.
            if (y > spot - size / 8 && y < spot + size / 8) crossRows += reticlePixel(size / 4, y, size);
            for (int x = 0; x < size; ++x) {
                const bool on = reticlePixel(x, y, size);
                EXPECT_EQ(on, reticlePixel(size - 1 - x, y, size));
                EXPECT_EQ(on, reticlePixel(x, size - 1 - y, size));
                EXPECT_EQ(on, reticlePixel(y, x, size));
                if (onCircle(x, y, kOuterDiameter, size)) {
                    outerFirst = std::min(outerFirst, x);
                    outerLast = std::max(outerLast, x);
                }
                const bool edge = x < lineWidth(size) || y < lineWidth(size) || x >= size - lineWidth(size) ||
                                  y >= size - lineWidth(size);
                if (edge) {
                    EXPECT_FALSE(on) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(crossRows, 2 * lineWidth(size));
        // The outer circle spans 20 of 32 pixels, scaled.
        EXPECT_NEAR(outerLast - outerFirst + 1, 20.0 * size / 32, 1.0);
        EXPECT_EQ(faceColour(0, 5, size).r, kLightEdge.r);
        EXPECT_EQ(faceColour(size - 1, 5, size).b, kDarkEdge.b);
    }
    EXPECT_EQ(hotSpot(kSize), kHotSpot);
}

}  // namespace
