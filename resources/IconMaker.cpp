// Draws Kelvora's icon, the camera of CameraArt.h, and writes it as an ICO file with an image for
// each size the shell asks for at 100 % to 300 % (16, 20, 24, 32, 40, 48 and 64 pixels), each at 8
// and 32 bits per pixel. Runs on the build machine: IconMaker OUTPUT.ico
//
// The 32-bit images are anti-aliased by supersampling; the 8-bit ones take the colour at each
// pixel centre, so they need nothing but a small palette and the AND mask.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ByteWriter.h"
#include "CameraArt.h"

namespace {

using namespace camera_art;

struct Image {
    int size;
    int bitsPerPixel;
    Bytes bytes;  // BITMAPINFOHEADER, palette, XOR rows, AND rows
};

Image draw(int size, int bitsPerPixel) {
    const double unit = 16.0 / size;
    const int samples = bitsPerPixel == 32 ? 8 : 1;
    // Top-down premultiplied BGRA and the palette index of each pixel.
    std::vector<double> bgra(size * size * 4, 0.0);
    std::vector<std::uint8_t> index(size * size, None);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double* px = &bgra[(y * size + x) * 4];
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Point p{(x + (sx + 0.5) / samples) * unit, (y + (sy + 0.5) / samples) * unit};
                    const Ink ink = inkAt(p);
                    if (ink == None) continue;
                    px[0] += kPalette[ink].b;
                    px[1] += kPalette[ink].g;
                    px[2] += kPalette[ink].r;
                    px[3] += 255;
                }
            for (int c = 0; c < 4; ++c) px[c] /= samples * samples;
            index[y * size + x] = inkAt(Point{(x + 0.5) * unit, (y + 0.5) * unit});
        }

    Image image{size, bitsPerPixel, {}};
    Bytes& out = image.bytes;
    const int xorRow = rowBytes(size * bitsPerPixel), andRow = rowBytes(size);
    const int paletteEntries = bitsPerPixel == 8 ? 256 : 0;
    putInfoHeader(out, size, size * 2, bitsPerPixel, (xorRow + andRow) * size);  // XOR and AND bitmaps stacked
    for (int i = 0; i < paletteEntries; ++i) {
        const Colour c = i < int(sizeof kPalette / sizeof kPalette[0]) ? kPalette[i] : Colour{0, 0, 0};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = size - 1; y >= 0; --y) {  // bottom-up
        const std::size_t start = out.size();
        for (int x = 0; x < size; ++x) {
            if (bitsPerPixel == 8) {
                out.push_back(index[y * size + x]);
                continue;
            }
            const double* px = &bgra[(y * size + x) * 4];
            const double alpha = px[3];
            for (int c = 0; c < 3; ++c)  // straight, not premultiplied, colour
                out.push_back(alpha > 0 ? std::uint8_t(std::lround(std::min(255.0, px[c] * 255 / alpha))) : 0);
            out.push_back(std::uint8_t(std::lround(alpha)));
        }
        out.resize(start + xorRow, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(andRow, 0);
        for (int x = 0; x < size; ++x) {
            const bool transparent =
                bitsPerPixel == 8 ? index[y * size + x] == None : bgra[(y * size + x) * 4 + 3] == 0;
            if (transparent) row[x / 8] |= 0x80 >> (x % 8);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: IconMaker OUTPUT.ico\n");
        return 2;
    }
    std::vector<Image> images;
    for (const int size : {16, 20, 24, 32, 40, 48, 64})
        for (const int bits : {8, 32}) images.push_back(draw(size, bits));
    const int count = int(images.size());
    Bytes file;
    put16(file, 0);
    put16(file, 1);  // icon
    put16(file, count);
    std::uint32_t offset = 6 + 16 * count;
    for (const Image& image : images) {
        file.push_back(std::uint8_t(image.size));
        file.push_back(std::uint8_t(image.size));
        file.push_back(0);  // colour count: 0 for 256 colours and more
        file.push_back(0);
        put16(file, 1);
        put16(file, image.bitsPerPixel);
        put32(file, std::uint32_t(image.bytes.size()));
        put32(file, offset);
        offset += std::uint32_t(image.bytes.size());
    }
    for (const Image& image : images) file.insert(file.end(), image.bytes.begin(), image.bytes.end());

    return writeFile(argv[1], file);
}
