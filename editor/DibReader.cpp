/*
 * Turns a device-independent bitmap in memory into a Raster of opaque 32-bit pixels. readDib
 * checks the header, the format, the pixel count and the block's length in that order, and
 * allocates the picture after all of them. Before each group of checks it sets `refusal` to the
 * reason that a return from there would mean.
 */
#include "DibReader.h"

#include <cstring>

namespace {

// Puts the number together byte by byte, lowest first, so the block needs no alignment.
std::uint32_t word32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

constexpr std::uint32_t kRgb = 0, kBitfields = 3;

// How far a mask's lowest set bit lies, and how many bits it holds.
struct Channel {
    int shift = 0;
    int bits = 0;
};

// 0x00FF0000 gives a shift of 16 and 8 bits. An empty mask returns early, since the first loop
// would never end on it.
Channel channelOf(std::uint32_t mask) {
    Channel channel;
    if (!mask) return channel;
    while (!(mask & 1)) {
        mask >>= 1;
        ++channel.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++channel.bits;
    }
    return channel;
}

std::uint32_t valueOf(std::uint32_t pixel, const Channel& channel) {
    if (!channel.bits) return 0;
    const std::uint32_t value = (pixel >> channel.shift) & ((1u << channel.bits) - 1);
    // Wide channels lose their low bits: 1023 of ten bits becomes 1023 >> 2 = 255. Narrow ones are
    // stretched over the full range: 16 of five bits becomes 16 * 255 / 31 = 131.
    return channel.bits >= 8 ? value >> (channel.bits - 8) : value * 255 / ((1u << channel.bits) - 1);
}

}  // namespace

std::optional<DibPicture> readDib(const std::uint8_t* block, size_t size, size_t maxPixels, DibRefusal& refusal) {
    refusal = DibRefusal::NotAPicture;
    if (!block || size < 40) return std::nullopt;
    const std::uint32_t headerSize = word32(block);
    const std::int32_t width = std::int32_t(word32(block + 4)), height = std::int32_t(word32(block + 8));
    const unsigned bitCount = unsigned(block[14]) | unsigned(block[15]) << 8;
    const std::uint32_t compression = word32(block + 16);
    const std::int32_t xPerMetre = std::int32_t(word32(block + 24));
    // INT32_MIN is refused because its positive counterpart doesn't fit an int, which the row
    // count must do later.
    if (headerSize < 40 || headerSize > size || width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    refusal = DibRefusal::UnsupportedFormat;
    if ((bitCount != 24 && bitCount != 32) || (compression != kRgb && compression != kBitfields)) return std::nullopt;
    if (compression == kBitfields && bitCount != 32) return std::nullopt;
    const bool topDown = height < 0;
    const std::int64_t rows = topDown ? -std::int64_t(height) : height;
    refusal = DibRefusal::TooLarge;
    // Multiplied in 64 bits, where two 31-bit factors can't overflow.
    if (std::uint64_t(width) * std::uint64_t(rows) > maxPixels) return std::nullopt;
    size_t offset = headerSize;
    Channel red{16, 8}, green{8, 8}, blue{0, 8};
    if (compression == kBitfields) {
        // A 40-byte header has its masks after it; the larger headers hold them at the same place.
        if (size < 52) {
            refusal = DibRefusal::NotAPicture;
            return std::nullopt;
        }
        red = channelOf(word32(block + 40));
        green = channelOf(word32(block + 44));
        blue = channelOf(word32(block + 48));
        // Larger headers already count the masks in their own size; after a 40-byte one the pixels
        // begin 12 bytes later.
        if (headerSize == 40) offset += 12;
    }
    // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16.
    const size_t stride = (size_t(width) * bitCount / 8 + 3) & ~size_t(3);
    refusal = DibRefusal::NotAPicture;
    // The offset is compared first, as the unsigned subtraction would wrap. Dividing by the stride
    // avoids a product that could overflow.
    if (offset > size || (size - offset) / stride < size_t(rows)) return std::nullopt;
    DibPicture picture;
    picture.raster = Raster(width, int(rows));
    for (int y = 0; y < int(rows); ++y) {
        // A bottom-up block stores its last row first, so row 0 is read from the end.
        const std::uint8_t* source = block + offset + stride * size_t(topDown ? y : int(rows) - 1 - y);
        std::uint32_t* target = picture.raster.row(y);
        for (int x = 0; x < width; ++x) {
            if (bitCount == 24) {
                const std::uint8_t* p = source + size_t(x) * 3;
                target[x] = 0xFF000000 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            } else {
                const std::uint32_t pixel = word32(source + size_t(x) * 4);
                target[x] = 0xFF000000 | valueOf(pixel, red) << 16 | valueOf(pixel, green) << 8 | valueOf(pixel, blue);
            }
        }
    }
    // Pixels a metre: 3780 are 96 DPI.
    if (xPerMetre > 0) picture.dpi = unsigned((std::int64_t(xPerMetre) * 254 + 5000) / 10000);
    // For 3780 the sum above is (960120 + 5000) / 10000 = 96. A value out of range is replaced by
    // 96, not moved to the nearest limit.
    if (picture.dpi < 48 || picture.dpi > 960) picture.dpi = 96;
    refusal = DibRefusal::None;
    return picture;
}
