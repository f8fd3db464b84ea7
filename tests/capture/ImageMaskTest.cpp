/*
 * Checks how a one-channel mask turns into a bounding box, a crop and an alpha channel, and checks
 * two small helpers for opaque copies and resolution. Small synthetic images are built from a
 * function of (x, y), with y counted from the top. In the region and crop tests a pixel's blue and
 * green bytes hold its own source coordinates, so a pixel read back after a crop tells where it
 * came from.
 */
#include "capture/ImageMask.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/Images.h"

namespace {

struct MaskCase {
    // Shown by SCOPED_TRACE, so a failing row can be told from the others.
    const char* what;
    unsigned w, h;
    std::vector<std::pair<unsigned, unsigned>> set;  // (x, y from the top)
    bool found;
    // Right and bottom are exclusive: pixels (3,4) and (7,9) give {3, 4, 8, 10}, so width is right
    // - left.
    MaskBounds bounds;
};

TEST(MaskBounds, Table) {
    const MaskCase cases[] = {
        {"two pixels", 12, 12, {{3, 4}, {7, 9}}, true, {3, 4, 8, 10}},
        {"single pixel", 5, 5, {{2, 1}}, true, {2, 1, 3, 2}},
        {"top-left corner", 6, 4, {{0, 0}}, true, {0, 0, 1, 1}},
        {"bottom-right corner", 6, 4, {{5, 3}}, true, {5, 3, 6, 4}},
        {"opposite corners", 6, 4, {{5, 0}, {0, 3}}, true, {0, 0, 6, 4}},
        {"one-pixel mask", 1, 1, {{0, 0}}, true, {0, 0, 1, 1}},
        {"empty", 7, 3, {}, false, {-1, -1, -1, -1}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        FiBitmapPtr mask = makeMask(c.w, c.h, [&](unsigned x, unsigned y) {
            for (auto& p : c.set)
                if (p.first == x && p.second == y) return true;
            return false;
        });
        // The same values as the "empty" row expects: a mask without a set pixel must return false
        // and leave the bounds alone.
        MaskBounds b{-1, -1, -1, -1};
        EXPECT_EQ(findMaskBounds(mask.get(), b), c.found);
        EXPECT_EQ(b.left, c.bounds.left);
        EXPECT_EQ(b.top, c.bounds.top);
        EXPECT_EQ(b.right, c.bounds.right);
        EXPECT_EQ(b.bottom, c.bounds.bottom);
    }
}

TEST(MaskBounds, FullMaskAndOddWidthPitch) {
    FiBitmapPtr mask = makeMask(13, 7, [](unsigned, unsigned) { return true; });  // pitch 16 > width
    MaskBounds b;
    ASSERT_TRUE(findMaskBounds(mask.get(), b));
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    // Each row has 16 - 13 = 3 padding bytes; a scan that took them for pixels could report more
    // than 13.
    EXPECT_EQ(b.right, 13);
    EXPECT_EQ(b.bottom, 7);
}

TEST(MaskBounds, NotEightBitIsRefused) {
    FiBitmapPtr image = makeImage32(4, 4, [](unsigned, unsigned) { return Bgra{255, 255, 255, 255}; });
    // 9 lies outside the 4x4 image, so it can't be mistaken for a bound that was found.
    MaskBounds b{9, 9, 9, 9};
    EXPECT_FALSE(findMaskBounds(image.get(), b));
    EXPECT_EQ(b.left, 9);
    EXPECT_FALSE(findMaskBounds(nullptr, b));
}

TEST(RegionMask, AlphaFromMaskAndCropToBounds) {
    FiBitmapPtr image = makeImage32(10, 8, [](unsigned x, unsigned y) { return Bgra{uint8_t(x), uint8_t(y), 7, 0}; });
    // A plus sign inside the box (2,1)-(7,6): corners of the box stay outside the region.
    FiBitmapPtr mask = makeMask(
        10, 8, [](unsigned x, unsigned y) { return (x == 4 && y >= 1 && y < 6) || (y == 3 && x >= 2 && x < 7); });
    applyRegionMask(image, mask.get());
    // The plus spans x 2 to 6 and y 1 to 5, hence 5x5. The source alpha is 0 throughout, so any
    // 255 below comes from the mask.
    ASSERT_EQ(FreeImage_GetWidth(image.get()), 5u);
    ASSERT_EQ(FreeImage_GetHeight(image.get()), 5u);
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (Bgra{2, 1, 7, 0}));    // box corner: outside
    EXPECT_EQ(pixelAt(image.get(), 2, 0), (Bgra{4, 1, 7, 255}));  // top of the plus
    EXPECT_EQ(pixelAt(image.get(), 4, 2), (Bgra{6, 3, 7, 255}));  // right arm
}

TEST(RegionMask, EmptyMaskClearsAlphaWithoutCropping) {
    // Alpha starts at 255 here, so the zeros expected below prove that it was cleared.
    FiBitmapPtr image = makeImage32(6, 5, [](unsigned, unsigned) { return Bgra{1, 2, 3, 255}; });
    FiBitmapPtr mask = makeMask(6, 5, [](unsigned, unsigned) { return false; });
    applyRegionMask(image, mask.get());
    ASSERT_EQ(FreeImage_GetWidth(image.get()), 6u);
    ASSERT_EQ(FreeImage_GetHeight(image.get()), 5u);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 6; ++x) EXPECT_EQ(pixelAt(image.get(), x, y).a, 0);
}

TEST(CropTo, KeepsTheBoxCountedFromTheTop) {
    FiBitmapPtr image = makeImage32(10, 8, [](unsigned x, unsigned y) { return Bgra{uint8_t(x), uint8_t(y), 7, 9}; });
    // Drops the top row and keeps the bottom one. Rows counted from the bottom would put source
    // row 0 at the top of the result instead of row 1.
    cropTo(image, MaskBounds{2, 1, 9, 8});
    ASSERT_TRUE(image);
    ASSERT_EQ(FreeImage_GetWidth(image.get()), 7u);
    ASSERT_EQ(FreeImage_GetHeight(image.get()), 7u);
    EXPECT_EQ(pixelAt(image.get(), 0, 0), (Bgra{2, 1, 7, 9}));
    EXPECT_EQ(pixelAt(image.get(), 6, 6), (Bgra{8, 7, 7, 9}));
    // An empty pointer must be accepted and stay empty.
    FiBitmapPtr none;
    cropTo(none, MaskBounds{0, 0, 1, 1});
    EXPECT_FALSE(none);
}

// Every length around the groups of four, every alpha, and not a byte written past the end.
TEST(CopyOpaque, KeepsTheColoursAndMakesEveryPixelOpaque) {
    for (size_t pixels : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 19u}) {
        SCOPED_TRACE(pixels);
        // The four extra bytes of 0x5A are a guard: one pixel too many would overwrite them. With
        // 0 pixels they are the whole destination.
        std::vector<BYTE> source(4 * pixels), destination(4 * pixels + 4, 0x5A);
        for (size_t i = 0; i < source.size(); ++i) source[i] = BYTE(37 * i + 11);
        if (pixels > 0) source[3] = 0;  // the alphas a screen leaves: zero, odd values, 255
        if (pixels > 1) source[7] = 255;
        copyOpaque(destination.data(), source.data(), pixels);
        for (size_t i = 0; i < source.size(); ++i) ASSERT_EQ(destination[i], i % 4 == 3 ? 255 : source[i]) << i;
        for (size_t i = source.size(); i < destination.size(); ++i) EXPECT_EQ(destination[i], 0x5A);
    }
}

TEST(Resolution, PixelsPerMetreOfTheDisplaysDpi) {
    const struct {
        unsigned dpi;
        std::int32_t ppm;
    } cases[] = {{72, 2835}, {96, 3780}, {120, 4724}, {144, 5669}, {192, 7559}};
    // Dots per inch divided by 0.0254, rounded to nearest: 96 gives 3779.5 and so 3780, 120 gives
    // 4724.4 and so 4724.
    for (const auto& c : cases) EXPECT_EQ(pixelsPerMetre(c.dpi), c.ppm) << c.dpi;
}

}  // namespace
