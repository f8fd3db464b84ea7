#pragma once
// Reading a CF_DIB block as the program puts it on the clipboard: a BITMAPINFOHEADER, then
// 32-bit bottom-up rows.
#include <windows.h>

#include <cstring>
#include <vector>

inline LONG dibWidth(const std::vector<unsigned char>& dib) {
    LONG v;
    std::memcpy(&v, dib.data() + 4, 4);
    return v;
}
inline LONG dibHeight(const std::vector<unsigned char>& dib) {
    LONG v;
    std::memcpy(&v, dib.data() + 8, 4);
    return v;
}

// The pixel in column x, row y counted from the top.
inline COLORREF dibPixel(const std::vector<unsigned char>& dib, int x, int y) {
    const unsigned char* p = dib.data() + 40 + (size_t(dibHeight(dib) - 1 - y) * dibWidth(dib) + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Pixels of the DIB that differ from a pattern (colour of column x, row y), the DIB's top-left
// pixel being the pattern's (dx, dy).
template <typename Pattern>
int mismatches(const std::vector<unsigned char>& dib, const Pattern& pattern, int dx, int dy) {
    int bad = 0;
    for (int y = 0; y < dibHeight(dib); ++y)
        for (int x = 0; x < dibWidth(dib); ++x) bad += dibPixel(dib, x, y) != pattern(x + dx, y + dy);
    return bad;
}
