#pragma once
// Small helpers for building and reading FreeImage bitmaps in tests (portable).
#include <cstdint>
#include <functional>

#include "handles/FreeImageHandle.h"

struct Bgra {
    std::uint8_t b, g, r, a;
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// Pixel at column x, row y counted from the top, of a 24- or 32-bit bitmap (alpha 255 for 24 bits).
inline Bgra pixelAt(FIBITMAP* image, unsigned x, unsigned y) {
    const unsigned h = FreeImage_GetHeight(image);
    const BYTE* p = FreeImage_GetScanLine(image, static_cast<int>(h - 1 - y)) + x * (FreeImage_GetBPP(image) / 8);
    return Bgra{p[0], p[1], p[2], FreeImage_GetBPP(image) == 32 ? p[3] : std::uint8_t(255)};
}

inline FiBitmapPtr makeImage32(unsigned w, unsigned h, const std::function<Bgra(unsigned, unsigned)>& colour) {
    FiBitmapPtr image(FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 32, 0, 0, 0));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            BYTE* p = FreeImage_GetScanLine(image.get(), static_cast<int>(h - 1 - y)) + x * 4;
            const Bgra c = colour(x, y);
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = c.a;
        }
    return image;
}

// 8-bit mask, value 255 where set(x, y) with y from the top.
inline FiBitmapPtr makeMask(unsigned w, unsigned h, const std::function<bool(unsigned, unsigned)>& set) {
    FiBitmapPtr mask(FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 8, 0, 0, 0));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            FreeImage_GetScanLine(mask.get(), static_cast<int>(h - 1 - y))[x] = set(x, y) ? 255 : 0;
    return mask;
}

// Alpha bytes as screens and masks leave them, for images that are packed and restored.
enum class Alpha { Uniform, EveryPixel, LastPixelOnly, PerRow, SomeRows };

inline std::uint8_t alphaOf(Alpha alpha, unsigned x, unsigned y, unsigned w) {
    switch (alpha) {
        case Alpha::Uniform: return 200;
        case Alpha::EveryPixel: return std::uint8_t(x);
        case Alpha::LastPixelOnly: return x == w - 1 && y == 0 ? 1 : 0;  // the top row: the bits' last pixel
        case Alpha::PerRow: return std::uint8_t(40 * y);
        case Alpha::SomeRows: return y % 3 == 1 && x % 5 == 2 ? 255 : 0;  // icons on an opaque screen
    }
    return 0;
}
