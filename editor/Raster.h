#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

// A rectangle of picture pixels, right and bottom exclusive.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Box intersection(const Box& other) const {
        return Box{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                   std::min(bottom, other.bottom)};
    }
    Box inflated(int by) const { return Box{left - by, top - by, right + by, bottom + by}; }
    Box moved(int dx, int dy) const { return Box{left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Box& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// The smallest box holding both corners' pixels, whichever way the drag went.
inline Box boxBetween(int x0, int y0, int x1, int y1) {
    return Box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

// Pixels as 0xAARRGGBB words, rows top-down: the bytes of a 32-bit DIB row (blue, green, red, alpha).
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Raster() = default;
    Raster(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    std::uint32_t* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
    const std::uint32_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
    std::uint32_t at(int x, int y) const { return row(y)[x]; }
    Box bounds() const { return Box{0, 0, width, height}; }
};

// Coverage of a text's or a number's pixels, 0 (none) to 255 (full), rows top-down.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;
};

// The part of the raster inside the box, as a raster of its own.
Raster cutOut(const Raster& source, const Box& box);
