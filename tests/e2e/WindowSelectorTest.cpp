// The window selector of the real program: its button dragged with real X mouse input (xdotool)
// onto test windows of known pixels, the captures read back from the clipboard, the screen
// compared before and after, and the button's place and visibility across restarts.
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "E2eFixture.h"
#include "RegionSelector.h"
#include "resources/SelectorArt.h"
#include "tests/support/TestWindow.h"

namespace {

constexpr UINT kCaptureSelectedWindow = WM_USER + 16;
const char* const kButtonClass = "WndSelectorClass";
const char* const kButtonTitle = "Fenster-W\xE4hler";

std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

RECT windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The capture on the clipboard against the screen's pixels inside the window's rectangle now.
void expectCaptureOf(const std::vector<unsigned char>& dib, HWND window) {
    const RECT r = windowRect(window);
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_EQ(dib.size(), 40u + size_t(w) * h * 4);
    LONG width = 0, height = 0;
    std::memcpy(&width, dib.data() + 4, 4);
    std::memcpy(&height, dib.data() + 8, 4);
    ASSERT_EQ(width, w);
    ASSERT_EQ(height, h);  // bottom-up
    const std::vector<DWORD> screen = screenPixels(r);
    int wrong = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            const unsigned char* p = dib.data() + 40 + (size_t(h - 1 - y) * w + x) * 4;
            wrong += (std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0]) != screen[size_t(y) * w + x];
        }
    EXPECT_EQ(wrong, 0);
}

// A pattern with no two neighbours alike, so a shifted or inverted pixel cannot pass for the original.
COLORREF woven(int x, int y) { return RGB(40 + x * 7 % 160, 60 + y * 5 % 150, 90 + (x + y) * 3 % 120); }

struct Pair {
    HWND a, b, found;
};

BOOL CALLBACK findPair(HWND window, LPARAM pair) {
    auto& p = *reinterpret_cast<Pair*>(pair);
    if (!p.found && (window == p.a || window == p.b)) p.found = window;
    return TRUE;
}

// Which of the two descendants the system enumerates first.
HWND firstEnumerated(HWND parent, HWND a, HWND b) {
    Pair pair{a, b, nullptr};
    EnumChildWindows(parent, findPair, reinterpret_cast<LPARAM>(&pair));
    return pair.found;
}

class Selector : public E2e {
protected:
    void TearDown() override {
        m_kelvora.reset();
        E2e::TearDown();
    }
    void start() {
        m_kelvora = std::make_unique<KelvoraProcess>(m_scratch);
        ASSERT_TRUE(m_kelvora->waitReady());
        ASSERT_TRUE(waitFor([&] { return button() != nullptr; }));
    }
    // The button, shown or not.
    HWND button() const {
        HWND window = FindWindowA(kButtonClass, kButtonTitle);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid == GetProcessId(m_kelvora->handle()) ? window : nullptr;
    }
    bool buttonShown() const { return IsWindowVisible(button()) != FALSE; }
    // Where the drag cursor's hot spot goes when a drag starts. Pressing there keeps the pointer
    // still: under Wine a warp while the button is held loses the rest of that press's input.
    POINT reticleCentre() const {
        const RECT r = windowRect(button());
        return POINT{r.left + 15, r.top + 15};
    }

    // The button as the screen shows it: the idle face carries the reticle, the drag face does not.
    bool showsFace(bool idle) const {
        const RECT r = windowRect(button());
        const COLORREF c = screenPixel(r.left + 5, r.top + 15);  // on the reticle's cross
        const selector_art::Rgb face = selector_art::faceColour(5, 15);
        return idle ? c == RGB(0, 0, 0) : c == RGB(face.r, face.g, face.b);
    }

    // Presses on the button, moves through the points and, when asked, releases on the last one.
    // Returns once the drag has started and, with the release, once it has ended.
    bool drag(std::initializer_list<POINT> path, bool release = true) {
        std::string moves = "mousemove " + at(reticleCentre()) + " mousedown 1 sleep 0.3";
        for (POINT p : path) moves += " mousemove " + at(p) + " sleep 0.3";
        if (release) moves += " mouseup 1";
        if (!xdotool(moves) || !waitFor([&] { return showsFace(false); })) return false;
        const POINT last = *(path.end() - 1);
        if (!release) return waitFor([&] {
            POINT cursor{};
            GetCursorPos(&cursor);
            return cursor.x == last.x && cursor.y == last.y;
        });
        return waitFor([&] { return showsFace(true); });
    }

    std::unique_ptr<KelvoraProcess> m_kelvora;
};

TEST_F(Selector, DropCapturesTheSmallestVisibleWindowUnderTheCursor) {
    TestWindow dialog(300, 200, 400, 300, woven, nullptr, "Dialog", 0);
    HWND control = dialog.addChild(dialog.hwnd(), 20, 20, 100, 60, RGB(200, 40, 40));
    HWND hidden = dialog.addChild(control, 30, 15, 30, 30, RGB(250, 250, 0), false);
    HWND group = dialog.addChild(dialog.hwnd(), 150, 20, 180, 140, RGB(40, 160, 40));
    HWND inner = dialog.addChild(group, 10, 10, 120, 90, RGB(40, 40, 200));
    HWND innermost = dialog.addChild(inner, 20, 20, 40, 30, RGB(230, 130, 0));
    HWND reachingOut = dialog.addChild(group, 150, 90, 60, 40, RGB(130, 0, 130));
    HWND first = dialog.addChild(dialog.hwnd(), 20, 150, 80, 50, RGB(0, 150, 150));
    HWND second = dialog.addChild(dialog.hwnd(), 40, 170, 80, 50, RGB(150, 150, 0));
    TestWindow plain(760, 200, 200, 150, woven, nullptr, "Plain", 0);
    ASSERT_TRUE(plain.waitShown(100, 75));
    ASSERT_TRUE(hidden && innermost && reachingOut && !IsWindowVisible(hidden));
    // Of two equal areas the one the system enumerates first.
    const HWND firstOfPair = firstEnumerated(dialog.hwnd(), first, second);
    start();

    struct Case {
        const char* what;
        POINT point;
        HWND expected;
    };
    const Case cases[] = {
        {"a control", {300 + 25, 200 + 70}, control},
        {"nested two deep: the innermost", {300 + 150 + 10 + 20 + 5, 200 + 20 + 10 + 20 + 5}, innermost},
        {"a hidden control is skipped", {300 + 20 + 40, 200 + 20 + 25}, control},
        {"outside its parent's client area", {300 + 150 + 195, 200 + 20 + 110}, reachingOut},
        {"equal areas: the first enumerated", {300 + 70, 200 + 190}, firstOfPair},
        {"a top-level window without children", {860, 275}, plain.hwnd()},
    };
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD before = clip.sequence();
        ASSERT_TRUE(drag({POINT{200, 600}, c.point}));
        EXPECT_EQ(clip.settledDelta(before), oneCopy);
        expectCaptureOf(clip.dib(), c.expected);
    }
}

TEST_F(Selector, DropWhereOnlyTheDesktopIsPicksNothing) {
    start();
    ClipboardWatch clip;
    const DWORD before = clip.sequence();
    ASSERT_TRUE(drag({POINT{400, 500}, POINT{600, 700}}));
    EXPECT_EQ(clip.settledDelta(before, 1500), 0u);
}

TEST_F(Selector, CtrlPressMovesTheButtonAndLogoffAndExitKeepItsPlaceAndVisibility) {
    start();
    const RECT was = windowRect(button());
    ClipboardWatch clip;
    const DWORD before = clip.sequence();
    const POINT from = reticleCentre();
    const POINT to{from.x + 200, from.y + 160};
    ASSERT_TRUE(xdotool("mousemove " + at(from) + " keydown ctrl sleep 0.2 mousedown 1 sleep 0.3 mousemove " +
                        at(POINT{from.x + 100, from.y + 80}) + " sleep 0.3 mousemove " + at(to) +
                        " sleep 0.3 mouseup 1 sleep 0.2 keyup ctrl"));
    EXPECT_TRUE(waitFor([&] { return windowRect(button()).left == was.left + 200; }));
    const RECT moved = windowRect(button());
    EXPECT_EQ(moved.top, was.top + 160);
    EXPECT_EQ(moved.right - moved.left, 32);
    // A move, not a drag: the reticle stayed on the button and nothing was captured.
    EXPECT_TRUE(showsFace(true));
    EXPECT_EQ(clip.settledDelta(before, 1000), 0u);

    const std::string x = "WindowSelectorXPos=" + std::to_string(moved.left) + "\r\n";
    const std::string y = "WindowSelectorYPos=" + std::to_string(moved.top) + "\r\n";
    EXPECT_EQ(SendMessageA(m_kelvora->handler(), WM_QUERYENDSESSION, 0, 0), 1);
    std::string saved = readFile(userConfigFile());
    EXPECT_NE(saved.find(x), std::string::npos) << saved;
    EXPECT_NE(saved.find(y), std::string::npos) << saved;
    EXPECT_NE(saved.find("WindowSelectorVisible=1\r\n"), std::string::npos) << saved;

    PostMessageA(m_kelvora->handler(), WM_COMMAND, 40016, 0);  // "Fensterauswahl anzeigen"
    ASSERT_TRUE(waitFor([&] { return !buttonShown(); }));
    EXPECT_EQ(m_kelvora->close(), 0);
    saved = readFile(userConfigFile());
    EXPECT_NE(saved.find(x), std::string::npos) << saved;
    EXPECT_NE(saved.find("WindowSelectorVisible=0\r\n"), std::string::npos) << saved;

    // The next start: hidden where it was left, and shown there on request.
    start();
    EXPECT_FALSE(buttonShown());
    PostMessageA(m_kelvora->handler(), WM_COMMAND, 40016, 0);
    ASSERT_TRUE(waitFor([&] { return buttonShown(); }));
    EXPECT_EQ(windowRect(button()).left, moved.left);
    EXPECT_EQ(windowRect(button()).top, moved.top);
}

TEST_F(Selector, StoredPlaceOnNoMonitorStartsTheButtonInsideThePrimaryWorkArea) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        POINT stored, expected;
    };
    const Case cases[] = {
        {{5000, 300}, {work.right - 32, 300}},
        {{-4000, -3000}, {work.left, work.top}},
        {{600, 400}, {600, 400}},  // on the monitor: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(at(c.stored));
        writeUserConfig("WindowSelectorXPos=" + std::to_string(c.stored.x) + "\r\nWindowSelectorYPos=" +
                        std::to_string(c.stored.y) + "\r\n");
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_TRUE(buttonShown());
        const RECT r = windowRect(button());
        EXPECT_EQ(r.left, c.expected.x);
        EXPECT_EQ(r.top, c.expected.y);
        EXPECT_EQ(m_kelvora->close(), 0);
        m_kelvora.reset();
    }
}

}  // namespace
