// The region selector of the real program: opened by Ctrl+Print, the tray menu or a hotkey of the
// user's own, driven by real X mouse input (xdotool) and real key presses, its captures read back
// from the clipboard. The selector class is also used directly, for what it sends its owner.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "WindowSelectorDriver.h"
#include "resources/resource.h"
#include "selectors/LoupeLayout.h"
#include "selectors/RegionSelector.h"
#include "settings/Hotkey.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF before(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 70); }
COLORREF after(int x, int y) { return ((x / 5 + y / 7) & 1) ? RGB(240, 30, 90) : RGB(20, 180, 250); }

// The test window lies under the region that the drags select.
constexpr int kWindowX = 50, kWindowY = 50;
constexpr UINT kTrayIconId = 1;

// The whole screen once the program's start has shown on it: the shell draws the tray icon (and
// the taskbar's buttons) a moment after the program is ready, and a drawing that late would fall
// between this read and the selector's copy. Empty when the screen did not come to rest.
std::vector<DWORD> stillScreen(const KelvoraProcess& kelvora) {
    if (!waitFor([&] { return trayIconShown(kelvora.handler(), kTrayIconId); })) return {};
    std::vector<DWORD> last = virtualScreenPixels();
    DWORD readAt = GetTickCount();
    const bool still = waitFor([&] {
        // Reads 200 ms apart: once the shell holds the icon its paint is due, and it comes within that.
        if (GetTickCount() - readAt < 200) return false;
        std::vector<DWORD> now = virtualScreenPixels();
        readAt = GetTickCount();
        const bool same = now == last;
        last = std::move(now);
        return same;
    });
    return still ? last : std::vector<DWORD>{};
}

// Passes that select nothing: no move, or a move along one line.
const struct EmptyPass {
    const char* what;
    POINT from, to;
} kEmptyPasses[] = {
    {"press and release in place", {150, 150}, {150, 150}},
    {"horizontal line", {120, 200}, {320, 200}},
    {"vertical line", {220, 90}, {220, 260}},
};

// What the screen shows of an area over a window painted with a pattern, while a band is up: the
// frozen pattern as it was inside the selection, a white outline one pixel round it, and the
// pattern at half its brightness everywhere else.
struct BandPixels {
    int wrongOutline = 0, wrongInside = 0, wrongOutside = 0;
};
BandPixels bandPixels(const RECT& area, const RECT& selection, const Pattern& frozen, POINT patternOrigin) {
    const std::vector<DWORD> shown = screenPixels(area);
    const int width = area.right - area.left;
    RECT ring = selection;
    InflateRect(&ring, 1, 1);
    BandPixels counts;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const DWORD p = shown[size_t(y - area.top) * width + (x - area.left)];
            const COLORREF c = frozen(x - patternOrigin.x, y - patternOrigin.y);
            const DWORD frozenRgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            const POINT at{x, y};
            if (PtInRect(&selection, at)) counts.wrongInside += p != frozenRgb;
            else if (PtInRect(&ring, at)) counts.wrongOutline += p != 0xFFFFFF;
            else counts.wrongOutside += p != dimmed(frozenRgb);
        }
    return counts;
}

void repaint(TestWindow& window, Pattern pattern) {
    window.m_paint = std::move(pattern);
    InvalidateRect(window.hwnd(), nullptr, FALSE);
}

class Region : public RunningKelvora {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        m_window = std::make_unique<TestWindow>(kWindowX, kWindowY, 400, 300, before, nullptr, "Under the region", 0);
        ASSERT_TRUE(m_window->waitShown(399, 299));
        ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    }
    void TearDown() override {
        m_kelvora.reset();
        m_window.reset();
        RunningKelvora::TearDown();
    }
    // A pass from Ctrl+Print to the release; false when the selector did not open or close.
    bool pass(POINT from, POINT to, const char* pause = "0.1") {
        return openRegionSelector(*m_kelvora) && dragRegion(*m_kelvora, from, to, pause);
    }
    // The program started anew over this configuration file.
    void restartWith(const std::string& config) {
        m_kelvora.reset();
        writeUserConfig(config);
        ASSERT_NO_FATAL_FAILURE(startKelvora());
    }
    // Nothing reaches the clipboard for a while.
    bool nothingDelivered(DWORD since) const { return m_clip.settledDelta(since, 1200) == 0; }

    std::unique_ptr<TestWindow> m_window;
};

TEST_F(Region, EveryWayInShowsOneTopmostWindowOverTheFrozenScreen) {
    // A select-area hotkey of the user's own, from the configuration file: it reaches hotkey id 3
    // directly, where Ctrl+Print goes through id 6.
    Hotkey own;
    own.m_ctrl = own.m_shift = true;
    own.m_keyCode = 'R';
    // Without the magnifier and the window selector's button, which is in no frozen picture: the
    // whole screen is compared with the frozen picture.
    ASSERT_NO_FATAL_FAILURE(
        restartWith("SelectAreaHotkey=" + own.toText() + "\r\nRegionMagnifier=0\r\nWindowSelectorVisible=0\r\n"));
    ASSERT_TRUE(hotkeyHeldElsewhere(own.modifiers(), own.keyCode()));
    const auto nothing = [] { return true; };
    const struct {
        const char* what;
        // Brings the screen to what it will be when this way reaches the start. Opening the tray
        // menu makes the program's hidden handler the foreground window, so the taskbar shows the
        // window selector's button as inactive; a menu opened and closed once before leaves only
        // the menu itself to tell the two pictures apart.
        std::function<bool()> prepare;
        std::function<bool()> open;
    } ways[] = {
        {"Ctrl+Print", nothing,
         [] {
             pressKeys({VK_CONTROL, VK_SNAPSHOT});
             return true;
         }},
        // The pointer leaves the icon once the menu has closed, as a hand does: the icon's tooltip,
        // which comes after a while over it, would be in the one picture and not the other. The
        // command leaves the foreground with the hidden handler until the selector takes it, so the
        // taskbar shows the user's window as inactive then: so it does before.
        {"the tray menu's select-region command",
         [&] {
             return chooseFromTrayMenu(*m_kelvora, 0) && xdotool("mousemove 900 600") &&
                    SetForegroundWindow(m_kelvora->handler()) &&
                    waitFor([&] { return GetForegroundWindow() == m_kelvora->handler(); });
         },
         [&] { return chooseFromTrayMenu(*m_kelvora, IDM_SELECT_REGION) && xdotool("mousemove 900 600"); }},
        {"the own hotkey", nothing,
         [&] {
             pressKeys({VK_CONTROL, VK_SHIFT, WORD(own.keyCode())});
             return true;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        repaint(*m_window, before);
        ASSERT_TRUE(m_window->waitShown(10, 10));
        ASSERT_TRUE(way.prepare());
        const std::vector<DWORD> atStart = stillScreen(*m_kelvora);
        ASSERT_FALSE(atStart.empty()) << "the screen kept changing before the start";
        ASSERT_TRUE(way.open());
        HWND selector = shownRegionSelector(*m_kelvora);
        ASSERT_TRUE(selector);
        EXPECT_EQ(regionSelectorCount(*m_kelvora), 1);
        char title[64] = {};
        GetWindowTextA(selector, title, sizeof title);
        EXPECT_STREQ(title, "Select region from screen");
        EXPECT_EQ(DWORD(GetWindowLongA(selector, GWL_STYLE)) & (WS_POPUP | WS_VISIBLE | WS_CAPTION),
                  DWORD(WS_POPUP | WS_VISIBLE));
        EXPECT_TRUE(GetWindowLongA(selector, GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_EQ(GetWindow(selector, GW_OWNER), m_kelvora->handler());
        RECT r{};
        GetWindowRect(selector, &r);
        EXPECT_EQ(r.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
        EXPECT_EQ(r.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
        EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
        EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
        EXPECT_EQ(WindowFromPoint(POINT{kWindowX + 10, kWindowY + 10}), selector);

        // The window under it paints anew; the selector, repainted whole, still shows the old
        // picture, dimmed all over until a drag starts.
        repaint(*m_window, after);
        pumpMessages(200);
        InvalidateRect(selector, nullptr, FALSE);
        pumpMessages(300);
        const std::vector<DWORD> shown = virtualScreenPixels();
        ASSERT_EQ(shown.size(), atStart.size());
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != dimmed(atStart[i]);
        EXPECT_EQ(differ, 0u);

        const DWORD since = m_clip.sequence();
        pressKeys({VK_ESCAPE});
        EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
        EXPECT_TRUE(m_window->waitShown(10, 10));  // the live screen did change meanwhile
        EXPECT_TRUE(nothingDelivered(since));
    }
}

// What the band selects shows as it is, and everything else dimmed, so the user reads what is
// being selected: the text under the band stays as it was.
TEST_F(Region, TheBandShowsTheSelectionClearTheRestDimmedAndAnOutlineRoundIt) {
    ASSERT_NO_FATAL_FAILURE(restartWith("RegionMagnifier=0\r\n"));  // every pixel round the band is looked at
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    repaint(*m_window, after);  // under the selector: must not show
    const RECT area{kWindowX, kWindowY, kWindowX + 400, kWindowY + 300};
    // Before the press: all of it dimmed.
    ASSERT_TRUE(xdotool("mousemove " + xPoint(100, 100)));
    pumpMessages(300);
    const BandPixels idle = bandPixels(area, RECT{0, 0, 0, 0}, before, POINT{kWindowX, kWindowY});
    EXPECT_EQ(idle.wrongOutside, 0);
    // Out to (300, 250) and back to (200, 180): the part given up is dimmed again.
    ASSERT_TRUE(xdotool("mousemove " + xPoint(100, 100) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                        xPoint(250, 200) + " sleep 0.1 mousemove " + xPoint(300, 250) + " sleep 0.1 mousemove " +
                        xPoint(200, 180)));
    ASSERT_TRUE(waitFor([] {
        POINT p;
        return GetCursorPos(&p) && p.x == 200 && p.y == 180;
    }));
    pumpMessages(300);
    const BandPixels band = bandPixels(area, RECT{100, 100, 200, 180}, before, POINT{kWindowX, kWindowY});
    EXPECT_EQ(band.wrongOutline, 0);
    EXPECT_EQ(band.wrongInside, 0);
    EXPECT_EQ(band.wrongOutside, 0);
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
}

// A hand drags on and on, out, back across the corner it started from and off to another side,
// with the magnifier beside the pointer: what each move left on the screen is what the selector
// shows when it paints itself whole. The shade even, nothing of an earlier band or magnifier
// left, nothing of the new one missing.
TEST_F(Region, AContinuousDragShowsWhatAWholeRepaintShows) {
    HWND selector = openRegionSelector(*m_kelvora);
    ASSERT_TRUE(selector);
    const POINT start{250, 200}, out{430, 330}, across{110, 95}, side{410, 120};
    ASSERT_TRUE(xdotool("mousemove " + xPoint(start.x, start.y) + " sleep 0.1 mousedown 1 sleep 0.05" +
                        glide(start, out) + glide(out, across) + glide(across, side)));
    ASSERT_TRUE(waitFor(
        [&] {
            POINT p;
            return GetCursorPos(&p) && p.x == side.x && p.y == side.y;
        },
        10000));
    const RECT area{0, 0, 640, 480};
    const std::vector<DWORD> afterTheMoves = settledPixels(area);
    RedrawWindow(selector, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pumpMessages(300);
    const std::vector<DWORD> whole = settledPixels(area);
    ASSERT_EQ(afterTheMoves.size(), whole.size());
    int differ = 0;
    for (size_t i = 0; i < whole.size(); ++i) differ += afterTheMoves[i] != whole[i];
    EXPECT_EQ(differ, 0);
    // And it is the band from the press to the pointer: its outline runs just above its top edge,
    // left of the magnifier, from one pixel before the selection to one pixel after it.
    const std::vector<DWORD> top = screenPixels(RECT{start.x - 1, side.y - 1, side.x + 1, side.y});
    EXPECT_EQ(std::count(top.begin(), top.end(), DWORD(0xFFFFFF)), side.x - start.x + 2);
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
}

TEST_F(Region, DragCapturesTheLiveAreaHalfASecondAfterTheRelease) {
    const struct { POINT from, to; } drags[] = {{{100, 100}, {300, 250}}, {{300, 250}, {100, 100}}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.from.x);
        repaint(*m_window, before);
        ASSERT_TRUE(openRegionSelector(*m_kelvora));
        // Painted after the start, under the selector: what the capture must hold.
        repaint(*m_window, after);
        const DWORD since = m_clip.sequence();
        ASSERT_TRUE(dragRegion(*m_kelvora, d.from, d.to));
        const DWORD released = GetTickCount();
        ASSERT_TRUE(waitFor([&] { return m_clip.sequence() != since; }));
        const DWORD delay = GetTickCount() - released;
        std::printf("release to clipboard: %lu ms\n", delay);
        EXPECT_GE(delay, 450u);
        EXPECT_LE(delay, 1500u);
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dib.size(), 40u + 200u * 150u * 4u);
        EXPECT_EQ(dibWidth(dib), 200);
        EXPECT_EQ(dibHeight(dib), 150);
        EXPECT_EQ(mismatches(dib, after, 100 - kWindowX, 100 - kWindowY), 0);
    }
}

TEST_F(Region, ClickAndLineCloseTheSelectorAndDeliverNothing) {
    for (const auto& c : kEmptyPasses) {
        SCOPED_TRACE(c.what);
        const DWORD since = m_clip.sequence();
        ASSERT_TRUE(pass(c.from, c.to));
        EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
        EXPECT_TRUE(nothingDelivered(since));
    }
}

TEST_F(Region, EscapeEndsThePassOnlyWhenReleased) {
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    ASSERT_TRUE(
        xdotool("mousemove " + xPoint(100, 100) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + xPoint(200, 180)));
    ASSERT_TRUE(waitFor([] {
        POINT p;
        return GetCursorPos(&p) && p.x == 200 && p.y == 180;
    }));
    pumpMessages(200);
    const DWORD since = m_clip.sequence();
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_ESCAPE;
    key.ki.wScan = static_cast<WORD>(MapVirtualKeyA(VK_ESCAPE, 0));
    SendInput(1, &key, sizeof key);  // held
    EXPECT_FALSE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }, 700));
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &key, sizeof key);
    EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_TRUE(nothingDelivered(since));
}

TEST_F(Region, RightButtonAndOtherKeysDoNothing) {
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    const DWORD since = m_clip.sequence();
    ASSERT_TRUE(xdotool("mousemove " + xPoint(300, 250) + " click 3"));
    pressKeys({'A'});
    pressKeys({VK_SPACE});
    EXPECT_FALSE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }, 700));
    // The same during a drag: the band goes on and the release selects it.
    ASSERT_TRUE(xdotool("mousemove " + xPoint(100, 100) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                        xPoint(300, 250) + " sleep 0.1 click 3"));
    ASSERT_TRUE(waitFor([] {
        POINT p;
        return GetCursorPos(&p) && p.x == 300 && p.y == 250;
    }));
    pumpMessages(300);
    pressKeys({VK_TAB});
    EXPECT_TRUE(regionSelector(*m_kelvora));
    EXPECT_EQ(m_clip.sequence(), since);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
    EXPECT_EQ(dibWidth(m_clip.dib()), 200);
}

// A second Ctrl+Print within half a second of a release: the first pass's capture is taken from the
// live screen before the second pass freezes it, and each pass delivers its own rectangle.
TEST_F(Region, APassStartedWithinHalfASecondFirstDeliversThePendingCapture) {
    const DWORD since = m_clip.sequence();
    ASSERT_TRUE(pass({100, 100}, {300, 250}));
    const DWORD firstReleased = GetTickCount();
    // Painted after the release, before the capture: what the live screen shows when it is taken.
    repaint(*m_window, after);
    ASSERT_TRUE(m_window->waitShown(399, 299));
    ASSERT_EQ(m_clip.sequence(), since) << "the first capture came before the second pass could start";
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    std::printf("second selector shown %lu ms after the first release\n", GetTickCount() - firstReleased);
    // The second band is up inside the first rectangle until well past the first release's half
    // second: a capture taken on that tick would show it.
    ASSERT_TRUE(holdDrag({120, 130}, {170, 160}));
    waitFor([&] { return GetTickCount() - firstReleased >= 900; }, 2000);
    EXPECT_EQ(m_clip.settledDelta(since, 2000), m_oneCopy);
    const std::vector<unsigned char> first = m_clip.dib();
    ASSERT_EQ(first.size(), 40u + 200u * 150u * 4u);
    EXPECT_EQ(mismatches(first, after, 100 - kWindowX, 100 - kWindowY), 0);
    const DWORD between = m_clip.sequence();
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    EXPECT_EQ(m_clip.settledDelta(between), m_oneCopy);
    const std::vector<unsigned char> second = m_clip.dib();
    EXPECT_EQ(dibWidth(second), 50);
    EXPECT_EQ(dibHeight(second), 30);
    EXPECT_EQ(mismatches(second, after, 120 - kWindowX, 130 - kWindowY), 0);
}

TEST_F(Region, StartingAgainKeepsTheOpenPass) {
    HWND first = openRegionSelector(*m_kelvora);
    ASSERT_TRUE(first);
    ASSERT_TRUE(
        xdotool("mousemove " + xPoint(100, 100) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " + xPoint(200, 200)));
    ASSERT_TRUE(waitFor([] {
        POINT p;
        return GetCursorPos(&p) && p.x == 200 && p.y == 200;
    }));
    pumpMessages(200);
    pressKeys({VK_CONTROL, VK_SNAPSHOT});
    pumpMessages(500);
    EXPECT_EQ(regionSelectorCount(*m_kelvora), 1);
    EXPECT_EQ(regionSelector(*m_kelvora), first);
    const DWORD since = m_clip.sequence();
    ASSERT_TRUE(xdotool("mousemove " + xPoint(300, 250) + " sleep 0.1 mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    EXPECT_EQ(dibWidth(dib), 200);
    EXPECT_EQ(dibHeight(dib), 150);
}

TEST_F(Region, AReleaseWithoutItsPressEndsNothing) {
    // The button goes down before the pass begins and comes up over the selector.
    ASSERT_TRUE(xdotool("mousemove " + xPoint(600, 500) + " sleep 0.1 mousedown 1"));
    ASSERT_TRUE(waitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }));
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    const DWORD since = m_clip.sequence();
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_FALSE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }, 700));
    EXPECT_EQ(m_clip.sequence(), since);
    ASSERT_TRUE(dragRegion(*m_kelvora, {100, 100}, {300, 250}));
    EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
    EXPECT_EQ(dibWidth(m_clip.dib()), 200);
}

// The pointer moved there with X and come to rest.
bool pointTo(POINT at) {
    if (!xdotool("mousemove " + xPoint(at.x, at.y)) || !waitFor([&] {
            POINT p;
            return GetCursorPos(&p) && p.x == at.x && p.y == at.y;
        }))
        return false;
    pumpMessages(200);
    return true;
}

// A key tapped as a hand taps it, with Shift held round it when asked.
void tap(WORD vk, bool shift = false) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    const auto send = [&](WORD key, DWORD flags) {
        in.ki.wVk = key;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
        in.ki.dwFlags = flags;
        SendInput(1, &in, sizeof in);
    };
    if (shift) send(VK_SHIFT, 0);
    send(vk, 0);
    Sleep(20);
    send(vk, KEYEVENTF_KEYUP);
    if (shift) send(VK_SHIFT, KEYEVENTF_KEYUP);
    Sleep(20);
}

TEST_F(Region, TheMagnifierShowsTheFrozenPixelsEnlargedAndGoesToTheOtherSideAtTheEdges) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(pointTo({200, 150}));
    const std::vector<DWORD> frozen = virtualScreenPixels();
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    repaint(*m_window, after);  // under the selector: the magnifier shows the frozen picture
    pumpMessages(300);
    const struct {
        const char* what;
        POINT pointer;
        POINT (*square)(POINT);
        bool box;  // the text box below the square: looked at
    } places[] = {
        {"from the start, beside the pointer", {200, 150}, magnifierBelowRight, true},
        {"moved over the window's corner", {kWindowX + 3, kWindowY + 2}, magnifierBelowRight, true},
        {"at the right edge", {w - 10, 300}, magnifierBelowLeft, true},
        {"at the bottom edge", {300, h - 10}, magnifierAboveRight, false},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.what);
        if (p.pointer.x != 200) {
            ASSERT_TRUE(pointTo(p.pointer));
        }
        const POINT square = p.square(p.pointer);
        EXPECT_TRUE(waitFor([&] { return magnifierMismatches(frozen, p.pointer, square) == 0; }, 2000))
            << magnifierMismatches(frozen, p.pointer, square);
        if (p.box) {
            EXPECT_TRUE(magnifierTextBoxShown(square));
        }
    }
    // The same while dragging, and over the band: the corner being aimed at stays in sight.
    ASSERT_TRUE(holdDrag({400, 300}, {250, 200}));
    pumpMessages(200);
    EXPECT_TRUE(waitFor(
        [&] {
            return magnifierMismatches(frozen, {250, 200}, magnifierBelowLeft({250, 200})) == 0;
        },
        2000));
    const DWORD since = m_clip.sequence();
    pressKeys({VK_ESCAPE});
    ASSERT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    // Gone with the pass: the live window shows there again.
    EXPECT_TRUE(waitFor([&] { return !magnifierTextBoxShown(magnifierBelowRight({kWindowX + 3, kWindowY + 2})); }));
    EXPECT_TRUE(m_window->waitShown(40, 150));
    EXPECT_TRUE(nothingDelivered(since));
}

TEST_F(Region, ZHidesAndShowsTheMagnifierAndTheChoiceSurvivesARestart) {
    const POINT pointer{200, 150};
    ASSERT_TRUE(pointTo(pointer));
    const std::vector<DWORD> frozen = virtualScreenPixels();
    const POINT square = magnifierBelowRight(pointer);
    const auto shown = [&] {
        return magnifierMismatches(frozen, pointer, square) == 0 && magnifierTextBoxShown(square);
    };
    // Nothing over the dimmed frozen picture there (one monitor: the virtual screen begins at 0, 0).
    const auto hidden = [&] {
        const RECT r{square.x, square.y, square.x + 130, square.y + 170};
        const std::vector<DWORD> now = screenPixels(r);
        const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), w = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (now[size_t(y - r.top) * w + (x - r.left)] != dimmed(frozen[size_t(y) * vw + x])) return false;
        return true;
    };
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    EXPECT_TRUE(waitFor(shown));
    tap('Z');
    EXPECT_TRUE(waitFor([&] { return !shown() && hidden(); }));
    pressKeys({VK_ESCAPE});
    ASSERT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_EQ(m_kelvora->close(), 0);
    EXPECT_EQ(configValue("RegionMagnifier"), "0");

    ASSERT_NO_FATAL_FAILURE(startKelvora());
    ASSERT_TRUE(pointTo(pointer));
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    pumpMessages(300);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(hidden());
    tap('Z');
    EXPECT_TRUE(waitFor(shown));
    pressKeys({VK_ESCAPE});
    ASSERT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_EQ(m_kelvora->close(), 0);
    // Back to the default: the file has no line for it, as before Z was ever pressed.
    EXPECT_EQ(configValue("RegionMagnifier"), "<none>");
}

// The magnifier lies over the selection where the screen leaves it no other room; the capture,
// taken from the live screen once the selector has gone, never holds it.
TEST_F(Region, ACaptureNeverHoldsTheMagnifier) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // Off the taskbar, whose buttons change as the selector comes and goes.
    const POINT from{kWindowX + 20, kWindowY + 20}, to{w - 5, h - 30};
    ASSERT_TRUE(pointTo(from));
    const std::vector<DWORD> frozen = virtualScreenPixels();
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    ASSERT_TRUE(holdDrag(from, to));
    pumpMessages(200);
    // Above and left of the pointer, over the selection: the only room in the screen's corner.
    const LoupeMetrics m = loupeMetrics(96);
    const POINT square{to.x - m.gap + 1 - m.side, to.y - m.gap + 1 - m.side};
    ASSERT_TRUE(waitFor([&] { return magnifierMismatches(frozen, to, square) == 0; }, 2000));
    const DWORD since = m_clip.sequence();
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    const RECT area{from.x, from.y, to.x, to.y};
    EXPECT_EQ(mismatchesWithScreen(dib, area), 0);
    // The window's part: its own pattern.
    int bad = 0;
    for (int y = 0; y < 300 - 20; ++y)
        for (int x = 0; x < 400 - 20; ++x) bad += dibPixel(dib, x, y) != before(x + 20, y + 20);
    EXPECT_EQ(bad, 0);
}

// A capture key while a pass is open takes what the pass froze, not the pass: no band, magnifier
// or text of Kelvora's own; the pass goes on and ends as the user ends it.
TEST_F(Region, ACaptureKeyDuringAPassTakesTheFrozenScreenAndThePassGoesOn) {
    Hotkey own;
    own.m_ctrl = own.m_shift = true;
    own.m_keyCode = VK_F9;
    ASSERT_NO_FATAL_FAILURE(restartWith("CaptureWindowHotkey=" + own.toText() + "\r\n"));
    const struct {
        const char* what;
        std::initializer_list<WORD> keys;
    } presses[] = {
        {"Print", {VK_SNAPSHOT}},
        {"Alt+Print", {VK_MENU, VK_SNAPSHOT}},
        {"a window hotkey of one's own", {VK_CONTROL, VK_SHIFT, VK_F9}},
    };
    const RECT window{kWindowX, kWindowY, kWindowX + 400, kWindowY + 300};
    const POINT from{120, 110}, to{330, 260};
    for (const auto& press : presses) {
        for (const bool dragging : {false, true}) {
            SCOPED_TRACE(std::string(press.what) + (dragging ? ", a band being dragged" : ", the magnifier shown"));
            ASSERT_TRUE(openRegionSelector(*m_kelvora));
            if (dragging) ASSERT_TRUE(holdDrag(from, to));
            else ASSERT_TRUE(xdotool("mousemove " + xPoint(to.x, to.y)));
            pumpMessages(300);
            const DWORD since = m_clip.sequence();
            ASSERT_TRUE(pressHotkey(press.keys));
            ASSERT_EQ(m_clip.settledDelta(since), m_oneCopy);
            const std::vector<unsigned char> dib = m_clip.dib();
            ASSERT_EQ(dibWidth(dib), GetSystemMetrics(SM_CXVIRTUALSCREEN));
            ASSERT_EQ(dibHeight(dib), GetSystemMetrics(SM_CYVIRTUALSCREEN));
            int wrong = 0;
            for (int y = window.top; y < window.bottom; ++y)
                for (int x = window.left; x < window.right; ++x)
                    wrong += dibPixel(dib, x, y) != before(x - kWindowX, y - kWindowY);
            EXPECT_EQ(wrong, 0) << "Kelvora's own drawing in the capture";
            EXPECT_TRUE(regionSelector(*m_kelvora)) << "the pass ended with the key";
            const DWORD next = m_clip.sequence();
            if (dragging) {
                ASSERT_TRUE(xdotool("mouseup 1"));
                ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
                EXPECT_EQ(m_clip.settledDelta(next), m_oneCopy);
                EXPECT_EQ(dibWidth(m_clip.dib()), to.x - from.x);
            } else {
                pressKeys({VK_ESCAPE});
                ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
                EXPECT_TRUE(nothingDelivered(next));
            }
        }
    }
}

TEST_F(Region, TheKeyboardMovesThePointerAndTakesTheCorners) {
    const POINT start{150, 120};
    // Keys go to the window in front: the first one is typed once the selector is there, as a
    // person types once they see it (on a busy machine it comes forward a moment after it shows).
    const auto openForKeys = [&] {
        const HWND selector = openRegionSelector(*m_kelvora);
        return selector && waitFor([&] { return GetForegroundWindow() == selector; });
    };
    ASSERT_TRUE(pointTo(start));
    ASSERT_TRUE(openForKeys());
    const auto pointerAt = [](POINT at) {
        return waitFor(
            [&] {
                POINT p;
                return GetCursorPos(&p) && p.x == at.x && p.y == at.y;
            },
            5000);
    };
    for (int i = 0; i < 5; ++i) tap(VK_RIGHT);
    for (int i = 0; i < 3; ++i) tap(VK_DOWN);
    const POINT corner{start.x + 5, start.y + 3};
    EXPECT_TRUE(pointerAt(corner));

    const auto wide = [&] {
        for (int i = 0; i < 10; ++i) tap(VK_RIGHT, true);
        for (int i = 0; i < 5; ++i) tap(VK_DOWN, true);
    };
    const auto expectCapture = [&](DWORD since, POINT at) {
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dibWidth(dib), 100);
        ASSERT_EQ(dibHeight(dib), 50);
        EXPECT_EQ(mismatches(dib, before, at.x - kWindowX, at.y - kWindowY), 0);
    };
    {
        SCOPED_TRACE("a press, Shift+arrows, a release");
        const DWORD since = m_clip.sequence();
        ASSERT_TRUE(xdotool("mousedown 1"));
        ASSERT_TRUE(waitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }));
        pumpMessages(100);
        wide();
        ASSERT_TRUE(pointerAt({corner.x + 100, corner.y + 50}));
        pumpMessages(100);
        ASSERT_TRUE(xdotool("mouseup 1"));
        ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
        expectCapture(since, corner);
    }
    {
        SCOPED_TRACE("Enter, Shift+arrows, Enter");
        ASSERT_TRUE(pointTo(start));
        ASSERT_TRUE(openForKeys());
        const DWORD since = m_clip.sequence();
        tap(VK_RETURN);
        wide();
        ASSERT_TRUE(pointerAt({start.x + 100, start.y + 50}));
        tap(VK_RETURN);
        ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
        expectCapture(since, start);
    }
    {
        SCOPED_TRACE("Escape after Enter");
        ASSERT_TRUE(pointTo(start));
        ASSERT_TRUE(openForKeys());
        const DWORD since = m_clip.sequence();
        tap(VK_RETURN);
        wide();
        tap(VK_ESCAPE);
        ASSERT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
        EXPECT_TRUE(nothingDelivered(since));
    }
}

// Puts the display back when the test ends, however it ends.
struct DisplaySize {
    bool set(int w, int h) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = w;
        mode.dmPelsHeight = h;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
    }
    ~DisplaySize() { ChangeDisplaySettingsA(nullptr, 0); }
};

TEST_F(Region, APassAfterTheScreenSizeChangedCoversTheNewSize) {
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const struct { int w, h; } sizes[] = {{w, h}, {1024, 768}, {w, h}};
    DisplaySize display;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.w);
        ASSERT_TRUE(display.set(size.w, size.h));
        ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), size.w);
        pumpMessages(300);
        repaint(*m_window, before);
        HWND selector = openRegionSelector(*m_kelvora);
        ASSERT_TRUE(selector);
        RECT r{};
        GetWindowRect(selector, &r);
        EXPECT_EQ(r.right - r.left, size.w);
        EXPECT_EQ(r.bottom - r.top, size.h);
        repaint(*m_window, after);
        const DWORD since = m_clip.sequence();
        // Near the lower right corner of the smaller screen, then inside the test window.
        ASSERT_TRUE(dragRegion(*m_kelvora, {1000, 740}, {1020, 760}));
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        EXPECT_EQ(dibWidth(m_clip.dib()), 20);
        const DWORD next = m_clip.sequence();
        ASSERT_TRUE(pass({100, 100}, {300, 250}));
        EXPECT_EQ(m_clip.settledDelta(next), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dibWidth(dib), 200);
        EXPECT_EQ(mismatches(dib, after, 100 - kWindowX, 100 - kWindowY), 0);
    }
}

TEST_F(Region, FiftyPassesLeaveNoGuiObjectsBehind) {
    const DWORD since = m_clip.sequence();
    ASSERT_TRUE(pass({100, 100}, {300, 250}));
    ASSERT_EQ(m_clip.settledDelta(since), m_oneCopy);
    const GuiObjects afterOne = guiObjects(*m_kelvora);
    ASSERT_GT(afterOne.gdi, 0);
    ASSERT_GT(afterOne.user, 0);
    for (int i = 1; i < 50; ++i) {
        ASSERT_TRUE(openRegionSelector(*m_kelvora)) << i;
        ASSERT_TRUE(dragRegion(*m_kelvora, {100 + i, 100}, {300, 250 - i}, "0.05")) << i;
    }
    // The last pass's capture has run.
    pumpMessages(1200);
    const GuiObjects afterFifty = guiObjects(*m_kelvora);
    std::printf("GDI objects %ld (%zu bitmaps), USER objects %ld after one pass; %ld (%zu), %ld after fifty\n",
                afterOne.gdi, afterOne.bitmaps.size(), afterOne.user, afterFifty.gdi, afterFifty.bitmaps.size(),
                afterFifty.user);
    EXPECT_EQ(afterFifty.gdi, afterOne.gdi);
    EXPECT_EQ(afterFifty.user, afterOne.user);
    // The very same bitmaps: nothing of a pass is left behind.
    EXPECT_EQ(afterFifty.bitmaps, afterOne.bitmaps);
}

// The frozen picture and the paint's buffer, each as large as the screen, live only while a pass is
// open: the idle program holds neither.
TEST_F(Region, TheScreenSizedPicturesLiveOnlyDuringAPass) {
    // A first pass makes what the program keeps once it has shown a selector (its cursor among them).
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    pressKeys({VK_ESCAPE});
    ASSERT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    pumpMessages(300);
    const GuiObjects atStart = guiObjects(*m_kelvora);
    ASSERT_GT(atStart.gdi, 0);
    if (atStart.bitmaps.empty()) GTEST_SKIP() << "the system gives no bitmaps to count";
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    ASSERT_TRUE(holdDrag({100, 100}, {300, 250}));
    pumpMessages(300);
    const GuiObjects during = guiObjects(*m_kelvora);
    pressKeys({VK_ESCAPE});
    ASSERT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    pumpMessages(300);
    const GuiObjects after = guiObjects(*m_kelvora);
    std::printf("bitmaps: %zu idle after a pass, %zu during the next, %zu after it\n", atStart.bitmaps.size(),
                during.bitmaps.size(), after.bitmaps.size());
    EXPECT_EQ(during.bitmaps.size(), atStart.bitmaps.size() + 2);
    EXPECT_EQ(after.bitmaps, atStart.bitmaps);
}

// The selector class in this process, owned by a window of the test's own that records what
// selection() holds at each message of its own number that it gave the selector: the program's
// handler would start its timed capture there, which for an empty rectangle delivers nothing and
// so cannot be seen from outside.
class RegionOwner : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner = createOwnerWindow(kOwnerClass, "Region owner", ownerProc, this);
        ASSERT_TRUE(m_owner);
        m_selector.useMagnifierChoice(m_magnifier);
    }
    void TearDown() override {
        DestroyWindow(m_owner);
        UnregisterClassA(kOwnerClass, GetModuleHandleA(nullptr));
    }
    static LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kSelected) return DefWindowProcA(window, message, wParam, lParam);
        auto* self = reinterpret_cast<RegionOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        self->m_notified.push_back(corners(self->m_selector.selection()));
        return 0;
    }
    using Corners = std::array<LONG, 4>;
    static Corners corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    // The rectangle a drag from one point to the other selects.
    static Corners spanned(POINT a, POINT b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    bool open() { return m_selector.start(m_owner, kSelected) && shownRegionSelector(GetCurrentProcessId()); }
    bool drag(POINT from, POINT to) { return dragRegion(GetCurrentProcessId(), from, to); }

    static constexpr const char* kOwnerClass = "KelvoraTestRegionOwner";
    // Not the program's own number: the selector sends whatever its owner asked for.
    static constexpr UINT kSelected = WM_APP + 7;
    RegionSelector m_selector;
    HWND m_owner = nullptr;
    // Off: the band's surroundings are looked at pixel for pixel.
    bool m_magnifier = false;
    std::vector<Corners> m_notified;
};

TEST_F(RegionOwner, ClickAndLineNotifyTheOwnerOnceWithTheirEmptyRectangle) {
    for (const auto& c : kEmptyPasses) {
        SCOPED_TRACE(c.what);
        m_notified.clear();
        ASSERT_TRUE(open());
        ASSERT_TRUE(drag(c.from, c.to));
        ASSERT_EQ(m_notified.size(), 1u);
        // Stored before the notification is sent.
        EXPECT_EQ(m_notified[0], spanned(c.from, c.to));
        EXPECT_EQ(corners(m_selector.selection()), spanned(c.from, c.to));
    }
}

// xdotool's words for a hand moving from a to b: steps of at most `step` pixels, 12 ms apart,
// the first one at once.
std::string motion(POINT a, POINT b, int step) {
    const LONG n = std::max(1L, (std::max(std::labs(b.x - a.x), std::labs(b.y - a.y)) + step - 1) / step);
    std::string words;
    for (LONG i = 1; i <= n; ++i)
        words += "mousemove " + xPoint(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n) + " sleep 0.012 ";
    return words;
}

// The pointer has come to rest there: a way out and back may pass the end point on its way.
bool pointerRestsAt(POINT at) {
    DWORD since = 0;
    return waitFor([&] {
        POINT p;
        if (!GetCursorPos(&p) || p.x != at.x || p.y != at.y) return (since = 0) != 0;
        if (!since) since = GetTickCount();
        return GetTickCount() - since >= 150;
    });
}

// The corners are where the press and the release were, also where the hand does not stop there;
// this process handles its messages only between its waits, as a busy program does.
TEST_F(RegionOwner, TheCornersAreWhereThePressAndTheReleaseWere) {
    TestWindow under(kWindowX, kWindowY, 500, 420, before, nullptr, "Under the region", 0);
    ASSERT_TRUE(under.waitShown(499, 419));
    const struct Row {
        const char* what;
        POINT press;
        std::vector<POINT> held;  // the hand's way with the button down, from the press on
        bool pauseBeforeRelease;  // still for a moment at the end, the band looked at
        POINT goesOn;             // where the hand goes at once after the release
    } rows[] = {
        {"press and go", {100, 100}, {{300, 250}}, true, {300, 250}},
        {"release and go", {120, 110}, {{320, 260}}, false, {500, 450}},
        {"2-pixel steps out and back", {150, 120}, {{210, 160}, {180, 140}}, true, {180, 140}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_notified.clear();
        ASSERT_TRUE(open());
        const int step = row.held.size() > 1 ? 2 : 10;
        std::string held = "mousemove " + xPoint(row.press.x, row.press.y) + " sleep 0.1 mousedown 1 ";
        POINT at = row.press;
        for (const POINT next : row.held) {
            held += motion(at, next, step);
            at = next;
        }
        const std::string release = "mouseup 1 " + motion(at, row.goesOn, 10);
        if (row.pauseBeforeRelease) {
            ASSERT_TRUE(xdotool(held));
            ASSERT_TRUE(pointerRestsAt(at));
            pumpMessages(200);
            const RECT band{std::min(row.press.x, at.x), std::min(row.press.y, at.y), std::max(row.press.x, at.x),
                            std::max(row.press.y, at.y)};
            const BandPixels shown = bandPixels(RECT{kWindowX, kWindowY, kWindowX + 500, kWindowY + 420}, band, before,
                                                POINT{kWindowX, kWindowY});
            EXPECT_EQ(shown.wrongOutline, 0);
            EXPECT_EQ(shown.wrongInside, 0);
            EXPECT_EQ(shown.wrongOutside, 0);
            ASSERT_TRUE(xdotool(release));
        } else {
            ASSERT_TRUE(xdotool(held + release));
        }
        ASSERT_TRUE(waitFor([] { return regionSelector(GetCurrentProcessId()) == nullptr; }));
        ASSERT_TRUE(waitFor([&] {
            POINT p;
            return GetCursorPos(&p) && p.x == row.goesOn.x && p.y == row.goesOn.y;
        }));
        ASSERT_EQ(m_notified.size(), 1u);
        EXPECT_EQ(m_notified[0], spanned(row.press, at));
    }
}

TEST_F(RegionOwner, EscapeDuringADragNotifiesNothingAndKeepsThePreviousSelection) {
    const POINT from{100, 100}, to{300, 250};
    ASSERT_TRUE(open());
    ASSERT_TRUE(drag(from, to));
    ASSERT_EQ(m_notified.size(), 1u);
    ASSERT_EQ(corners(m_selector.selection()), spanned(from, to));

    ASSERT_TRUE(open());
    ASSERT_TRUE(holdDrag({120, 130}, {170, 160}));
    // The band is out: its outline's corner just outside the press.
    EXPECT_TRUE(waitFor([] { return screenPixels(RECT{119, 129, 120, 130})[0] == 0xFFFFFF; }));
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([] { return regionSelector(GetCurrentProcessId()) == nullptr; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0; }));
    EXPECT_EQ(m_notified.size(), 1u);
    EXPECT_EQ(corners(m_selector.selection()), spanned(from, to));
}

}  // namespace
