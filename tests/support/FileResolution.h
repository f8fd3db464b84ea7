#pragma once
// The resolution a picture file carries, read from its bytes (portable): PNG pHYs, JPEG JFIF density,
// BMP header.
#include <cstdint>
#include <string>

struct FileResolution {
    long x = -1, y = -1;
    int unit = -1;  // PNG: 1 metre; JPEG: 1 inch, 2 cm; BMP: always pixels per metre (1)
};

inline long bigEndian(const std::string& b, size_t at, int bytes) {
    long v = 0;
    for (int i = 0; i < bytes && at + i < b.size(); ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

inline long littleEndian32(const std::string& b, size_t at) {
    long v = 0;
    for (int i = 3; i >= 0 && at + i < b.size(); --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

inline FileResolution fileResolution(const std::string& bytes) {
    FileResolution r;
    if (bytes.compare(0, 4, "\x89PNG") == 0) {
        const size_t at = bytes.find("pHYs");
        if (at != std::string::npos)
            r = {bigEndian(bytes, at + 4, 4), bigEndian(bytes, at + 8, 4), int(bytes[at + 12])};
    } else if (bytes.compare(0, 2, "\xFF\xD8") == 0) {
        const size_t at = bytes.find(std::string("JFIF\0", 5));
        if (at != std::string::npos)
            r = {bigEndian(bytes, at + 8, 2), bigEndian(bytes, at + 10, 2), int(bytes[at + 7])};
    } else if (bytes.compare(0, 2, "BM") == 0 && bytes.size() >= 46) {
        r = {littleEndian32(bytes, 38), littleEndian32(bytes, 42), 1};
    }
    return r;
}
