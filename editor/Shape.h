#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Raster.h"

// What a drag on the picture makes.
enum class Tool { Rectangle, Arrow, Text, Highlighter, Step, Blacken, Crop };

// One placed mark, kept as an object so that it can be selected, moved and deleted. Points are
// picture pixels; `from` is where the drag began (a text's and a step's top left), `to` where it ended.
struct Shape {
    Tool tool = Tool::Rectangle;
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    std::uint32_t colour = 0xFFFF0000;
    int lineWidth = 2;
    // A step's number (1, 2, 3 in the order placed).
    int number = 0;
    // A text's typed characters, lines split by '\n'.
    std::string text;
    // A text's or a step number's pixels, drawn in the window's font at the picture's DPI.
    Coverage glyphs;
    // A step's circle.
    int diameter = 0;

    void moveBy(int dx, int dy) {
        fromX += dx;
        toX += dx;
        fromY += dy;
        toY += dy;
    }
};

// Every pixel the shape may touch.
Box boundsOf(const Shape& shape);

// Whether a click at the point lands on the shape (its outline, its line, its area).
bool hits(const Shape& shape, int x, int y);

// Draws the shape into the raster, only inside the clip.
void drawShape(Raster& target, const Shape& shape, const Box& clip);

// The pieces of the picture a change of the shape repaints: a frame's four sides, an arrow's
// stretches, not the whole box between its ends.
std::vector<Box> coverOf(const Shape& shape);
