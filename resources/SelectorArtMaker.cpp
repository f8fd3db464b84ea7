// Draws the window selector's images and writes them as Windows files: the idle button and the
// drag button as 24-bit BMPs, and the drag cursor as a monochrome CUR. Runs on the build machine:
// SelectorArtMaker IDLE.bmp DRAG.bmp CURSOR.cur
#include <cstdio>

#include "ByteWriter.h"
#include "SelectorArt.h"

namespace {

using namespace selector_art;

// Black where the reticle is: AND mask 0 and XOR mask 0; elsewhere AND 1 leaves the screen as it is.
Bytes cursorFile() {
    const int row = rowBytes(kSize);
    Bytes image;
    putInfoHeader(image, kSize, 2 * kSize, 1, 2 * row * kSize);
    image.insert(image.end(), {0, 0, 0, 0, 255, 255, 255, 0});  // palette: black, white
    image.resize(image.size() + row * kSize, 0);                // XOR mask: all black
    for (int y = kSize - 1; y >= 0; --y) {
        Bytes bits(row, 0);
        for (int x = 0; x < kSize; ++x)
            if (!reticlePixel(x, y)) bits[x / 8] |= 0x80 >> (x % 8);
        image.insert(image.end(), bits.begin(), bits.end());
    }
    Bytes file;
    put16(file, 0);
    put16(file, 2);  // cursor
    put16(file, 1);
    file.insert(file.end(), {kSize, kSize, 2, 0});  // two colours
    put16(file, kHotSpot);
    put16(file, kHotSpot);
    put32(file, std::uint32_t(image.size()));
    put32(file, 6 + 16);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: SelectorArtMaker IDLE.bmp DRAG.bmp CURSOR.cur\n");
        return 2;
    }
    if (writeFile(argv[1], bitmapFile(kSize, kSize, [](int x, int y) { return idleColour(x, y); }))) return 1;
    if (writeFile(argv[2], bitmapFile(kSize, kSize, [](int x, int y) { return faceColour(x, y); }))) return 1;
    return writeFile(argv[3], cursorFile());
}
