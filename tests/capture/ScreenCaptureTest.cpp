#include <windows.h>

#include "capture/ScreenCapture.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/Images.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF gradient(int x, int y) { return RGB(x & 0xFF, (2 * y) & 0xFF, 99); }
COLORREF stripes(int x, int y) { return ((x / 8 + y / 8) & 1) ? RGB(250, 40, 10) : RGB(20, 200, 120); }
COLORREF printed(int x, int y) { return RGB(30, (x + y) & 0xFF, 230); }

bool same(const Bgra& p, COLORREF c) { return p.r == GetRValue(c) && p.g == GetGValue(c) && p.b == GetBValue(c); }

// Counts pixels of the image (x, y from the top) that differ from pattern(x + dx, y + dy).
int mismatches(FIBITMAP* image, const Pattern& pattern, int dx = 0, int dy = 0) {
    int bad = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
        for (unsigned x = 0; x < FreeImage_GetWidth(image); ++x)
            if (!same(pixelAt(image, x, y), pattern(int(x) + dx, int(y) + dy))) ++bad;
    return bad;
}

DWORD elapsedMs(DWORD start) { return GetTickCount() - start; }

HWND nextVisibleBelow(HWND window) {
    do window = GetWindow(window, GW_HWNDNEXT);
    while (window && !IsWindowVisible(window));
    return window;
}

TEST(CaptureScreen, RectangleGivesThatArea) {
    TestWindow window(0, 0, 200, 120, gradient);
    ASSERT_TRUE(window.waitShown(150, 90));
    ScreenCapture capture;
    const RECT rect{10, 20, 110, 70};
    ASSERT_TRUE(capture.captureScreen(&rect));
    ASSERT_TRUE(capture.image());
    EXPECT_EQ(FreeImage_GetWidth(capture.image()), 100u);
    EXPECT_EQ(FreeImage_GetHeight(capture.image()), 50u);
    EXPECT_EQ(FreeImage_GetBPP(capture.image()), 32u);
    EXPECT_FALSE(capture.hasAlpha());
    EXPECT_EQ(mismatches(capture.image(), gradient, 10, 20), 0);
}

TEST(CaptureScreen, EmptyRectangleHoldsNoImage) {
    for (const RECT& rect : {RECT{50, 50, 50, 90}, RECT{50, 50, 90, 50}, RECT{0, 0, 0, 0}}) {
        ScreenCapture capture;
        EXPECT_TRUE(capture.captureScreen(&rect));
        EXPECT_FALSE(capture.image());
        EXPECT_FALSE(capture.copyToClipboard(nullptr));
    }
}

TEST(CaptureScreen, WholeVirtualScreen) {
    TestWindow window(40, 30, 64, 64, stripes);
    ASSERT_TRUE(window.waitShown(10, 10));
    ScreenCapture capture;
    ASSERT_TRUE(capture.captureScreen());
    ASSERT_TRUE(capture.image());
    EXPECT_EQ(int(FreeImage_GetWidth(capture.image())), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(int(FreeImage_GetHeight(capture.image())), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const int ox = GetSystemMetrics(SM_XVIRTUALSCREEN), oy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 5)
            ASSERT_TRUE(same(pixelAt(capture.image(), 40 + x - ox, 30 + y - oy), stripes(x, y))) << x << "," << y;
}

TEST(CaptureWindow, ScreenCopyBringsCoveredWindowForward) {
    TestWindow target(300, 200, 240, 160, stripes);
    TestWindow cover(350, 250, 120, 80, gradient);  // created last: foreground, over the target
    ASSERT_TRUE(cover.waitShown(5, 5));
    ASSERT_EQ(GetForegroundWindow(), cover.hwnd());
    ScreenCapture capture;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(capture.captureWindow(target.hwnd(), false));
    EXPECT_GE(elapsedMs(start), 240u);  // waited for the repaint after SetForegroundWindow
    ASSERT_TRUE(capture.image());
    EXPECT_EQ(FreeImage_GetWidth(capture.image()), 240u);
    EXPECT_EQ(FreeImage_GetHeight(capture.image()), 160u);
    EXPECT_FALSE(capture.hasAlpha());
    EXPECT_EQ(mismatches(capture.image(), stripes), 0);
    // Put back below the window that was above it.
    EXPECT_EQ(nextVisibleBelow(cover.hwnd()), target.hwnd());
}

TEST(CaptureWindow, ForegroundWindowIsCopiedWithoutWaiting) {
    TestWindow target(300, 200, 160, 100, gradient);
    ASSERT_TRUE(target.waitShown(80, 50));
    ASSERT_EQ(GetForegroundWindow(), target.hwnd());
    ScreenCapture capture;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(capture.captureWindow(target.hwnd(), false));
    EXPECT_LT(elapsedMs(start), 200u);
    EXPECT_EQ(mismatches(capture.image(), gradient), 0);
}

TEST(CaptureWindow, PrintWindowPathLeavesForegroundAlone) {
    TestWindow target(300, 200, 200, 120, stripes, printed);
    TestWindow cover(320, 220, 100, 60, gradient);
    ASSERT_TRUE(cover.waitShown(5, 5));
    ScreenCapture capture;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(capture.captureWindow(target.hwnd(), true));
    EXPECT_LT(elapsedMs(start), 200u);
    EXPECT_EQ(GetForegroundWindow(), cover.hwnd());
    ASSERT_TRUE(capture.image());
    EXPECT_EQ(FreeImage_GetWidth(capture.image()), 200u);
    EXPECT_EQ(mismatches(capture.image(), printed), 0);  // what WM_PRINTCLIENT painted, not the screen
}

// What the system's PrintWindow is asked, and how it answers: refusing some flags, or all.
std::vector<UINT> g_printFlags;
UINT g_refusedFlags = 0;  // a bit per flags value 0..2; 0x7: refuses everything

BOOL WINAPI recordingPrintWindow(HWND window, HDC dc, UINT flags) {
    g_printFlags.push_back(flags);
    if (g_refusedFlags & (1u << flags)) return FALSE;
    using Fn = BOOL(WINAPI*)(HWND, HDC, UINT);
    const auto real = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "PrintWindow")));
    return real(window, dc, flags);
}

TEST(CaptureWindow, PrintWindowAsksForTheFullContentAndFallsBack) {
    TestWindow target(300, 200, 200, 120, stripes, printed);
    TestWindow cover(320, 220, 100, 60, gradient);
    ASSERT_TRUE(cover.waitShown(5, 5));
    const struct Case {
        const char* what;
        UINT refused;
        std::vector<UINT> asked;
        Pattern expected;
    } cases[] = {
        {"full content printed", 0, {2}, printed},
        {"flag refused, printed without", 1u << 2, {2, 0}, printed},
        // An elevated program's window, say: copied off the screen rather than delivered black.
        {"printing refused", 0x7, {2, 0}, stripes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetForegroundWindow(cover.hwnd());
        ASSERT_TRUE(cover.waitShown(5, 5));
        g_printFlags.clear();
        g_refusedFlags = c.refused;
        ScreenCapture capture;
        capture.setPrintWindow(recordingPrintWindow);
        ASSERT_TRUE(capture.captureWindow(target.hwnd(), true));
        EXPECT_EQ(g_printFlags, c.asked);
        ASSERT_TRUE(capture.image());
        EXPECT_EQ(FreeImage_GetWidth(capture.image()), 200u);
        EXPECT_EQ(FreeImage_GetHeight(capture.image()), 120u);
        EXPECT_EQ(mismatches(capture.image(), c.expected), 0);
    }
}

TEST(CaptureWindow, EllipticRegionBecomesAlphaMaskAndCrop) {
    TestWindow target(300, 200, 220, 160, stripes);
    HRGN ellipse = CreateEllipticRgn(20, 10, 180, 150);
    RECT box;
    GetRgnBox(ellipse, &box);
    HRGN probe = CreateEllipticRgn(20, 10, 180, 150);  // the window takes ownership of the first one
    SetWindowRgn(target.hwnd(), ellipse, TRUE);
    ASSERT_TRUE(target.waitShown(100, 80));
    ScreenCapture capture;
    ASSERT_TRUE(capture.captureWindow(target.hwnd(), false));
    ASSERT_TRUE(capture.image());
    EXPECT_TRUE(capture.hasAlpha());
    EXPECT_EQ(int(FreeImage_GetWidth(capture.image())), box.right - box.left);
    EXPECT_EQ(int(FreeImage_GetHeight(capture.image())), box.bottom - box.top);
    int wrongAlpha = 0, wrongColour = 0;
    for (int y = 0; y < box.bottom - box.top; ++y)
        for (int x = 0; x < box.right - box.left; ++x) {
            const Bgra p = pixelAt(capture.image(), x, y);
            const bool inside = PtInRegion(probe, x + box.left, y + box.top) != FALSE;
            if (p.a != (inside ? 255 : 0)) ++wrongAlpha;
            if (inside && !same(p, stripes(x + box.left, y + box.top))) ++wrongColour;
        }
    DeleteObject(probe);
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongColour, 0);
}

TEST(CaptureWindow, EmptyRegionGivesZeroAlphaUncropped) {
    TestWindow target(300, 200, 90, 70, stripes);
    SetWindowRgn(target.hwnd(), CreateRectRgn(0, 0, 0, 0), TRUE);
    pumpMessages(50);
    ScreenCapture capture;
    capture.captureWindow(target.hwnd(), true);
    ASSERT_TRUE(capture.image());
    EXPECT_TRUE(capture.hasAlpha());
    EXPECT_EQ(FreeImage_GetWidth(capture.image()), 90u);
    EXPECT_EQ(FreeImage_GetHeight(capture.image()), 70u);
    int opaque = 0;
    for (unsigned y = 0; y < 70; ++y)
        for (unsigned x = 0; x < 90; ++x) opaque += pixelAt(capture.image(), x, y).a != 0;
    EXPECT_EQ(opaque, 0);
}

TEST(CaptureWindow, VanishedWindowGivesNoImage) {
    HWND gone;
    {
        TestWindow window(10, 10, 20, 20, gradient);
        gone = window.hwnd();
    }
    ScreenCapture capture;
    EXPECT_FALSE(capture.captureWindow(gone, false));
    EXPECT_FALSE(capture.image());
    EXPECT_FALSE(capture.captureWindow(nullptr, true));
    EXPECT_FALSE(capture.copyToClipboard(nullptr));
    EXPECT_FALSE(capture.saveToFile("kv_never.png", 1));
}

}  // namespace
