// Draws the installer's pictures from the icon's camera (CameraArt.h) and writes them as 24-bit
// BMPs: the tall picture of the welcome and finish pages, 164x314, and the header picture of the
// other pages, 150x57. Runs on the build machine: InstallerArtMaker WIZARD.bmp HEADER.bmp
//
// Both show the camera inside the corner marks of a region being selected. Every pixel is the
// mean of 4x4 samples, so the edges come out smooth at the camera's large size.
#include <cmath>
#include <cstdio>

#include "ByteWriter.h"
#include "CameraArt.h"

namespace {

using namespace camera_art;

struct Scene {
    int width, height;
    Colour top, bottom;                  // background, a vertical gradient
    Colour marks;                        // the selection's corner marks
    double cameraLeft, cameraTop, unit;  // where the camera's grid lands, in pixels per grid unit
    double markGap, markLength, markThickness;
};

bool inCornerMark(const Scene& s, double x, double y) {
    const double left = s.cameraLeft + kLeft * s.unit - s.markGap, right = s.cameraLeft + kRight * s.unit + s.markGap;
    const double top = s.cameraTop + kTop * s.unit - s.markGap, bottom = s.cameraTop + kBottom * s.unit + s.markGap;
    if (x < left || x > right || y < top || y > bottom) return false;
    const double fromSide = std::fmin(x - left, right - x), fromEnd = std::fmin(y - top, bottom - y);
    return (fromSide < s.markThickness && fromEnd < s.markLength) ||
           (fromEnd < s.markThickness && fromSide < s.markLength);
}

Colour sampleAt(const Scene& s, double x, double y) {
    const Ink ink = inkAt(Point{(x - s.cameraLeft) / s.unit, (y - s.cameraTop) / s.unit});
    if (ink != None) return kPalette[ink];
    if (inCornerMark(s, x, y)) return s.marks;
    const double t = y / s.height;
    return Colour{std::uint8_t(std::lround(s.top.r + (s.bottom.r - s.top.r) * t)),
                  std::uint8_t(std::lround(s.top.g + (s.bottom.g - s.top.g) * t)),
                  std::uint8_t(std::lround(s.top.b + (s.bottom.b - s.top.b) * t))};
}

Bytes draw(const Scene& s) {
    constexpr int kSamples = 4;
    return bitmapFile(s.width, s.height, [&](int x, int y) {
        double r = 0, g = 0, b = 0;
        for (int sy = 0; sy < kSamples; ++sy)
            for (int sx = 0; sx < kSamples; ++sx) {
                const Colour c = sampleAt(s, x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
                r += c.r;
                g += c.g;
                b += c.b;
            }
        const double n = kSamples * kSamples;
        return Colour{std::uint8_t(std::lround(r / n)), std::uint8_t(std::lround(g / n)),
                      std::uint8_t(std::lround(b / n))};
    });
}

// The camera 96 pixels wide in the upper half of a deep blue, lighter at the top, like the lens.
const Scene kWizard{164, 314, {46, 122, 214}, {14, 42, 92}, {255, 255, 255}, 34, 56, 6, 12, 20, 3};
// On the header's white, at its right end, beside the page's title; the marks in the lens's blue.
const Scene kHeader{150, 57, {255, 255, 255}, {255, 255, 255}, kPalette[Glass], 104, 8.5, 2.5, 4, 8, 1.5};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: InstallerArtMaker WIZARD.bmp HEADER.bmp\n");
        return 2;
    }
    if (writeFile(argv[1], draw(kWizard))) return 1;
    return writeFile(argv[2], draw(kHeader));
}
