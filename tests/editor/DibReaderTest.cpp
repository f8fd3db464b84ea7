/*
 * Builds tiny bitmaps in memory and checks what readDib makes of them. One helper writes the
 * header, the optional colour masks and two pixel rows byte by byte. The first test runs it
 * through the accepted layouts and compares size, three pixels and dpi; the second passes refused
 * blocks and compares the reason given.
 */
#include "editor/DibReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& block, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + size_t(i)] = std::uint8_t(value >> (8 * i));
}

// A 3 x 2 block whose top-left pixel is red, its bottom-right one blue, the others white.
std::vector<std::uint8_t> dib(int bits, bool topDown, std::uint32_t compression, std::uint32_t perMetre = 0,
                              size_t header = 40) {
    // With a 40-byte header the three masks sit between header and pixels and add 12 bytes; a
    // longer header already contains them. Both start at byte 40, so the same writes below serve
    // either layout.
    const bool masksAfter = compression == 3 && header == 40;
    // Rows are padded to a multiple of four bytes: at 24 bits 9 bytes become 12, at 16 bits 6
    // become 8.
    const size_t stride = (size_t(3) * unsigned(bits) / 8 + 3) & ~size_t(3);
    std::vector<std::uint8_t> block(header + (masksAfter ? 12 : 0) + stride * 2, 0xFF);
    std::fill(block.begin(), block.begin() + std::ptrdiff_t(header), 0);
    put32(block, 0, std::uint32_t(header));
    put32(block, 4, 3);
    put32(block, 8, std::uint32_t(topDown ? -2 : 2));
    block[12] = 1;
    block[14] = std::uint8_t(bits);
    put32(block, 16, compression);
    put32(block, 24, perMetre);
    if (compression == 3) {
        put32(block, 40, 0x00FF0000);
        put32(block, 44, 0x0000FF00);
        put32(block, 48, 0x000000FF);
    }
    const size_t pixels = header + (masksAfter ? 12 : 0);
    // A bottom-up block stores the lower row first, so the top row then starts one stride later.
    const size_t topRow = pixels + (topDown ? 0 : stride), bottomRow = pixels + (topDown ? stride : 0);
    const size_t size = size_t(bits) / 8;
    // Bytes run blue, green, red; the fourth byte of a 32-bit pixel keeps its 0xFF fill.
    block[topRow + 0] = 0, block[topRow + 1] = 0, block[topRow + 2] = 0xFF;       // red
    block[bottomRow + 2 * size + 0] = 0xFF, block[bottomRow + 2 * size + 1] = 0;  // blue
    block[bottomRow + 2 * size + 2] = 0;
    return block;
}

struct Case {
    const char* name;
    std::vector<std::uint8_t> block;
    unsigned dpi;
};

TEST(DibReader, ReadsEveryKindTheEditorTakes) {
    // Pixels per metre times 0.0254 give the dpi: 5669 makes 143.99, expected as 144. Zero is
    // expected to yield 96.
    const Case cases[] = {
        {"24 bits bottom-up", dib(24, false, 0), 96},
        {"24 bits top-down", dib(24, true, 0, 5669), 144},
        {"32 bits bottom-up", dib(32, false, 0, 7559), 192},
        {"32 bits bitfields", dib(32, true, 3), 96},
        {"32 bits bitfields, larger header", dib(32, false, 3, 0, 124), 96},
    };
    for (const Case& c : cases) {
        DibRefusal refusal;
        const auto picture = readDib(c.block.data(), c.block.size(), 100, refusal);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(refusal, DibRefusal::None);
        ASSERT_EQ(picture->raster.width, 3) << c.name;
        ASSERT_EQ(picture->raster.height, 2) << c.name;
        EXPECT_EQ(picture->raster.at(0, 0), 0xFFFF0000u) << c.name;
        EXPECT_EQ(picture->raster.at(2, 1), 0xFF0000FFu) << c.name;
        EXPECT_EQ(picture->raster.at(1, 0), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(picture->dpi, c.dpi) << c.name;
    }
}

TEST(DibReader, RefusesWhatItCannotShowWithItsReason) {
    struct Refused {
        const char* name;
        std::vector<std::uint8_t> block;
        size_t maxPixels;
        DibRefusal reason;
    };
    std::vector<std::uint8_t> truncated = dib(24, false, 0);
    // The last row holds 9 pixel bytes and 3 of padding, so dropping 4 cuts into the last pixel,
    // not just the padding.
    truncated.resize(truncated.size() - 4);
    const Refused cases[] = {
        {"16 bits", dib(16, false, 0), 100, DibRefusal::UnsupportedFormat},
        {"run-length", dib(24, false, 1), 100, DibRefusal::UnsupportedFormat},
        {"too large", dib(32, false, 0), 5, DibRefusal::TooLarge},
        {"truncated", truncated, 100, DibRefusal::NotAPicture},
        {"a header alone", std::vector<std::uint8_t>(20, 0), 100, DibRefusal::NotAPicture},
    };
    for (const Refused& c : cases) {
        // Starting at None makes a refusal that sets no reason fail the check below.
        DibRefusal refusal = DibRefusal::None;
        EXPECT_FALSE(readDib(c.block.data(), c.block.size(), c.maxPixels, refusal)) << c.name;
        EXPECT_EQ(refusal, c.reason) << c.name;
    }
}

}  // namespace
