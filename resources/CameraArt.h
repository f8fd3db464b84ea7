// Kelvora's picture, a small camera: a stack of outlined shapes on a 16-unit grid, read by the
// build-time tools that draw the icon and the installer's pictures.
//
// A dark outline around light fills keeps the silhouette readable on light and dark backgrounds
// alike.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace camera_art {

struct Colour {
    std::uint8_t r, g, b;
};

// Palette order is the 8-bit icons' palette order; index 0 stays black for the transparent pixels.
constexpr Colour kPalette[] = {
    {0, 0, 0},        // transparent (AND mask set)
    {34, 38, 46},     // outline
    {226, 230, 236},  // body
    {150, 158, 170},  // top housing
    {38, 110, 200},   // lens glass
    {250, 252, 255},  // lens highlight
    {228, 64, 52},    // indicator lamp
};
enum Ink : std::uint8_t { None, Outline, Body, Housing, Glass, Highlight, Lamp };

// The camera's extent on the grid: the body's width and the housing's top to the body's bottom.
constexpr double kLeft = 0, kTop = 1, kRight = 16, kBottom = 15;

struct Point {
    double x, y;
};

// Signed distance to a rounded rectangle: negative inside.
inline double roundedBox(Point p, double left, double top, double right, double bottom, double radius) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

inline double circle(Point p, double cx, double cy, double radius) { return std::hypot(p.x - cx, p.y - cy) - radius; }

// One layer: its shape's distance at p, the fill, and an outline of the given width inside the edge.
struct Layer {
    double (*distance)(Point);
    Ink fill;
    double outline;
};

// Edges on whole units and the lens centred on a pixel corner keep the 16x16 icon crisp.
inline const Layer kLayers[] = {
    // Housing on top of the body, like a viewfinder hump.
    {[](Point p) { return roundedBox(p, 4, 1, 10, 5, 1); }, Housing, 1},
    // The body.
    {[](Point p) { return roundedBox(p, 0, 3, 16, 15, 1.5); }, Body, 1},
    // Lens: a dark ring round the glass, with a highlight.
    {[](Point p) { return circle(p, 8, 9, 4); }, Glass, 1.25},
    {[](Point p) { return circle(p, 7, 8, 1); }, Highlight, 0},
    // Lamp in the upper right corner.
    {[](Point p) { return roundedBox(p, 12, 5, 14, 7, 0.3); }, Lamp, 0},
};

// The ink at a point of the 16-unit grid: the last layer that covers it wins.
inline Ink inkAt(Point p) {
    Ink ink = None;
    for (const Layer& layer : kLayers) {
        const double d = layer.distance(p);
        if (d <= 0) ink = d > -layer.outline ? Outline : layer.fill;
    }
    return ink;
}

}  // namespace camera_art
