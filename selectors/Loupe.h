#pragma once
#include <windows.h>

#include "../handles/GdiGuards.h"
#include "LoupeLayout.h"

// The region selector's magnifier: beside the pointer, the frozen picture round it enlarged with
// a grid between the pixels and the pointer's own pixel outlined, and under it a small opaque box
// with the pointer's position (or, while a selection is dragged, its width and height) and the
// colour of the pixel under the pointer. Sized for the DPI of the monitor under the pointer.
class Loupe {
public:
    // Places it for the pointer (screen coordinates), away from a selection dragged from anchor
    // (null when none is); returns the area it covers now, in screen coordinates.
    const RECT& place(POINT pointer, const POINT* anchor);
    const RECT& area() const { return m_area; }
    // Draws it where it was placed into dc, whose (0, 0) is the screen point origin, from the
    // frozen picture of width x height pixels that begins at the same point.
    void draw(HDC dc, POINT origin, HDC frozen, int width, int height) const;

private:
    void fitFont(UINT dpi);
    void drawSquare(HDC dc, const RECT& square, POINT origin, HDC frozen, int width, int height) const;
    void drawText(HDC dc, const RECT& box, POINT origin, HDC frozen) const;

    GdiObject<HFONT> m_font;
    UINT m_fontDpi = 0;
    int m_lineHeight = 0;
    LoupeMetrics m_metrics{};
    RECT m_area{0, 0, 0, 0};
    bool m_above = false;
    POINT m_pointer{0, 0};
    bool m_dragging = false;
    POINT m_anchor{0, 0};
};
