#pragma once
// Reading a CF_DIB block as the program puts it on the clipboard: a BITMAPINFOHEADER, then
// 32-bit bottom-up rows.
#include <windows.h>

#include <cstring>
#include <vector>

inline LONG dibWidth(const std::vector<unsigned char>& dib) { LONG v; std::memcpy(&v, dib.data() + 4, 4); return v; }
inline LONG dibHeight(const std::vector<unsigned char>& dib) { LONG v; std::memcpy(&v, dib.data() + 8, 4); return v; }

// The pixel in column x, row y counted from the top.
inline COLORREF dibPixel(const std::vector<unsigned char>& dib, int x, int y) {
    const unsigned char* p = dib.data() + 40 + (size_t(dibHeight(dib) - 1 - y) * dibWidth(dib) + x) * 4;
    return RGB(p[2], p[1], p[0]);
}
