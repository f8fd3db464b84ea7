#include "selectors/BandShade.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BandShade, HalvesEachChannelRoundingDown) {
    EXPECT_EQ(halfBright(0x00FFFFFFu), 0x007F7F7Fu);
    EXPECT_EQ(halfBright(0x00010203u), 0x00000101u);
    EXPECT_EQ(halfBright(0x00804020u), 0x00402010u);
    EXPECT_EQ(halfBright(0x00000000u), 0x00000000u);
}

// A piece at (10, 20), 6 x 4 pixels in a buffer 8 pixels wide, every pixel 0xC8C8C8 and the two
// columns beyond the piece marked: each pixel comes out halved exactly when it lies outside the
// clear rectangle, and nothing beyond the piece is touched.
TEST(BandShade, DarkensOnlyWhatLiesOutsideTheSelection) {
    const ScreenRect piece{10, 20, 16, 24};
    const struct {
        const char* what;
        ScreenRect clear;
    } cases[] = {
        {"no selection yet", {0, 0, 0, 0}},
        {"an empty selection inside the piece", {12, 21, 12, 23}},
        {"a selection inside the piece", {11, 21, 14, 23}},
        {"a selection over the piece's left edge", {5, 18, 12, 22}},
        {"a selection over the whole piece", {0, 0, 100, 100}},
        {"a selection beside the piece", {30, 20, 40, 24}},
        {"a selection above the piece", {10, 0, 16, 20}},
    };
    constexpr int stride = 8;
    constexpr std::uint32_t grey = 0x00C8C8C8u, mark = 0x00123456u;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> pixels(stride * 4, grey);
        for (int y = 0; y < 4; ++y) pixels[y * stride + 6] = pixels[y * stride + 7] = mark;
        shadeOutside(pixels.data(), stride, piece, c.clear);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < stride; ++x) {
                const int sx = piece.left + x, sy = piece.top + y;
                const bool inClear = !c.clear.isEmpty() && sx >= c.clear.left && sx < c.clear.right &&
                                     sy >= c.clear.top && sy < c.clear.bottom;
                const std::uint32_t want = x >= 6 ? mark : inClear ? grey : halfBright(grey);
                EXPECT_EQ(pixels[y * stride + x], want) << x << "," << y;
            }
    }
}

}  // namespace
