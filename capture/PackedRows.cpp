#include "PackedRows.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "../system/LargeAllocation.h"

namespace {

std::uint32_t load32(const BYTE* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void store32(BYTE* p, std::uint32_t word) { std::memcpy(p, &word, sizeof word); }

// True when every pixel of the 32-bit row has the alpha of its first.
bool oneAlpha(const BYTE* row, unsigned width) {
    const std::uint32_t first = load32(row);
    std::uint32_t differ = 0;
    for (unsigned x = 1; x < width; ++x) differ |= load32(row + 4 * size_t(x)) ^ first;
    return (differ >> 24) == 0;
}

// Packs a row of 32-bit pixels to 24 bits at dst, at or below src: four pixels into three words,
// then the last one to three pixels, then zeros up to the 24-bit pitch as in a new bitmap. Every
// byte is written after the bytes at and below its place have been read. True when every pixel
// had the same alpha.
bool packRow(const BYTE* src, BYTE* dst, unsigned width, size_t packedPitch) {
    std::uint32_t all = 0xFFFFFFFFu, any = 0;  // the bits set in every pixel, in some pixel
    unsigned x = 0;
    for (; x + 4 <= width; x += 4, src += 16, dst += 12) {
        const std::uint32_t p0 = load32(src), p1 = load32(src + 4), p2 = load32(src + 8), p3 = load32(src + 12);
        all &= p0 & p1 & p2 & p3;
        any |= p0 | p1 | p2 | p3;
        store32(dst, (p0 & 0xFFFFFFu) | p1 << 24);
        store32(dst + 4, (p1 >> 8 & 0xFFFFu) | p2 << 16);
        store32(dst + 8, (p2 >> 16 & 0xFFu) | p3 << 8);
    }
    for (; x < width; ++x, src += 4, dst += 3) {
        const std::uint32_t p = load32(src);
        all &= p;
        any |= p;
        dst[0] = BYTE(p);
        dst[1] = BYTE(p >> 8);
        dst[2] = BYTE(p >> 16);
    }
    std::memset(dst, 0, packedPitch - 3 * size_t(width));
    return ((all ^ any) >> 24) == 0;
}

// The reverse of packRow, from the row's last pixel back to its first, every pixel given the alpha.
void unpackRow(const BYTE* src, BYTE* dst, unsigned width, BYTE alpha) {
    const std::uint32_t a = std::uint32_t(alpha) << 24;
    unsigned x = width;
    for (; x % 4 != 0; --x) {
        const BYTE* s = src + 3 * size_t(x - 1);
        store32(dst + 4 * size_t(x - 1), s[0] | std::uint32_t(s[1]) << 8 | std::uint32_t(s[2]) << 16 | a);
    }
    for (; x > 0; x -= 4) {
        const BYTE* s = src + 3 * size_t(x - 4);
        BYTE* d = dst + 4 * size_t(x - 4);
        const std::uint32_t o0 = load32(s), o1 = load32(s + 4), o2 = load32(s + 8);
        store32(d, (o0 & 0xFFFFFFu) | a);
        store32(d + 4, o0 >> 24 | (o1 & 0xFFFFu) << 8 | a);
        store32(d + 8, o1 >> 16 | (o2 & 0xFFu) << 16 | a);
        store32(d + 12, o2 >> 8 | a);
    }
}

}  // namespace

void packRowTo(const BYTE* row32, BYTE* row24, unsigned width) { packRow(row32, row24, width, pitch24(width)); }

bool PackedRows::pack(FIBITMAP* image) {
    if (m_image || !image || FreeImage_GetBPP(image) != 32) return false;
    BYTE* const bits = FreeImage_GetBits(image);
    const unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    const size_t pitch32 = FreeImage_GetPitch(image), packedPitch = pitch24(width);
    if (!bits || width == 0 || height == 0) return false;
    // Everything is in hand before the first row changes.
    std::vector<BYTE> rowAlpha(height);
    std::vector<bool> rowMixed(height);
    std::unique_ptr<BYTE[]> mixedAlpha(largeAllocationGranted() ? new (std::nothrow) BYTE[size_t(width) * height]
                                                                : nullptr);
    if (!mixedAlpha) return false;
    const auto keepRowAlpha = [&](const BYTE* row, size_t y) {
        rowMixed[y] = true;
        for (size_t x = 0; x < width; ++x) mixedAlpha[y * width + x] = row[4 * x + 3];
    };
    for (size_t y = 0; y < height; ++y) {
        const BYTE* row = bits + y * pitch32;
        rowAlpha[y] = row[3];
        // Past the first rows a row packs wholly below itself and keeps its alpha bytes until the
        // next rows are packed, so the packing tells whether to keep them; before, a look first.
        const bool rowSurvives = (y + 1) * packedPitch <= y * pitch32;
        if (!rowSurvives && !oneAlpha(row, width)) keepRowAlpha(row, y);
        if (!packRow(row, bits + y * packedPitch, width, packedPitch) && rowSurvives) keepRowAlpha(row, y);
    }
    m_image = image;
    m_rowAlpha = std::move(rowAlpha);
    m_rowMixed = std::move(rowMixed);
    m_mixedAlpha = std::move(mixedAlpha);
    return true;
}

void PackedRows::restore() {
    if (!m_image) return;
    BYTE* const bits = FreeImage_GetBits(m_image);
    const unsigned width = FreeImage_GetWidth(m_image), height = FreeImage_GetHeight(m_image);
    const size_t pitch32 = FreeImage_GetPitch(m_image), packedPitch = pitch24(width);
    // From the last row back, every byte goes back at or above the place it is read from.
    for (size_t y = height; y-- > 0;) {
        BYTE* row = bits + y * pitch32;
        unpackRow(bits + y * packedPitch, row, width, m_rowAlpha[y]);
        if (m_rowMixed[y])
            for (size_t x = 0; x < width; ++x) row[4 * x + 3] = m_mixedAlpha[y * width + x];
    }
    forget();
}

void PackedRows::forget() {
    m_image = nullptr;
    m_rowAlpha = {};
    m_rowMixed = {};
    m_mixedAlpha.reset();
}
