// Little-endian writing for the build-time image tools: the formats they write are Windows ones.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

inline void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A DIB row is padded to whole 32-bit words.
inline int rowBytes(int bits) { return (bits + 31) / 32 * 4; }

// BITMAPINFOHEADER of an uncompressed DIB; height counts every stacked bitmap.
inline void putInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::uint32_t imageBytes) {
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, 0);  // BI_RGB
    put32(out, imageBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
}

// A 24-bit BMP file of width x height pixels, colourAt(x, y) counting rows from the top and
// giving something with r, g and b bytes.
template <typename ColourAt>
Bytes bitmapFile(int width, int height, ColourAt colourAt) {
    const int row = rowBytes(width * 24);
    Bytes pixels;
    for (int y = height - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < width; ++x) {
            const auto c = colourAt(x, y);
            pixels.insert(pixels.end(), {c.b, c.g, c.r});
        }
        pixels.resize(pixels.size() + row - width * 3, 0);
    }
    Bytes file;
    const std::uint32_t offset = 14 + 40;
    put16(file, 0x4D42);  // "BM"
    put32(file, offset + std::uint32_t(pixels.size()));
    put32(file, 0);
    put32(file, offset);
    putInfoHeader(file, width, height, 24, std::uint32_t(pixels.size()));
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// 0 when the whole file was written; otherwise says why on stderr and gives 1.
inline int writeFile(const char* path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::perror(path);
        return 1;
    }
    return 0;
}
