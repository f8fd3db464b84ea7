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

// The art is drawn for any button size: at kSize pixel for pixel as described above, at other
// sizes (the button follows the monitor's DPI) with every length scaled and rounded to whole
// pixels, not stretched.

// The reticle's hot spot: the pixel up and left of the centre.
constexpr int hotSpot(int size) { return (size - 1) / 2; }

// The width of the circles' lines and of the face's edges; the cross is twice as thick.
constexpr int lineWidth(int size) { return size + 16 < 64 ? 1 : (size + 16) / 32; }

// Twice the distance, squared, from the reticle's centre to the centre of pixel (x, y): whole numbers.
constexpr int doubledDistanceSquared(int x, int y, int size = kSize) {
    const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
    return dx * dx + dy * dy;
}

// Inside a disc of the given diameter (at kSize) centred on the reticle's centre.
constexpr bool inDisc(int x, int y, int diameter, int size = kSize) {
    return x >= 0 && y >= 0 && x < size && y < size &&
           kSize * kSize * doubledDistanceSquared(x, y, size) < diameter * diameter * size * size;
}

// A circle line: the disc's pixels that have a pixel outside it within the line's width, across or along.
constexpr bool onCircle(int x, int y, int diameter, int size = kSize) {
    if (!inDisc(x, y, diameter, size)) return false;
    for (int k = 1; k <= lineWidth(size); ++k)
        if (!inDisc(x - k, y, diameter, size) || !inDisc(x + k, y, diameter, size) ||
            !inDisc(x, y - k, diameter, size) || !inDisc(x, y + k, diameter, size))
            return true;
    return false;
}

constexpr int kCrossFirst = 4, kCrossLast = 27;
constexpr int kOuterDiameter = 20, kInnerDiameter = 12;

constexpr int distance(int doubled) { return doubled < 0 ? -doubled : doubled; }

// On the cross's line through the centre along this coordinate.
constexpr bool onCrossLine(int across, int along, int size) {
    const int half = kSize - 1 - 2 * kCrossFirst;  // doubled reach of the line from the centre, at kSize
    return distance(2 * across + 1 - size) < 2 * lineWidth(size) &&
           kSize * distance(2 * along + 1 - size) <= half * size;
}

// The cross of 2-pixel lines and the two circles.
constexpr bool reticlePixel(int x, int y, int size = kSize) {
    return onCrossLine(y, x, size) || onCrossLine(x, y, size) || onCircle(x, y, kOuterDiameter, size) ||
           onCircle(x, y, kInnerDiameter, size);
}

constexpr std::uint8_t mix(std::uint8_t from, std::uint8_t to, int step, int steps) {
    return std::uint8_t((from * (steps - step) + to * step + steps / 2) / steps);
}

// The face deepens along the diagonal; the top and left edges catch the light, the others lie in shadow.
constexpr Rgb faceColour(int x, int y, int size = kSize) {
    const int edge = lineWidth(size);
    if (x >= size - edge || y >= size - edge) return kDarkEdge;
    if (x < edge || y < edge) return kLightEdge;
    const int step = x + y, steps = 2 * (size - 1);
    return Rgb{mix(kFaceTopLeft.r, kFaceBottomRight.r, step, steps),
               mix(kFaceTopLeft.g, kFaceBottomRight.g, step, steps),
               mix(kFaceTopLeft.b, kFaceBottomRight.b, step, steps)};
}

// The idle button: the face carrying the black reticle.
constexpr Rgb idleColour(int x, int y, int size = kSize) {
    return reticlePixel(x, y, size) ? Rgb{0, 0, 0} : faceColour(x, y, size);
}

}  // namespace selector_art
