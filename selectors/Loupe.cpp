/*
 * Shows the frozen picture enlarged beside the pointer, with a text box on the far side. place
 * fits the font and sizes to the monitor's DPI and stores the area, pointer and anchor; draw works
 * from that stored state, so place has to run first and again after a pointer move. Positions stay
 * in screen coordinates until draw subtracts origin. The square is built in layers, each painted
 * over the one before: black ground, stretched pixels, grid, outline.
 */
#include "Loupe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../system/WindowDpi.h"

namespace {

const COLORREF kGrid = RGB(128, 128, 128);
const COLORREF kBoxBack = RGB(32, 32, 32);
const COLORREF kBoxFrame = RGB(128, 128, 128);
const COLORREF kBoxText = RGB(255, 255, 255);

// Leaves colour set as the DC's background colour, since ETO_OPAQUE paints with that.
void fill(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    const RECT r{x, y, x + w, y + h};
    SetBkColor(dc, colour);
    // The cheapest solid fill GDI has: no brush to make.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A one-pixel frame round the cells from (x0, y0) to (x1, y1), both included.
void frame(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    fill(dc, x0, y0, x1 - x0 + 1, 1, colour);
    fill(dc, x0, y1, x1 - x0 + 1, 1, colour);
    fill(dc, x0, y0, 1, y1 - y0 + 1, colour);
    fill(dc, x1, y0, 1, y1 - y0 + 1, colour);
}

}  // namespace

const RECT& Loupe::place(POINT pointer, const POINT* anchor) {
    const HMONITOR monitorHandle = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(monitorHandle, &monitor);
    // Comes before the height is summed, because it sets m_lineHeight and m_metrics. At 96 DPI
    // with 13-pixel lines the height is 122 + 26 + 6 = 154.
    fitFont(dpiOfMonitor(monitorHandle));
    const int height = m_metrics.side + 2 * m_lineHeight + 2 * m_metrics.padding;
    const LoupePoint from{anchor ? anchor->x : 0, anchor ? anchor->y : 0};
    const RECT& m = monitor.rcMonitor;
    const LoupePlace place = placeLoupe(LoupePoint{pointer.x, pointer.y}, anchor ? &from : nullptr, m_metrics.side,
                                        height, m_metrics.gap, ScreenRect{m.left, m.top, m.right, m.bottom});
    m_area = RECT{place.area.left, place.area.top, place.area.right, place.area.bottom};
    m_above = place.above;
    m_pointer = pointer;
    m_dragging = anchor != nullptr;
    // Without a drag the old anchor stays; drawText reads it only while m_dragging is set.
    if (anchor) m_anchor = *anchor;
    return m_area;
}

void Loupe::fitFont(UINT dpi) {
    // A font that could not be made is tried again on the next call, even at the same DPI.
    if (m_font && dpi == m_fontDpi) return;
    m_metrics = loupeMetrics(int(dpi));
    // A negative height asks for character height rather than cell height: 8 points at 96 DPI give
    // 11 pixels.
    m_font.reset(CreateFontA(-MulDiv(8, int(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             "MS Shell Dlg 2"));
    m_fontDpi = dpi;
    ScreenDc screen;
    Selection font(screen.get(), m_font.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen.get(), &metrics);
    m_lineHeight = metrics.tmHeight > 0 ? int(metrics.tmHeight) : MulDiv(13, int(dpi), 96);
}

void Loupe::draw(HDC dc, POINT origin, HDC frozen, int width, int height) const {
    RECT a = m_area;
    OffsetRect(&a, -origin.x, -origin.y);
    const int side = m_metrics.side;
    // The square next to the pointer, the box on the far side.
    const int split = m_above ? a.bottom - side : a.top + side;
    const RECT square = m_above ? RECT{a.left, split, a.right, a.bottom} : RECT{a.left, a.top, a.right, split};
    const RECT box = m_above ? RECT{a.left, a.top, a.right, split} : RECT{a.left, split, a.right, a.bottom};
    drawSquare(dc, square, origin, frozen, width, height);
    drawText(dc, box, origin, frozen);
}

void Loupe::drawSquare(HDC dc, const RECT& square, POINT origin, HDC frozen, int width, int height) const {
    const int cell = m_metrics.cell, border = m_metrics.border, half = kLoupePixels / 2;
    // The frame, and black where the enlarged pixels lie off the screen.
    fill(dc, square.left, square.top, square.right - square.left, square.bottom - square.top, RGB(0, 0, 0));
    const int innerX = square.left + border, innerY = square.top + border;
    // The pixels round the pointer in the frozen picture, cut to the picture.
    const int sx = m_pointer.x - origin.x - half, sy = m_pointer.y - origin.y - half;
    // x0 to x1 are the enlarged columns that exist in the picture. With the pointer at its left
    // edge sx is -7, so columns 7 to 14 are drawn; at x = 1919 of a 1920-pixel width sx is 1912
    // and x1 is 8, so the last seven stay black.
    const int x0 = sx < 0 ? -sx : 0, y0 = sy < 0 ? -sy : 0;
    const int x1 = sx + kLoupePixels > width ? width - sx : kLoupePixels;
    const int y1 = sy + kLoupePixels > height ? height - sy : kLoupePixels;
    if (x1 > x0 && y1 > y0) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, innerX + x0 * cell, innerY + y0 * cell, (x1 - x0) * cell, (y1 - y0) * cell, frozen, sx + x0,
                   sy + y0, x1 - x0, y1 - y0, SRCCOPY);
    }
    const int inner = kLoupePixels * cell;
    // Each line covers the first pixel row or column of its cell, so the grid has to follow the
    // stretch; at a cell of 8, seven pixels of colour remain. Cell 0 needs no line, as the border
    // bounds it.
    for (int i = 1; i < kLoupePixels; ++i) {
        fill(dc, innerX + i * cell, innerY, 1, inner, kGrid);
        fill(dc, innerX, innerY + i * cell, inner, 1, kGrid);
    }
    // The pointer's pixel: white on its grid lines, black round that, seen on light and dark alike.
    const int c0x = innerX + half * cell, c0y = innerY + half * cell;
    frame(dc, c0x, c0y, c0x + cell, c0y + cell, RGB(255, 255, 255));
    frame(dc, c0x - 1, c0y - 1, c0x + cell + 1, c0y + cell + 1, RGB(0, 0, 0));
}

void Loupe::drawText(HDC dc, const RECT& box, POINT origin, HDC frozen) const {
    fill(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, kBoxFrame);
    fill(dc, box.left + 1, box.top + 1, box.right - box.left - 2, box.bottom - box.top - 2, kBoxBack);
    char first[48], second[16];
    // The plain difference, without counting the end pixel: a drag from 100 to 300 reads 200, the
    // same as right minus left of the final selection.
    if (m_dragging)
        std::snprintf(first, sizeof first, "%ld \xD7 %ld", std::labs(m_pointer.x - m_anchor.x),
                      std::labs(m_pointer.y - m_anchor.y));
    else std::snprintf(first, sizeof first, "%ld, %ld", m_pointer.x, m_pointer.y);
    // Read from the frozen picture, since dc may already hold the band and the magnifier.
    const COLORREF pixel = GetPixel(frozen, m_pointer.x - origin.x, m_pointer.y - origin.y);
    // Tested before the channels are split: CLR_INVALID would otherwise read as white, #FFFFFF.
    if (pixel == CLR_INVALID) std::snprintf(second, sizeof second, "#------");
    else std::snprintf(second, sizeof second, "#%02X%02X%02X", GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
    Selection font(dc, m_font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBoxText);
    // The extra pixel across clears the box's frame. Down there is none, as place adds only two
    // lines and two paddings: in a box 32 high the 13-pixel lines start at 3 and 16 and end 3
    // above the bottom.
    const int x = box.left + m_metrics.padding + 1, y = box.top + m_metrics.padding;
    TextOutA(dc, x, y, first, int(std::strlen(first)));
    TextOutA(dc, x, y + m_lineHeight, second, int(std::strlen(second)));
}
