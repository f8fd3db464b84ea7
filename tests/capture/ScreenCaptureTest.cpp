/*
 * Captures windows painted in known patterns and compares the images pixel by pixel with the
 * pattern function, shifted by where the image begins. Screen areas come first, then windows by
 * screen copy and by PrintWindow, then window shapes that must turn into alpha. A window can paint
 * one pattern on the screen and another when asked to print, so the colours tell which way a
 * capture took. Replaced system calls play a PrintWindow that refuses and a compositor that
 * reports a smaller frame. They are plain functions that talk to the tests through globals, which
 * have to be set again before each use.
 */
#include <windows.h>

#include "capture/ScreenCapture.h"
#include "capture/VisibleBounds.h"
#include "handles/GdiGuards.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/Images.h"
#include "tests/support/SystemCallOverride.h"
#include "tests/support/TestWindow.h"

namespace {

// Neighbouring pixels differ in red or green, so an image shifted by one pixel fails: (10, 20)
// gives RGB(10, 40, 99). Red repeats after 256 columns, green after 128 rows.
COLORREF gradient(int x, int y) { return RGB(x & 0xFF, (2 * y) & 0xFF, 99); }
// A board of 8 px squares: (8, 0) adds up to 1 and is red, (8, 8) adds up to 2 and is green again.
COLORREF stripes(int x, int y) { return ((x / 8 + y / 8) & 1) ? RGB(250, 40, 10) : RGB(20, 200, 120); }
// Blue is 230 here but 10 or 120 in stripes, so no printed pixel can pass for one painted on the
// screen.
COLORREF printed(int x, int y) { return RGB(30, (x + y) & 0xFF, 230); }

// Alpha is left out; the tests that care about it look at it themselves.
bool same(const Bgra& p, COLORREF c) { return p.r == GetRValue(c) && p.g == GetGValue(c) && p.b == GetBValue(c); }

// Counts pixels of the image (x, y from the top) that differ from pattern(x + dx, y + dy).
int mismatches(FIBITMAP* image, const Pattern& pattern, int dx = 0, int dy = 0) {
    // dx and dy are the position of the image's top left pixel within the pattern, for captures
    // that begin inside the window.
    int bad = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
        for (unsigned x = 0; x < FreeImage_GetWidth(image); ++x)
            if (!same(pixelAt(image, x, y), pattern(int(x) + dx, int(y) + dy))) ++bad;
    return bad;
}

// The unsigned subtraction stays right when the tick count wraps round to 0 between the two
// readings.
DWORD elapsedMs(DWORD start) { return GetTickCount() - start; }

// Walks down the z-order from the window, skipping hidden ones. The step comes before the test, so
// the window itself is never the answer; at the bottom the result is null.
HWND nextVisibleBelow(HWND window) {
    do window = GetWindow(window, GW_HWNDNEXT);
    while (window && !IsWindowVisible(window));
    return window;
}

TEST(CaptureScreen, RectangleGivesThatArea) {
    TestWindow window(0, 0, 200, 120, gradient);
    ASSERT_TRUE(window.waitShown(150, 90));
    ScreenCapture capture;
    // Right and bottom are exclusive: 110 - 10 gives 100 columns and 70 - 20 gives 50 rows. The
    // window sits at the screen's origin, so the rectangle's corner is also the offset into the
    // pattern.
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
    // No width, no height, and neither: an empty area counts as a successful capture that holds
    // nothing, and the copy to the clipboard is what reports false.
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
    // The virtual screen begins left of or above 0 when a monitor lies there, so image coordinates
    // are screen coordinates minus its origin. With an origin of -1920, screen column 40 is image
    // column 1960.
    const int ox = GetSystemMetrics(SM_XVIRTUALSCREEN), oy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 5)
            ASSERT_TRUE(same(pixelAt(capture.image(), 40 + x - ox, 30 + y - oy), stripes(x, y))) << x << "," << y;
}

TEST(CaptureWindow, ScreenCopyBringsCoveredWindowForward) {
    TestWindow target(300, 200, 240, 160, stripes);
    // The cover spans 350..470 by 250..330, wholly inside the target's 300..540 by 200..360, so a
    // copy made without raising the target would show the gradient in its middle.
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
    // The target is already in front, so there is nothing to raise and no repaint to wait for; the
    // time limit below checks that the wait is skipped.
    ASSERT_EQ(GetForegroundWindow(), target.hwnd());
    ScreenCapture capture;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(capture.captureWindow(target.hwnd(), false));
    EXPECT_LT(elapsedMs(start), 200u);
    EXPECT_EQ(mismatches(capture.image(), gradient), 0);
}

TEST(CaptureWindow, PrintWindowPathLeavesForegroundAlone) {
    // The second pattern is what the window paints when asked to print; on the screen it shows
    // stripes.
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
    // The flags value selects the bit: a call with flags 2 is refused when bit 1u << 2, that is 4,
    // is set. The call is noted before this, so refused ones are in the list too.
    if (g_refusedFlags & (1u << flags)) return FALSE;
    using Fn = BOOL(WINAPI*)(HWND, HDC, UINT);
    // The real function is looked up in user32, because SystemCalls::printWindow points back to
    // this one while the override is in place.
    const auto real =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "PrintWindow")));
    return real(window, dc, flags);
}

TEST(CaptureWindow, PrintWindowAsksForTheFullContentAndFallsBack) {
    TestWindow target(300, 200, 200, 120, stripes, printed);
    TestWindow cover(320, 220, 100, 60, gradient);
    ASSERT_TRUE(cover.waitShown(5, 5));
    // The list of asked flags fixes the order: 2 is tried first, then 0, and after a success
    // nothing more is asked. Only when both are refused do the colours come from the screen.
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
        // Puts the cover in front again for each case, so that the screen copy of the last one has
        // to bring the target up to get its stripes.
        SetForegroundWindow(cover.hwnd());
        ASSERT_TRUE(cover.waitShown(5, 5));
        g_printFlags.clear();
        g_refusedFlags = c.refused;
        // The override lasts for one round of the loop, so it never outlives the case that set the
        // refused flags.
        const SystemCallOverride printing(&SystemCalls::printWindow, recordingPrintWindow);
        ScreenCapture capture;
        ASSERT_TRUE(capture.captureWindow(target.hwnd(), true));
        EXPECT_EQ(g_printFlags, c.asked);
        ASSERT_TRUE(capture.image());
        EXPECT_EQ(FreeImage_GetWidth(capture.image()), 200u);
        EXPECT_EQ(FreeImage_GetHeight(capture.image()), 120u);
        EXPECT_EQ(mismatches(capture.image(), c.expected), 0);
    }
}

// The compositor of Windows 10/11 as a test plays it: the visible frame of every top-level window is
// its rectangle without 7 px of invisible border left, right and bottom; the windows it was asked
// about are noted. Wine's own compositor answer is E_NOTIMPL, as if there were none.
constexpr int kBorder = 7;
std::vector<HWND> g_askedAbout;
// Turns a window rectangle into the frame to report. It is null until SetUp sets it, and a test
// may swap it while the compositor stays in place.
RECT (*g_frameOf)(const RECT& windowRect) = nullptr;

HRESULT WINAPI compositorAnswer(HWND window, DWORD attribute, void* value, DWORD size) {
    g_askedAbout.push_back(window);
    RECT r;
    // The window has been noted already, so the list holds questions that are refused here as
    // well. Any other attribute or buffer size fails, and so does a window without a rectangle.
    if (attribute != 9 || size != sizeof(RECT) || !GetWindowRect(window, &r)) return E_INVALIDARG;
    *static_cast<RECT*>(value) = g_frameOf(r);
    return S_OK;
}

// The top keeps its edge. A window at 300,200 of 200 x 120 has the rectangle 300,200,500,320 and
// the frame 307,200,493,313, which is 186 x 113.
RECT withoutBorders(const RECT& r) { return RECT{r.left + kBorder, r.top, r.right - kBorder, r.bottom - kBorder}; }

// Puts the played compositor in place for one test. The list and the frame function are globals
// that outlive a test, so SetUp resets both before the override can be asked anything.
class Compositor : public ::testing::Test {
protected:
    void SetUp() override {
        g_askedAbout.clear();
        g_frameOf = withoutBorders;
        m_compositor.emplace(&SystemCalls::dwmGetWindowAttribute, compositorAnswer);
    }
    void TearDown() override { m_compositor.reset(); }
    // Dropped by a test to have Wine's own answer back.
    std::optional<SystemCallOverride<decltype(SystemCalls::dwmGetWindowAttribute)>> m_compositor;
};

TEST_F(Compositor, WindowCaptureIsTheVisibleFrameOnScreenAndPrinted) {
    TestWindow target(300, 200, 200, 120, stripes, printed);
    ASSERT_TRUE(target.waitShown(100, 60));
    // Both ways must give the same 186 x 113 frame, beginning 7 px into the window's pattern and 0
    // px down, though one copies the screen and the other cuts a printed picture.
    for (const bool usePrintWindow : {false, true}) {
        SCOPED_TRACE(usePrintWindow ? "PrintWindow" : "screen copy");
        ScreenCapture capture;
        ASSERT_TRUE(capture.captureWindow(target.hwnd(), usePrintWindow));
        EXPECT_EQ(g_askedAbout.back(), target.hwnd());
        ASSERT_TRUE(capture.image());
        EXPECT_EQ(FreeImage_GetWidth(capture.image()), 200u - 2 * kBorder);
        EXPECT_EQ(FreeImage_GetHeight(capture.image()), 120u - kBorder);
        EXPECT_FALSE(capture.hasAlpha());
        EXPECT_EQ(mismatches(capture.image(), usePrintWindow ? printed : stripes, kBorder, 0), 0);
    }
}

// The mask is made over the window rectangle and cut with the image: each alpha byte still
// belongs to its pixel, here for an ellipse that the borders cut into.
TEST_F(Compositor, RegionMaskIsCutWithTheImage) {
    TestWindow target(300, 200, 220, 160, stripes);
    SetWindowRgn(target.hwnd(), CreateEllipticRgn(0, 0, 220, 160), TRUE);
    // SetWindowRgn hands the region over to the system, so the test keeps an equal one of its own
    // to ask about points.
    HRGN probe = CreateEllipticRgn(0, 0, 220, 160);
    ASSERT_TRUE(target.waitShown(110, 80));
    ScreenCapture capture;
    ASSERT_TRUE(capture.captureWindow(target.hwnd(), false));
    ASSERT_TRUE(capture.image());
    EXPECT_TRUE(capture.hasAlpha());
    ASSERT_EQ(FreeImage_GetWidth(capture.image()), 220u - 2 * kBorder);
    ASSERT_EQ(FreeImage_GetHeight(capture.image()), 160u - kBorder);
    int wrongAlpha = 0, wrongColour = 0;
    for (int y = 0; y < 160 - kBorder; ++y)
        for (int x = 0; x < 220 - 2 * kBorder; ++x) {
            const Bgra p = pixelAt(capture.image(), x, y);
            // Image column 0 is window column 7. A mask left uncut would be 7 px off against the
            // picture and show up as wrong alpha along the ellipse.
            const bool inside = PtInRegion(probe, x + kBorder, y) != FALSE;
            if (p.a != (inside ? 255 : 0)) ++wrongAlpha;
            // Colour counts inside the shape alone, since outside it the window paints nothing.
            if (inside && !same(p, stripes(x + kBorder, y))) ++wrongColour;
        }
    DeleteObject(probe);
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongColour, 0);
}

// Two answers to be rejected: one reaches 3 px out of the window on the left, the other has no
// width.
RECT larger(const RECT& r) { return RECT{r.left - 3, r.top, r.right, r.bottom}; }
RECT empty(const RECT& r) { return RECT{r.left, r.top, r.left, r.bottom}; }

// A control has no compositor border, and an answer that is not inside the window rectangle is
// not believed: both are captured by their rectangle, as where there is no compositor.
TEST_F(Compositor, ControlsAndUnlikelyAnswersKeepTheWindowRectangle) {
    TestWindow target(300, 200, 200, 120, stripes);
    const HWND control = target.addChild(target.hwnd(), 20, 30, 60, 40, RGB(200, 30, 30));
    ASSERT_TRUE(target.waitShown(150, 100));
    RECT bounds;
    ASSERT_TRUE(visibleWindowBounds(control, bounds));
    // The control's bounds were found without asking the compositor at all, which is why this is
    // checked before any capture of the target.
    EXPECT_TRUE(g_askedAbout.empty());
    EXPECT_EQ(bounds.right - bounds.left, 60);
    EXPECT_EQ(bounds.bottom - bounds.top, 40);
    for (RECT (*answer)(const RECT&) : {larger, empty}) {
        g_frameOf = answer;
        ScreenCapture capture;
        ASSERT_TRUE(capture.captureWindow(target.hwnd(), false));
        // The compositor was asked and its answer then dropped, so the full 200 x 120 is the
        // result of a check, not of a question left out.
        EXPECT_EQ(g_askedAbout.back(), target.hwnd());
        EXPECT_EQ(FreeImage_GetWidth(capture.image()), 200u);
        EXPECT_EQ(FreeImage_GetHeight(capture.image()), 120u);
    }
    // Wine's own compositor gives no answer: the window rectangle.
    m_compositor.reset();
    RECT rect;
    GetWindowRect(target.hwnd(), &rect);
    ASSERT_TRUE(visibleWindowBounds(target.hwnd(), bounds));
    EXPECT_TRUE(EqualRect(&bounds, &rect));
    // A null window has no rectangle to fall back on, so the call reports failure.
    HWND gone = nullptr;
    EXPECT_FALSE(visibleWindowBounds(gone, bounds));
}

TEST(CaptureWindow, EllipticRegionBecomesAlphaMaskAndCrop) {
    TestWindow target(300, 200, 220, 160, stripes);
    HRGN ellipse = CreateEllipticRgn(20, 10, 180, 150);
    RECT box;
    // The expected size is read from the region itself, as the box of a rasterised ellipse need
    // not equal the rectangle it was made from.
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
            // The image is cropped to the region's box, so its pixel (0, 0) is the window's pixel
            // (box.left, box.top), and both the mask and the pattern are asked with that shift.
            const bool inside = PtInRegion(probe, x + box.left, y + box.top) != FALSE;
            if (p.a != (inside ? 255 : 0)) ++wrongAlpha;
            if (inside && !same(p, stripes(x + box.left, y + box.top))) ++wrongColour;
        }
    DeleteObject(probe);
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongColour, 0);
}

// A shaped control far larger than the screen (a drawing or a map scrolled to its corner): its mask
// is made for the part the screen shows, as its picture is, so the capture fits in memory; each
// alpha byte belongs to its pixel, 0 in the hole of the shape.
TEST(CaptureWindow, ShapedControlFarLargerThanTheScreenIsCapturedByItsVisiblePart) {
    TestWindow parent(300, 200, 400, 300, stripes);
    // At 4 bytes a pixel the whole control would take 20000 x 20000 x 4 bytes, 1.6 GB.
    const HWND huge = parent.addChild(parent.hwnd(), 0, 0, 20000, 20000, RGB(30, 90, 160));
    ASSERT_TRUE(huge);
    GdiObject<HRGN> shape(CreateRectRgn(0, 0, 20000, 20000));
    GdiObject<HRGN> hole(CreateEllipticRgn(50, 40, 250, 200));
    // The shape is the full square minus the ellipse. The hole stays with the test, which asks it
    // about points later.
    CombineRgn(shape.get(), shape.get(), hole.get(), RGN_DIFF);
    SetWindowRgn(huge, shape.release(), TRUE);  // the system owns it now
    RECT rect;
    ASSERT_TRUE(GetWindowRect(huge, &rect));
    const DWORD shownBy = GetTickCount() + 3000;
    // The probed point 300,250 is outside the hole, which ends at 250,200, and inside the parent,
    // so the control's colour must appear there. Messages are pumped meanwhile, because the
    // windows are painted by this thread.
    while (screenPixel(rect.left + 300, rect.top + 250) != RGB(30, 90, 160) && GetTickCount() < shownBy)
        pumpMessages(10);
    ASSERT_EQ(screenPixel(rect.left + 300, rect.top + 250), RGB(30, 90, 160));
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT visible;
    ASSERT_TRUE(IntersectRect(&visible, &rect, &screen));
    ScreenCapture capture;
    ASSERT_TRUE(capture.captureWindow(huge, false));
    ASSERT_TRUE(capture.image());
    EXPECT_TRUE(capture.hasAlpha());
    ASSERT_EQ(int(FreeImage_GetWidth(capture.image())), visible.right - visible.left);
    ASSERT_EQ(int(FreeImage_GetHeight(capture.image())), visible.bottom - visible.top);
    int wrongAlpha = 0, wrongColour = 0;
    // Steps of 3 both ways look at one pixel in nine.
    for (int y = 0; y < visible.bottom - visible.top; y += 3)
        for (int x = 0; x < visible.right - visible.left; x += 3) {
            const Bgra p = pixelAt(capture.image(), x, y);
            // From image to screen by the visible part's corner, then from screen to window by the
            // control's corner, since the region is in window coordinates.
            const int wx = x + visible.left - rect.left, wy = y + visible.top - rect.top;
            // The test is the other way round than for the ellipses: a point belongs to the
            // control when it is not in the hole.
            const bool inside = PtInRegion(hole.get(), wx, wy) == FALSE;
            if (p.a != (inside ? 255 : 0)) ++wrongAlpha;
            // Within the parent's client area the screen shows the control itself.
            if (inside && wx < 380 && wy < 280 && !same(p, RGB(30, 90, 160))) ++wrongColour;
        }
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_EQ(wrongColour, 0);
}

TEST(CaptureWindow, EmptyRegionGivesZeroAlphaUncropped) {
    TestWindow target(300, 200, 90, 70, stripes);
    // With an empty region no pixel belongs to the window. Its box is empty too and gives nothing
    // to crop to, so the image keeps the full 90 x 70 with alpha 0 throughout.
    SetWindowRgn(target.hwnd(), CreateRectRgn(0, 0, 0, 0), TRUE);
    pumpMessages(50);
    ScreenCapture capture;
    // The return value is not judged here, just the image that is left.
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
        // The handle is kept past the end of the block, where the window is destroyed, so it then
        // names a window that no longer exists.
        gone = window.hwnd();
    }
    ScreenCapture capture;
    EXPECT_FALSE(capture.captureWindow(gone, false));
    EXPECT_FALSE(capture.image());
    // The same object is used again with a null window; still holding no image, it must refuse
    // both the clipboard and the file.
    EXPECT_FALSE(capture.captureWindow(nullptr, true));
    EXPECT_FALSE(capture.copyToClipboard(nullptr));
    EXPECT_FALSE(capture.saveToFile("kv_never.png", ImageFormat::Png));
}

}  // namespace
