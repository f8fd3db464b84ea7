// The mouse pointer in captures of the live screen: a cursor of known pixels, set by a window of
// this test under the real X pointer, on every monitor there is. Under Wine the pointer on the
// screen is X's and never in the screen's pixels, so a capture without it shows what lies under it,
// and the capture with it must hold what DrawIconEx of that cursor at its own size draws there.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/ScreenCapture.h"
#include "tests/e2e/Input.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/e2e/Wait.h"
#include "tests/support/SystemCallOverride.h"
#include "tests/support/TestCursor.h"

namespace {

// The picture as rows from the top, 0x00RRGGBB.
std::vector<std::uint32_t> rowsOf(FIBITMAP* image) {
    const unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
    std::vector<std::uint32_t> rows(size_t(w) * h);
    for (unsigned y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(FreeImage_GetScanLine(image, int(h - 1 - y)));
        for (unsigned x = 0; x < w; ++x) rows[size_t(y) * w + x] = line[x] & 0xFFFFFF;
    }
    return rows;
}

// What the system draws: the cursor at its own size with DrawIconEx over a picture of the area
// without the pointer, its hot spot at the pointer.
std::vector<std::uint32_t> drawnOver(const std::vector<std::uint32_t>& under, const RECT& area, HCURSOR cursor,
                                     POINT topLeft) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::copy(under.begin(), under.end(), pixels);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    DrawIconEx(dc, topLeft.x - area.left, topLeft.y - area.top, cursor, 0, 0, 0, nullptr, DI_NORMAL);
    GdiFlush();
    std::vector<std::uint32_t> result(pixels, pixels + size_t(w) * h);
    for (auto& p : result) p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return result;
}

BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT r, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
    return TRUE;
}

std::vector<RECT> monitors() {
    std::vector<RECT> found;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
    return found;
}

int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The cursor's own size: 32 as at 96 DPI, 64 as Windows gives it at 192 DPI, and 96 for a user who
// chose a larger pointer (the system then hands out its cursors that large): a stand-in for the
// user's size, which Wine does not have.
TEST(Pointer, EveryCaptureOfTheLiveScreenHoldsThePointerAsDrawnAtItsHotSpotOnEveryMonitor) {
    for (const RECT& monitor : monitors()) {
        for (const int size : {32, 64, 96}) {
            SCOPED_TRACE("monitor at " + std::to_string(monitor.left) + "," + std::to_string(monitor.top) +
                         ", cursor " + std::to_string(size));
            const POINT hotSpot{size / 4, size / 3};
            const RECT windowRect{monitor.left + 100, monitor.top + 80, monitor.left + 400, monitor.top + 280};
            // Near the window's right edge: part of the pointer hangs out of the window.
            const POINT at{windowRect.right - size / 2, windowRect.top + 60};
            const CursorShown pointer(windowRect, size, hotSpot, at);
            ASSERT_TRUE(pointer.shown()) << "the system does not show the test's cursor there";
            const HWND window = pointer.window();
            const POINT topLeft{at.x - hotSpot.x, at.y - hotSpot.y};

            const struct {
                const char* what;
                std::function<bool(ScreenCapture&)> grab;
                RECT area;
            } captures[] = {
                {"whole screen", [](ScreenCapture& c) { return c.captureScreen(); },
                 RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)}},
                {"monitor", [&](ScreenCapture& c) { return c.captureScreen(&monitor); }, monitor},
                // A region whose corner cuts the pointer, as where a drag ended.
                {"region",
                 [&](ScreenCapture& c) {
                     const RECT r{at.x - 150, at.y - 40, at.x + 3, at.y + 5};
                     return c.captureScreen(&r);
                 },
                 RECT{at.x - 150, at.y - 40, at.x + 3, at.y + 5}},
                {"window", [&](ScreenCapture& c) { return c.screenWindowCapture(window); }, windowRect},
            };
            for (const auto& c : captures) {
                SCOPED_TRACE(c.what);
                ScreenCapture without, with;
                ASSERT_TRUE(c.grab(without));
                with.includePointer(true);
                ASSERT_TRUE(c.grab(with));
                ASSERT_EQ(FreeImage_GetWidth(with.image()), unsigned(c.area.right - c.area.left));
                ASSERT_EQ(FreeImage_GetHeight(with.image()), unsigned(c.area.bottom - c.area.top));
                const std::vector<std::uint32_t> under = rowsOf(without.image()), got = rowsOf(with.image());
                EXPECT_EQ(differing(got, drawnOver(under, c.area, pointer.cursor(), topLeft)), 0);
                // The cursor's own pixel left of the hot spot, opaque: there in its colour, not without it.
                const POINT ring{topLeft.x + 1, at.y};
                const COLORREF own = cursorColour(1, hotSpot.y);
                const int w = c.area.right - c.area.left;
                const size_t i = size_t(ring.y - c.area.top) * w + (ring.x - c.area.left);
                const std::uint32_t want = (GetRValue(own) << 16) | (GetGValue(own) << 8) | GetBValue(own);
                EXPECT_EQ(got[i], want);
                EXPECT_NE(under[i], want);
            }
        }
    }
}

BOOL WINAPI hiddenPointer(CURSORINFO* info) {
    const BOOL known = GetCursorInfo(info);
    info->flags = 0;
    return known;
}

// A hidden pointer (a program that hid it, a touch on the screen) is in no capture.
TEST(Pointer, AHiddenPointerIsInNoCapture) {
    const RECT r{100, 80, 400, 280};
    const CursorShown pointer(r, 32, POINT{4, 4}, POINT{200, 150});
    ASSERT_TRUE(pointer.shown());
    const SystemCallOverride<decltype(SystemCalls::getCursorInfo)> hidden(&SystemCalls::getCursorInfo, hiddenPointer);
    ScreenCapture without, with;
    ASSERT_TRUE(without.captureScreen(&r));
    with.includePointer(true);
    ASSERT_TRUE(with.captureScreen(&r));
    EXPECT_EQ(differing(rowsOf(with.image()), rowsOf(without.image())), 0);
}

// A picture of the screen held elsewhere (the region selector's frozen one) is taken as it is: the
// pointer now has nothing to do with it.
TEST(Pointer, APictureHeldElsewhereNeverGetsThePointer) {
    const RECT r{100, 80, 400, 280};
    const CursorShown pointer(r, 32, POINT{4, 4}, POINT{200, 150});
    ASSERT_TRUE(pointer.shown());
    HDC screen = GetDC(nullptr);
    HDC held = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    HGDIOBJ old = SelectObject(held, bitmap);
    BitBlt(held, 0, 0, 300, 200, screen, r.left, r.top, SRCCOPY);
    ScreenCapture without, with;
    ASSERT_TRUE(without.captureFrom(held, POINT{r.left, r.top}, r));
    with.includePointer(true);
    ASSERT_TRUE(with.captureFrom(held, POINT{r.left, r.top}, r));
    EXPECT_EQ(differing(rowsOf(with.image()), rowsOf(without.image())), 0);
    SelectObject(held, old);
    DeleteObject(bitmap);
    DeleteDC(held);
    ReleaseDC(nullptr, screen);
}

}  // namespace
