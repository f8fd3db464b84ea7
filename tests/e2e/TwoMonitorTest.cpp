// The real program on two monitors, the second one left of the primary, so the virtual screen
// starts at (-800, 0). Runs under tools/with-two-monitors.
#include <windows.h>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF leftPattern(int x, int y) { return RGB((3 * x) & 0xFF, 40, (5 * y) & 0xFF); }
COLORREF rightPattern(int x, int y) { return ((x / 6 + y / 6) & 1) ? RGB(230, 200, 20) : RGB(10, 60, 160); }

// Pixels of the DIB from (left, top) on that differ from the pattern over w x h.
int mismatches(const std::vector<unsigned char>& dib, int left, int top, int w, int h, const Pattern& pattern) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bad += dibPixel(dib, left + x, top + y) != pattern(x, y);
    return bad;
}

class TwoMonitors : public RunningKelvora {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        // The layout every test here relies on.
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
        ASSERT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -800);
        ASSERT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
        ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1824);
        ASSERT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 768);
    }
};

TEST_F(TwoMonitors, PrintCapturesBothMonitorsEachWindowAtItsPlace) {
    TestWindow left(-700, 100, 160, 120, leftPattern);
    TestWindow right(300, 200, 90, 70, rightPattern);
    ASSERT_TRUE(left.waitShown(150, 110));
    ASSERT_TRUE(right.waitShown(80, 60));
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    const DWORD before = m_clip.sequence();
    pressKeys({VK_SNAPSHOT});
    EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dib.size(), 40u + 1824u * 768u * 4u);
    EXPECT_EQ(dibWidth(dib), 1824);
    EXPECT_EQ(dibHeight(dib), 768);
    // Image column = screen x + 800.
    EXPECT_EQ(mismatches(dib, 100, 100, 160, 120, leftPattern), 0);
    EXPECT_EQ(mismatches(dib, 1100, 200, 90, 70, rightPattern), 0);
    EXPECT_EQ(m_kelvora->close(), 0);
}

TEST_F(TwoMonitors, RegionSelectorCoversBothMonitorsAndCapturesOnEither) {
    TestWindow left(-700, 100, 160, 120, leftPattern);
    TestWindow right(0, 150, 90, 70, rightPattern);  // touching the border on the primary side
    ASSERT_TRUE(left.waitShown(150, 110));
    ASSERT_TRUE(right.waitShown(80, 60));
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());

    HWND selector = openRegionSelector(*m_kelvora);
    ASSERT_TRUE(selector);
    RECT r{};
    GetWindowRect(selector, &r);
    EXPECT_EQ(r.left, -800);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
    // A click in place ends the pass with nothing to capture.
    ASSERT_TRUE(dragRegion(*m_kelvora, {500, 500}, {500, 500}));

    // A region inside the left window, then one across the border holding parts of both windows.
    const struct { RECT area; } regions[] = {{{-680, 120, -560, 200}}, {{-40, 160, 60, 200}}};
    for (const auto& region : regions) {
        const RECT& a = region.area;
        SCOPED_TRACE(a.left);
        ASSERT_TRUE(openRegionSelector(*m_kelvora));
        const DWORD since = m_clip.sequence();
        ASSERT_TRUE(dragRegion(*m_kelvora, {a.left, a.top}, {a.right, a.bottom}));
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dibWidth(dib), a.right - a.left);
        ASSERT_EQ(dibHeight(dib), a.bottom - a.top);
        // Every pixel as the live screen shows it, and the windows' own patterns where they lie.
        const std::vector<DWORD> live = screenPixels(a);
        int bad = 0;
        for (int y = 0; y < dibHeight(dib); ++y)
            for (int x = 0; x < dibWidth(dib); ++x) {
                const COLORREF c = dibPixel(dib, x, y);
                bad += RGB(GetBValue(live[y * dibWidth(dib) + x]), GetGValue(live[y * dibWidth(dib) + x]),
                           GetRValue(live[y * dibWidth(dib) + x])) != c;
                const int sx = a.left + x, sy = a.top + y;
                if (sx >= -700 && sx < -540 && sy >= 100 && sy < 220) bad += c != leftPattern(sx + 700, sy - 100);
                if (sx >= 0 && sx < 90 && sy >= 150 && sy < 220) bad += c != rightPattern(sx, sy - 150);
            }
        EXPECT_EQ(bad, 0);
    }
    EXPECT_EQ(m_kelvora->close(), 0);
}

TEST_F(TwoMonitors, TheRegionSelectorsMagnifierStaysOnTheMonitorUnderThePointer) {
    TestWindow left(-700, 100, 160, 120, leftPattern);
    TestWindow right(0, 150, 90, 70, rightPattern);
    ASSERT_TRUE(left.waitShown(150, 110));
    ASSERT_TRUE(right.waitShown(80, 60));
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    const std::vector<DWORD> frozen = virtualScreenPixels();
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    const struct {
        const char* what;
        POINT pointer;
        POINT (*square)(POINT);
    } places[] = {
        {"the left monitor's last column", {-1, 160}, magnifierBelowLeft},
        {"the right monitor's first column", {0, 160}, magnifierBelowRight},
        {"the left monitor's bottom edge (the right one reaches lower)", {-400, 590}, magnifierAboveRight},
        {"inside the left monitor", {-690, 110}, magnifierBelowRight},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(xdotool("mousemove " + xPoint(p.pointer.x, p.pointer.y)));
        ASSERT_TRUE(waitFor([&] {
            POINT c;
            return GetCursorPos(&c) && c.x == p.pointer.x && c.y == p.pointer.y;
        }));
        const POINT square = p.square(p.pointer);
        EXPECT_TRUE(waitFor([&] { return magnifierMismatches(frozen, p.pointer, square) == 0; }, 2000))
            << magnifierMismatches(frozen, p.pointer, square);
    }
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    EXPECT_EQ(m_kelvora->close(), 0);
}

TEST_F(TwoMonitors, PrintBoundToTheMonitorUnderTheMouseCapturesThatMonitorWhole) {
    TestWindow left(-700, 100, 160, 120, leftPattern);
    TestWindow right(300, 200, 90, 70, rightPattern);
    ASSERT_TRUE(left.waitShown(150, 110));
    ASSERT_TRUE(right.waitShown(80, 60));
    // Without the window selector's button, which no capture shows but the live screen does.
    writeUserConfig("PrintAction=5\r\nWindowSelectorVisible=0\r\n");
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    // Where the monitor's test window lies, and its size.
    const struct {
        const char* what;
        POINT cursor;
        RECT monitor;
        RECT window;
        Pattern pattern;
    } cases[] = {
        {"the left monitor", {-400, 500}, {-800, 0, 0, 600}, {-700, 100, 160, 120}, leftPattern},
        {"the right monitor", {600, 700}, {0, 0, 1024, 768}, {300, 200, 90, 70}, rightPattern},
        {"the right one's edge by the left", {0, 10}, {0, 0, 1024, 768}, {300, 200, 90, 70}, rightPattern},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(xdotool("mousemove " + xPoint(c.cursor.x, c.cursor.y)));
        ASSERT_TRUE(waitFor([&] {
            POINT p;
            return GetCursorPos(&p) && p.x == c.cursor.x && p.y == c.cursor.y;
        }));
        const DWORD before = m_clip.sequence();
        pressKeys({VK_SNAPSHOT});
        EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        const RECT& m = c.monitor;
        ASSERT_EQ(dibWidth(dib), m.right - m.left);
        ASSERT_EQ(dibHeight(dib), m.bottom - m.top);
        // Every pixel as the live screen shows that monitor, the window's own pattern where it lies.
        EXPECT_EQ(mismatchesWithScreen(dib, m), 0);
        const RECT& w = c.window;
        EXPECT_EQ(mismatches(dib, w.left - m.left, w.top - m.top, w.right, w.bottom, c.pattern), 0);
    }
    EXPECT_EQ(m_kelvora->close(), 0);
}

// A window across the boundary of the two monitors is copied whole by Alt+Print; one pushed past
// the left end of the virtual screen is copied as far as the screen shows it, nothing from beyond.
TEST_F(TwoMonitors, AltPrintCopiesAWindowAcrossTheMonitorsAndOnlyWhatTheScreenShows) {
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    const struct {
        const char* what;
        RECT window;
        RECT shown;
    } rows[] = {
        {"across the boundary", {-150, 100, 150, 300}, {-150, 100, 150, 300}},
        {"past the left end", {-860, 300, -660, 400}, {-800, 300, -660, 400}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RECT& w = row.window;
        TestWindow window(w.left, w.top, w.right - w.left, w.bottom - w.top, rightPattern, nullptr, "Across", 0);
        ASSERT_TRUE(window.waitShown(w.right - w.left - 1, w.bottom - w.top - 1));
        SetForegroundWindow(window.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
        const DWORD before = m_clip.sequence();
        pressKeys({VK_MENU, VK_SNAPSHOT});
        ASSERT_EQ(m_clip.settledDelta(before), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        const RECT& s = row.shown;
        ASSERT_EQ(dibWidth(dib), s.right - s.left);
        ASSERT_EQ(dibHeight(dib), s.bottom - s.top);
        EXPECT_EQ(mismatchesWithScreen(dib, s), 0);
        EXPECT_EQ(mismatches(dib, 0, 0, s.right - s.left, s.bottom - s.top,
                             [&](int x, int y) { return rightPattern(x + s.left - w.left, y + s.top - w.top); }),
                  0);
    }
    EXPECT_EQ(m_kelvora->close(), 0);
}

}  // namespace
