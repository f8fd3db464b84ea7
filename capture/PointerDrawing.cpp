#include "PointerDrawing.h"

#include <cstdint>
#include <cstring>

#include "../handles/GdiGuards.h"
#include "../system/Gdi.h"
#include "../system/SystemCalls.h"

namespace {

struct PointerShape {
    SIZE size{0, 0};
    POINT hotSpot{0, 0};
};

// The cursor's own size: its colour bitmap's, or for a black-and-white one half its mask's, which
// holds the AND and the XOR mask one above the other.
bool shapeOf(HCURSOR cursor, PointerShape& shape) {
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info)) return false;
    const GdiObject<HBITMAP> mask(info.hbmMask), colour(info.hbmColor);
    BITMAP bitmap{};
    if (!GetObjectA(colour ? colour.get() : mask.get(), sizeof bitmap, &bitmap)) return false;
    shape.size = SIZE{bitmap.bmWidth, colour ? bitmap.bmHeight : bitmap.bmHeight / 2};
    shape.hotSpot = POINT{LONG(info.xHotspot), LONG(info.yHotspot)};
    return shape.size.cx > 0 && shape.size.cy > 0;
}

// The picture's pixel at the screen point, in its bottom-up rows.
std::uint32_t* pixelAt(FIBITMAP* image, const RECT& area, LONG x, LONG y) {
    const unsigned row = FreeImage_GetHeight(image) - 1 - unsigned(y - area.top);
    return reinterpret_cast<std::uint32_t*>(FreeImage_GetScanLine(image, int(row))) + (x - area.left);
}

}  // namespace

void drawPointer(FIBITMAP* image, const RECT& area) {
    const auto cursorInfo = systemCalls().getCursorInfo;
    CURSORINFO pointer{};
    pointer.cbSize = sizeof pointer;
    if (!image || FreeImage_GetBPP(image) != 32 || !cursorInfo || !cursorInfo(&pointer) ||
        !(pointer.flags & CURSOR_SHOWING) || !pointer.hCursor)
        return;
    PointerShape shape;
    if (!shapeOf(pointer.hCursor, shape)) return;
    const LONG left = pointer.ptScreenPos.x - shape.hotSpot.x, top = pointer.ptScreenPos.y - shape.hotSpot.y;
    const RECT drawn{left, top, left + shape.size.cx, top + shape.size.cy};
    RECT part;
    if (!IntersectRect(&part, &drawn, &area)) return;
    // Drawn over the picture's own pixels, so that the pointer's shadow and soft edges blend with
    // what lies under it, as on the screen.
    std::uint32_t* bits = nullptr;
    const GdiObject<HBITMAP> canvas = topDownDibSection(shape.size.cx, shape.size.cy, &bits);
    MemoryDc dc(nullptr);
    if (!canvas || !dc) return;
    const Selection selected(dc.get(), canvas.get());
    const LONG width = part.right - part.left;
    const auto canvasAt = [&](LONG x, LONG y) { return bits + (y - drawn.top) * shape.size.cx + (x - drawn.left); };
    for (LONG y = part.top; y < part.bottom; ++y)
        std::memcpy(canvasAt(part.left, y), pixelAt(image, area, part.left, y), size_t(width) * 4);
    if (!DrawIconEx(dc.get(), 0, 0, pointer.hCursor, shape.size.cx, shape.size.cy, 0, nullptr, DI_NORMAL)) return;
    GdiFlush();
    for (LONG y = part.top; y < part.bottom; ++y) {
        std::uint32_t* to = pixelAt(image, area, part.left, y);
        const std::uint32_t* from = canvasAt(part.left, y);
        for (LONG x = 0; x < width; ++x) to[x] = (to[x] & 0xFF000000u) | (from[x] & 0x00FFFFFFu);
    }
}
