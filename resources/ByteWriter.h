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
