/*
 * Packs 32-bit images to 24-bit rows in their own memory and restores them. FreeImage's conversion
 * is the reference for the packed state, a clone for the restored one.
 */
#include "capture/PackedRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/Images.h"

namespace {

// Packed, the rows are exactly those of a 24-bit conversion; restored, the image is byte for byte
// what it was, whatever the width's padding, the 4-pixel groups and the alpha bytes.
TEST(PackedRows, PacksLikeAConversionAndRestoresEveryByte) {
    // The widths leave 0 to 3 pixels after the last group of four: 40 leaves none, 37 one, 38 two,
    // 39 three.
    const struct {
        unsigned w, h;
        Alpha alpha;
    } shapes[] = {{1, 1, Alpha::Uniform},      {5, 3, Alpha::Uniform},       {16, 9, Alpha::Uniform},
                  {37, 20, Alpha::EveryPixel}, {2, 3, Alpha::LastPixelOnly}, {7, 5, Alpha::LastPixelOnly},
                  {38, 7, Alpha::PerRow},      {39, 11, Alpha::SomeRows},    {40, 6, Alpha::SomeRows},
                  {1000, 3, Alpha::SomeRows}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " alpha " +
                     std::to_string(int(shape.alpha)));
        FiBitmapPtr image = makeImage32(shape.w, shape.h, [&](unsigned x, unsigned y) {
            return Bgra{uint8_t(7 * x + y), uint8_t(13 * y), uint8_t(x * y), alphaOf(shape.alpha, x, y, shape.w)};
        });
        // Both references must be taken before pack, which overwrites the image's own bits.
        FiBitmapPtr before(FreeImage_Clone(image.get()));
        FiBitmapPtr converted(FreeImage_ConvertTo24Bits(image.get()));
        const size_t size32 = FreeImage_GetPitch(image.get()) * shape.h;
        ASSERT_EQ(FreeImage_GetPitch(converted.get()), pitch24(shape.w));
        PackedRows packed;
        ASSERT_TRUE(packed.pack(image.get()));
        // The rows are already packed here; packing again would read 3-byte pixels as 4-byte ones.
        EXPECT_FALSE(packed.pack(image.get()));  // once only
        // Packed rows follow each other at the 24-bit pitch, padding included: 37x20 fills 112 *
        // 20 = 2240 of the image's 2960 bytes.
        EXPECT_EQ(
            std::memcmp(FreeImage_GetBits(image.get()), FreeImage_GetBits(converted.get()), pitch24(shape.w) * shape.h),
            0);
        packed.restore();
        EXPECT_TRUE(packed.empty());
        EXPECT_EQ(std::memcmp(FreeImage_GetBits(image.get()), FreeImage_GetBits(before.get()), size32), 0);
    }
}

// A refusal leaves the object empty, so there is nothing to restore.
TEST(PackedRows, RefusesWhatItCannotPack) {
    FiBitmapPtr grey(FreeImage_Allocate(4, 4, 8, 0, 0, 0));
    PackedRows packed;
    EXPECT_FALSE(packed.pack(grey.get()));
    EXPECT_FALSE(packed.pack(nullptr));
    EXPECT_TRUE(packed.empty());
}

}  // namespace
