#pragma once
// A cursor of known pixels for tests of the pointer in captures, and a window of the test's thread
// that shows it while the pointer is over it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/Input.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/e2e/Wait.h"

// The cursor's own pixels: an opaque square ring of two colours round a see-through middle, so
// that both what it covers and what shows through it are looked at.
inline COLORREF cursorColour(int x, int y) { return ((x / 3 + y / 3) & 1) ? RGB(250, 20, 160) : RGB(10, 240, 30); }
inline bool cursorOpaque(int x, int y, int size) {
    const int ring = size / 4;
    return x < ring || y < ring || x >= size - ring || y >= size - ring;
}

// A colour cursor of size x size with an alpha channel, its hot spot off the middle.
inline HCURSOR makeCursor(int size, POINT hotSpot) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const COLORREF c = cursorColour(x, y);
            pixels[y * size + x] =
                cursorOpaque(x, y, size) ? 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c) : 0;
        }
    std::vector<std::uint8_t> maskBits(size_t((size + 15) / 16 * 2) * size, 0);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{FALSE, DWORD(hotSpot.x), DWORD(hotSpot.y), mask, colour};
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return cursor;
}

// The cursor the window shows.
inline HCURSOR g_testCursor = nullptr;

inline LRESULT CALLBACK pointerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        SetCursor(g_testCursor);
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A plain window of this thread, its client painted grey-blue, that sets g_testCursor while the
// pointer is over it.
inline HWND makePointerWindow(const RECT& r) {
    static const ATOM registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = pointerWindowProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hbrBackground = CreateSolidBrush(RGB(90, 110, 140));
        c.lpszClassName = "KelvoraPointerTestWindow";
        return RegisterClassA(&c);
    }();
    HWND w = CreateWindowExA(WS_EX_TOPMOST, MAKEINTATOM(registered), "Under the pointer", WS_POPUP | WS_VISIBLE, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    SetForegroundWindow(w);
    UpdateWindow(w);
    return w;
}

// The system shows this cursor, of its size and hot spot, at the point: the test's window over
// `area` sets it, and the real X pointer is moved there. Both go with the object.
class CursorShown {
public:
    CursorShown(const RECT& area, int size, POINT hotSpot, POINT at) : m_cursor(makeCursor(size, hotSpot)), m_at(at) {
        g_testCursor = m_cursor;
        m_window = makePointerWindow(area);
        m_shown = m_cursor && m_window && xdotool("mousemove " + xPoint(at.x, at.y)) && waitFor([&] {
                      CURSORINFO info{};
                      info.cbSize = sizeof info;
                      return GetCursorInfo(&info) && info.hCursor == m_cursor && info.ptScreenPos.x == at.x &&
                             info.ptScreenPos.y == at.y;
                  });
    }
    ~CursorShown() {
        if (m_window) DestroyWindow(m_window);
        if (m_cursor) DestroyCursor(m_cursor);
        g_testCursor = nullptr;
    }
    CursorShown(const CursorShown&) = delete;
    CursorShown& operator=(const CursorShown&) = delete;

    // The system reports it there.
    bool shown() const { return m_shown; }
    HWND window() const { return m_window; }
    HCURSOR cursor() const { return m_cursor; }

private:
    HCURSOR m_cursor;
    POINT m_at;
    HWND m_window = nullptr;
    bool m_shown = false;
};
