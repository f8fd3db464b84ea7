/*
 * Turns a placed mark into pixels and tells where it lies. drawShape picks the routine for the
 * tool, and what it writes is limited to the overlap of the mark, the clip and the raster, so a
 * mark may reach past the picture's edge. The arrow's direction and head are worked out in one
 * place and shared by drawing, bounds, hit test and repaint pieces, which keeps the four in step.
 * Nothing is remembered between calls; text, step numbers and highlights mix with the pixels
 * already in the target, so the order of drawing shows.
 */
#include "Shape.h"

#include <cmath>

namespace {

// Full alpha with no colour: a mask to build on, and by itself opaque black, as blackenings and
// dark numbers use it.
constexpr std::uint32_t kOpaque = 0xFF000000;

// An arrow's head grows with its line: long enough to be seen at either width.
int headLength(const Shape& shape) { return 4 * shape.lineWidth + 8; }

void fill(Raster& target, const Box& box, std::uint32_t colour, const Box& clip) {
    const Box part = box.intersection(clip).intersection(target.bounds());
    if (part.empty()) return;
    for (int y = part.top; y < part.bottom; ++y)
        std::fill(target.row(y) + part.left, target.row(y) + part.right, colour);
}

// The difference is signed because a channel may go down: 200 towards 100 at coverage 128 gives
// 200 - 50 = 150. Coverage 255 gives exactly the new colour. The alpha of both inputs is ignored.
std::uint32_t blend(std::uint32_t under, std::uint32_t over, unsigned coverage) {
    std::uint32_t result = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((under >> shift) & 0xFF), b = int((over >> shift) & 0xFF);
        result |= std::uint32_t(a + (b - a) * int(coverage) / 255) << shift;
    }
    return result;
}

// A marker pen over paper: each channel darkened by the colour's, so black stays black.
std::uint32_t multiply(std::uint32_t under, std::uint32_t over) {
    // A channel of 255 in the colour leaves the one below as it is, and 0 clears it: yellow over
    // mid grey 128, 128, 128 gives 128, 128, 0. Applying it twice to a pixel can darken it twice,
    // so a repaint has to start from the pixels below the mark.
    std::uint32_t result = kOpaque;
    for (int shift = 0; shift < 24; shift += 8)
        result |= (((under >> shift) & 0xFF) * ((over >> shift) & 0xFF) / 255) << shift;
    return result;
}

void drawCoverage(Raster& target, const Coverage& glyphs, int left, int top, std::uint32_t colour, const Box& clip) {
    const Box part =
        Box{left, top, left + glyphs.width, top + glyphs.height}.intersection(clip).intersection(target.bounds());
    for (int y = part.top; y < part.bottom; ++y) {
        // Shifted back by left, so that the picture's own column x indexes the coverage row.
        const std::uint8_t* values = glyphs.values.data() + size_t(y - top) * size_t(glyphs.width) - left;
        std::uint32_t* row = target.row(y);
        for (int x = part.left; x < part.right; ++x)
            if (values[x]) row[x] = blend(row[x], colour, values[x]);
    }
}

void drawFrame(Raster& target, const Shape& shape, const Box& clip) {
    const Box box = boxBetween(shape.fromX, shape.fromY, shape.toX, shape.toY);
    const int w = shape.lineWidth;
    // The four bands overlap at the corners, which does no harm since they overwrite with one
    // colour and do not blend.
    fill(target, Box{box.left, box.top, box.right, box.top + w}, shape.colour, clip);
    fill(target, Box{box.left, box.bottom - w, box.right, box.bottom}, shape.colour, clip);
    fill(target, Box{box.left, box.top, box.left + w, box.bottom}, shape.colour, clip);
    fill(target, Box{box.right - w, box.top, box.right, box.bottom}, shape.colour, clip);
}

struct Direction {
    double x, y, length;
};

Direction directionOf(const Shape& shape) {
    const double dx = shape.toX - shape.fromX, dy = shape.toY - shape.fromY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Both ends on the same pixel: dividing by the length would fail, so the arrow points right
    // with length 0.
    if (length < 1) return Direction{1, 0, 0};
    return Direction{dx / length, dy / length, length};
}

// The head's triangle: its tip at the release point.
struct Head {
    double tipX, tipY, leftX, leftY, rightX, rightY;
};

Head headOf(const Shape& shape) {
    const Direction d = directionOf(shape);
    const double length = headLength(shape), half = length * 0.5;
    // The base's centre lies one head length back from the tip, and the corners half a length to
    // each side, along the perpendicular (-d.y, d.x). A line of width 2 from (0, 0) to (100, 0)
    // has a head of 16: base centre (84, 0), corners (84, 8) and (84, -8).
    const double baseX = shape.toX - d.x * length, baseY = shape.toY - d.y * length;
    return Head{double(shape.toX),  double(shape.toY),  baseX - d.y * half,
                baseY + d.x * half, baseX + d.y * half, baseY - d.x * half};
}

// The cross product of a-to-b and a-to-p: its sign tells on which side of the line p lies, and 0
// means on it.
double side(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Inside means on the same side of all three edges. Both signs are accepted, so the corners'
// winding does not matter, and points on an edge count as inside.
bool insideHead(const Head& head, double x, double y) {
    const double a = side(head.tipX, head.tipY, head.leftX, head.leftY, x, y);
    const double b = side(head.leftX, head.leftY, head.rightX, head.rightY, x, y);
    const double c = side(head.rightX, head.rightY, head.tipX, head.tipY, x, y);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

Box headBox(const Head& head) {
    const int left = int(std::floor(std::min({head.tipX, head.leftX, head.rightX})));
    const int top = int(std::floor(std::min({head.tipY, head.leftY, head.rightY})));
    const int right = int(std::ceil(std::max({head.tipX, head.leftX, head.rightX})));
    const int bottom = int(std::ceil(std::max({head.tipY, head.leftY, head.rightY})));
    // One more than the ceiling, since right and bottom are exclusive and a pixel exactly on the
    // tip belongs to the head.
    return Box{left, top, right + 1, bottom + 1};
}

// The shaft, as squares of the line's width stamped along it up to the head's base.
template <class Stamp>
void alongShaft(const Shape& shape, Stamp stamp) {
    const Direction d = directionOf(shape);
    // The shaft runs a fifth of the head's length past its base, so no gap shows between them:
    // with length 100 and a head of 16 it stops at 87.2, the base being at 84. A drag shorter than
    // the head still gets one stamp, at its start.
    const double shaft = std::max(0.0, d.length - headLength(shape) * 0.8);
    for (double t = 0; t <= shaft; t += 1.0)
        stamp(int(std::lround(shape.fromX + d.x * t)), int(std::lround(shape.fromY + d.y * t)));
}

void drawArrow(Raster& target, const Shape& shape, const Box& clip) {
    // An even width cannot be centred on a pixel: width 2 covers x - 1 and x, width 3 covers x - 1
    // to x + 1.
    const int w = shape.lineWidth, before = w / 2;
    alongShaft(shape, [&](int x, int y) {
        fill(target, Box{x - before, y - before, x - before + w, y - before + w}, shape.colour, clip);
    });
    const Head head = headOf(shape);
    const Box part = headBox(head).intersection(clip).intersection(target.bounds());
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            if (insideHead(head, x, y)) target.row(y)[x] = shape.colour;
}

// Visits each pixel once, which matters here because the result depends on what the pixel held
// before.
void drawHighlight(Raster& target, const Shape& shape, const Box& clip) {
    const Box part = boundsOf(shape).intersection(clip).intersection(target.bounds());
    for (int y = part.top; y < part.bottom; ++y) {
        std::uint32_t* row = target.row(y);
        for (int x = part.left; x < part.right; ++x) row[x] = multiply(row[x], shape.colour);
    }
}

// Dark numbers on the light colours, white ones on the others.
std::uint32_t numberColour(std::uint32_t circle) {
    const int r = (circle >> 16) & 0xFF, g = (circle >> 8) & 0xFF, b = circle & 0xFF;
    // A weighted brightness out of 2550, green counting most: yellow reaches 2295 and gets a black
    // number, pure red 765 and a white one.
    return r * 3 + g * 6 + b > 1600 ? kOpaque : 0xFFFFFFFF;
}

void drawStep(Raster& target, const Shape& shape, const Box& clip) {
    const Box box = boundsOf(shape);
    const Box part = box.intersection(clip).intersection(target.bounds());
    const double radius = shape.diameter * 0.5;
    const double cx = box.left + radius, cy = box.top + radius;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x) {
            // Measured from the pixel's centre, hence the half, so that the disc comes out
            // symmetric in its box.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) target.row(y)[x] = shape.colour;
        }
    // The number comes after the disc because its soft edges blend with the disc's colour.
    drawCoverage(target, shape.glyphs, int(cx) - shape.glyphs.width / 2, int(cy) - shape.glyphs.height / 2,
                 numberColour(shape.colour), clip);
}

}  // namespace

// A box reaching outside the source gives a smaller raster, not a padded one, and a box wholly
// outside gives one of 0 by 0.
Raster cutOut(const Raster& source, const Box& box) {
    const Box part = box.intersection(source.bounds());
    if (part.empty()) return Raster();
    Raster result(part.width(), part.height());
    for (int y = part.top; y < part.bottom; ++y)
        std::copy(source.row(y) + part.left, source.row(y) + part.right, result.row(y - part.top));
    return result;
}

Box boundsOf(const Shape& shape) {
    switch (shape.tool) {
        case Tool::Arrow: {
            const int reach = shape.lineWidth;
            Box line = boxBetween(shape.fromX, shape.fromY, shape.toX, shape.toY).inflated(reach);
            // The head is wider than the line, so its box is joined in: the width 2 arrow from (0,
            // 0) to (100, 0) has a line box from -2 to 3 in height, but its head needs -8 to 9.
            const Box head = headBox(headOf(shape));
            return Box{std::min(line.left, head.left), std::min(line.top, head.top), std::max(line.right, head.right),
                       std::max(line.bottom, head.bottom)};
        }
        case Tool::Text:
            // At least one pixel each way, so that a text without characters still has a box that
            // is not empty.
            return Box{shape.fromX, shape.fromY, shape.fromX + std::max(1, shape.glyphs.width),
                       shape.fromY + std::max(1, shape.glyphs.height)};
        case Tool::Step: {
            // The circle is centred on the from point: diameter 20 at (50, 50) spans 40 to 60.
            const int half = shape.diameter / 2;
            return Box{shape.fromX - half, shape.fromY - half, shape.fromX - half + shape.diameter,
                       shape.fromY - half + shape.diameter};
        }
        default: return boxBetween(shape.fromX, shape.fromY, shape.toX, shape.toY);
    }
}

bool hits(const Shape& shape, int x, int y) {
    const Box box = boundsOf(shape);
    // Three pixels of tolerance around the mark; this also spares distant marks the closer tests.
    if (!box.inflated(3).contains(x, y)) return false;
    // The inside of a frame is no hit. With width 2 and a left edge at 10, columns 7 to 14 hit and
    // 15 is already inside. In a small frame the shrunken box turns empty and contains nothing, so
    // a click anywhere in it hits.
    if (shape.tool == Tool::Rectangle) return !box.inflated(-shape.lineWidth - 3).contains(x, y);
    if (shape.tool != Tool::Arrow) return true;
    // Near the line between the ends.
    const Direction d = directionOf(shape);
    const double px = x - shape.fromX, py = y - shape.fromY;
    // The direction has length 1, so these are the distance along the arrow from its start and the
    // distance sideways from its line.
    const double along = px * d.x + py * d.y, across = std::fabs(px * d.y - py * d.x);
    // The sideways limit widens near the tip to take in the head: for width 2 it is 6 along the
    // shaft and 14 over the last 16 pixels.
    return along >= -4 && along <= d.length + 4 &&
           across <= shape.lineWidth + 4 + (along > d.length - headLength(shape) ? headLength(shape) / 2 : 0);
}

void drawShape(Raster& target, const Shape& shape, const Box& clip) {
    switch (shape.tool) {
        case Tool::Rectangle: drawFrame(target, shape, clip); break;
        case Tool::Arrow: drawArrow(target, shape, clip); break;
        case Tool::Text: drawCoverage(target, shape.glyphs, shape.fromX, shape.fromY, shape.colour, clip); break;
        case Tool::Highlighter: drawHighlight(target, shape, clip); break;
        case Tool::Step: drawStep(target, shape, clip); break;
        // Black whatever the shape's colour is, and written over the pixels, not blended with
        // them.
        case Tool::Blacken: fill(target, boundsOf(shape), kOpaque, clip); break;
        case Tool::Crop: break;
    }
}

std::vector<Box> coverOf(const Shape& shape) {
    if (shape.tool == Tool::Rectangle) {
        const Box box = boundsOf(shape);
        const int w = shape.lineWidth;
        return {Box{box.left, box.top, box.right, box.top + w}, Box{box.left, box.bottom - w, box.right, box.bottom},
                Box{box.left, box.top, box.left + w, box.bottom}, Box{box.right - w, box.top, box.right, box.bottom}};
    }
    if (shape.tool != Tool::Arrow) return {boundsOf(shape)};
    // Stretches of 32 pixels of the shaft, and the head.
    std::vector<Box> pieces;
    const Direction d = directionOf(shape);
    const int reach = shape.lineWidth + 1;
    // Short stretches keep the boxes of a slanting arrow small: one from (0, 0) to (300, 400) is
    // 500 long and gives 16 stretches plus the head, far less area than the box between its ends.
    // The last stretch is cut off at the arrow's end.
    for (double t = 0; t < d.length; t += 32) {
        const double end = std::min(d.length, t + 32);
        const int x0 = int(std::lround(shape.fromX + d.x * t)), y0 = int(std::lround(shape.fromY + d.y * t));
        const int x1 = int(std::lround(shape.fromX + d.x * end)), y1 = int(std::lround(shape.fromY + d.y * end));
        pieces.push_back(boxBetween(x0, y0, x1, y1).inflated(reach));
    }
    pieces.push_back(headBox(headOf(shape)));
    return pieces;
}
