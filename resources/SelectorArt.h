// What the window selector's button and drag cursor show, pixel by pixel: a light-blue face with a
// raised edge, and a target reticle that the cursor takes over when a drag starts. Read by the
// build-time tool that writes the images and by the tests that read them back from the program.
#pragma once
#include <cstdint>

namespace selector_art {

constexpr int kSize = 32;
// The reticle's centre is the corner between pixels 15 and 16; the cursor's hot spot is pixel 15.
constexpr int kHotSpot = 15;

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kFaceTopLeft{240, 245, 255};
constexpr Rgb kFaceBottomRight{176, 200, 240};
constexpr Rgb kLightEdge{255, 255, 255};
constexpr Rgb kDarkEdge{32, 64, 144};

// Twice the distance, squared, from the reticle's centre to the centre of pixel (x, y): whole numbers.
constexpr int doubledDistanceSquared(int x, int y) {
    const int dx = 2 * x + 1 - kSize, dy = 2 * y + 1 - kSize;
    return dx * dx + dy * dy;
}

// Inside a disc of the given diameter centred on the reticle's centre.
constexpr bool inDisc(int x, int y, int diameter) {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && doubledDistanceSquared(x, y) < diameter * diameter;
}

// A 1-pixel circle: the disc's pixels that touch a pixel outside it.
constexpr bool onCircle(int x, int y, int diameter) {
    return inDisc(x, y, diameter) && (!inDisc(x - 1, y, diameter) || !inDisc(x + 1, y, diameter) ||
                                      !inDisc(x, y - 1, diameter) || !inDisc(x, y + 1, diameter));
}

constexpr int kCrossFirst = 4, kCrossLast = 27;
constexpr int kOuterDiameter = 20, kInnerDiameter = 12;

// The cross of 2-pixel lines and the two circles.
constexpr bool reticlePixel(int x, int y) {
    const bool onRow = (y == 15 || y == 16) && x >= kCrossFirst && x <= kCrossLast;
    const bool onColumn = (x == 15 || x == 16) && y >= kCrossFirst && y <= kCrossLast;
    return onRow || onColumn || onCircle(x, y, kOuterDiameter) || onCircle(x, y, kInnerDiameter);
}

constexpr std::uint8_t mix(std::uint8_t from, std::uint8_t to, int step, int steps) {
    return std::uint8_t((from * (steps - step) + to * step + steps / 2) / steps);
}

// The face deepens along the diagonal; the top and left edges catch the light, the others lie in shadow.
constexpr Rgb faceColour(int x, int y) {
    if (x == kSize - 1 || y == kSize - 1) return kDarkEdge;
    if (x == 0 || y == 0) return kLightEdge;
    const int step = x + y, steps = 2 * (kSize - 1);
    return Rgb{mix(kFaceTopLeft.r, kFaceBottomRight.r, step, steps),
               mix(kFaceTopLeft.g, kFaceBottomRight.g, step, steps),
               mix(kFaceTopLeft.b, kFaceBottomRight.b, step, steps)};
}

// The idle button: the face carrying the black reticle.
constexpr Rgb idleColour(int x, int y) { return reticlePixel(x, y) ? Rgb{0, 0, 0} : faceColour(x, y); }

}  // namespace selector_art
