// The window selector of the real program: its button dragged with real X mouse input (xdotool)
// onto test windows of known pixels, the captures read back from the clipboard, the screen
// compared before and after, and the button's place and visibility across restarts.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "WindowSelectorDriver.h"
#include "app/Messages.h"
#include "resources/SelectorArt.h"
#include "settings/Hotkey.h"
#include "tests/support/TestWindow.h"

namespace {

std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

POINT centreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT grown(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

int differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// A pattern with no two neighbours alike, so a shifted or inverted pixel cannot pass for the original.
COLORREF woven(int x, int y) { return RGB(40 + x * 7 % 160, 60 + y * 5 % 150, 90 + (x + y) * 3 % 120); }
COLORREF teal(int, int) { return RGB(0, 128, 128); }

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

// The program's frame window, shown or not; null when there is none.
HWND frameWindow(const KelvoraProcess& kelvora) {
    HWND window = FindWindowA(WINDOW_SELECTOR_FRAME_CLASS, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return window && pid == GetProcessId(kelvora.handle()) ? window : nullptr;
}

// What the window holds itself, read through its own device context: another window over it is
// not in there, a drawing into it is.
std::vector<DWORD> ownPixels(HWND window) {
    const RECT r = windowRect(window);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<DWORD> pixels(size_t(w) * h, 0);
    HDC dc = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    GdiFlush();
    if (bits) std::memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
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
    HWND button() const { return selectorButton(*m_kelvora); }
    bool buttonShown() const { return IsWindowVisible(button()) != FALSE; }
    POINT reticleCentre() const { return reticleSpot(*m_kelvora); }
    bool showsFace(bool idle) const { return ::showsFace(*m_kelvora, idle); }
    bool drag(std::initializer_list<POINT> path, bool release = true) { return dragReticle(*m_kelvora, path, release); }
    // Ends a drag held by drag(..., false) with a release on the point.
    bool releaseAt(POINT p) {
        return xdotool("mousemove " + xPoint(p.x, p.y) + " sleep 0.3 mouseup 1") &&
               waitFor([&] { return showsFace(true); });
    }

    // Another program takes the mouse, as a window that pops up would.
    void takeMouseAway() {
        HWND thief = CreateWindowExA(0, "STATIC", "thief", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        const DWORD kelvoraThread = GetWindowThreadProcessId(button(), nullptr);
        ASSERT_TRUE(AttachThreadInput(GetCurrentThreadId(), kelvoraThread, TRUE));
        SetCapture(thief);
        ReleaseCapture();
        AttachThreadInput(GetCurrentThreadId(), kelvoraThread, FALSE);
        DestroyWindow(thief);
    }

    std::unique_ptr<KelvoraProcess> m_kelvora;
};

// The cursor that the window's thread shows now. The button never takes the foreground, so the
// system-wide answer (GetCursorInfo, under Wine the foreground's) is not the button's: the test
// shares the button thread's input for a moment and asks there.
HCURSOR shownCursor(HWND window) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || !AttachThreadInput(GetCurrentThreadId(), thread, TRUE)) return nullptr;
    const HCURSOR cursor = GetCursor();
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    return cursor;
}

TEST_F(Selector, ButtonIsALayeredTopmostToolPopupWithoutOwnerDrawn80PercentOpaque) {
    start();
    ASSERT_TRUE(buttonShown());
    EXPECT_EQ(DWORD(GetWindowLongA(button(), GWL_EXSTYLE)),
              DWORD(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE));
    // A touch or a pen activates a window through WM_POINTERACTIVATE (Windows 8 and later).
    constexpr UINT kPointerActivate = 0x024B;
    constexpr LRESULT kPaNoActivate = 3;
    EXPECT_EQ(SendMessageA(button(), kPointerActivate, 0, 0), kPaNoActivate);
    EXPECT_EQ(DWORD(GetWindowLongA(button(), GWL_STYLE)) & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_THICKFRAME),
              DWORD(WS_POPUP));
    EXPECT_EQ(GetWindow(button(), GW_OWNER), nullptr);
    EXPECT_EQ(GetClassLongA(button(), GCL_STYLE), 0u);  // no double-click messages
    // 32 x 32 at 96 DPI, and on the screen the idle face pixel for pixel as resource 109 holds it.
    const RECT r = windowRect(button());
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    EXPECT_TRUE(waitFor([&] { return faceMismatches(*m_kelvora, true) == 0; }));
    COLORREF key = 1;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(button(), &key, &alpha, &flags));
    EXPECT_EQ(alpha, 204);
    EXPECT_EQ(flags, DWORD(LWA_ALPHA));
    EXPECT_EQ(key, 0u);
}

// Another process cannot read the cursors' pictures (the resources test does), only which one is shown.
TEST_F(Selector, DragShowsItsOwnCursorAndEachEndGivesTheButtonsCursorBack) {
    TestWindow target(400, 300, 240, 160, woven, nullptr, "Target", 0);
    ASSERT_TRUE(target.waitShown(120, 80));
    start();
    const POINT spot = reticleCentre();
    ASSERT_TRUE(xdotool("mousemove " + xPoint(spot.x - 5, spot.y) + " sleep 0.2 mousemove " + xPoint(spot.x, spot.y)));
    ASSERT_TRUE(waitFor([&] { return shownCursor(button()) != nullptr; }));
    const HCURSOR idle = shownCursor(button());
    const POINT middle = centreOf(windowRect(target.hwnd()));

    ASSERT_TRUE(drag({POINT{300, 600}, middle}, false));
    const HCURSOR dragging = shownCursor(button());
    EXPECT_NE(dragging, nullptr);
    EXPECT_NE(dragging, idle);
    ASSERT_TRUE(releaseAt(reticleCentre()));
    EXPECT_EQ(shownCursor(button()), idle);  // released on the button

    ASSERT_TRUE(drag({POINT{300, 600}, middle}, false));
    EXPECT_EQ(shownCursor(button()), dragging);
    ASSERT_NO_FATAL_FAILURE(takeMouseAway());
    EXPECT_TRUE(waitFor([&] { return showsFace(true); }));
    EXPECT_EQ(shownCursor(button()), idle);  // the mouse taken away
    ASSERT_TRUE(xdotool("mouseup 1"));
}

// The picked window is brought forward for the grab only: the window the user had in front is in
// front and active again afterwards, so Alt+Print copies it and not the picked one.
TEST_F(Selector, APickOfAHalfCoveredWindowLeavesTheWindowInFrontActive) {
    TestWindow under(300, 250, 300, 200, woven, nullptr, "Under", 0);
    TestWindow front(450, 300, 260, 180, teal, nullptr, "Front", 0);
    ASSERT_TRUE(under.waitShown(10, 10));
    ASSERT_TRUE(front.waitShown(259, 179));
    SetForegroundWindow(front.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
    start();
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    DWORD before = clip.sequence();
    ASSERT_TRUE(drag({POINT{300, 600}, POINT{350, 300}}));
    ASSERT_EQ(clip.settledDelta(before), oneCopy);
    EXPECT_EQ(clip.dib().size(), 40u + 300u * 200u * 4u);
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
    EXPECT_EQ(WindowFromPoint(POINT{500, 350}), front.hwnd());
    before = clip.sequence();
    ASSERT_TRUE(pressHotkey({VK_MENU, VK_SNAPSHOT}));
    ASSERT_EQ(clip.settledDelta(before), oneCopy);
    EXPECT_EQ(mismatchesWithScreen(clip.dib(), front.hwnd()), 0);
}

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
        EXPECT_EQ(mismatchesWithScreen(clip.dib(), c.expected), 0);
    }
}

// Pressed where a hand happens to press, anywhere on the button, and moved on at once: each drag
// picks the window it is released over, and the button is idle again after each drop.
TEST_F(Selector, PressAnywhereOnTheButtonStartsADragThatPicks) {
    TestWindow target(500, 320, 240, 160, woven, nullptr, "Target", 0);
    ASSERT_TRUE(target.waitShown(120, 80));
    start();
    const int size = windowRect(button()).right - windowRect(button()).left, last = size - 1;
    const int spot = selector_art::hotSpot(size);
    struct Case {
        const char* what;
        POINT grip;
    };
    const Case cases[] = {
        {"the top-left corner", {0, 0}},
        {"the top-right corner", {last, 0}},
        {"the bottom-left corner", {0, last}},
        {"the bottom-right corner", {last, last}},
        {"off the centre", {size / 4, 2 * size / 3}},
        {"the reticle's spot", {spot, spot}},
    };
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD before = clip.sequence();
        ASSERT_TRUE(dragButtonFrom(*m_kelvora, c.grip, centreOf(windowRect(target.hwnd()))));
        EXPECT_EQ(clip.settledDelta(before), oneCopy);
        EXPECT_EQ(mismatchesWithScreen(clip.dib(), target.hwnd()), 0);
        EXPECT_TRUE(waitFor([&] { return faceMismatches(*m_kelvora, true) == 0; }));
        EXPECT_EQ(frameWindow(*m_kelvora), nullptr);
    }
}

// The pick is the window the button was let go over, also when the hand moves on at once.
TEST_F(Selector, DropPicksTheWindowWhereTheButtonWasLetGo) {
    TestWindow released(300, 300, 240, 160, woven, nullptr, "Released over", 0);
    TestWindow other(700, 300, 240, 160, teal, nullptr, "Moved on to", 0);
    ASSERT_TRUE(released.waitShown(120, 80) && other.waitShown(120, 80));
    start();
    struct Case {
        const char* what;
        POINT then;
    };
    const Case cases[] = {
        {"then on to another window", centreOf(windowRect(other.hwnd()))},
        {"then onto the desktop", {600, 800}},
    };
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD before = clip.sequence();
        ASSERT_TRUE(dragButtonFrom(*m_kelvora, POINT{20, 12}, centreOf(windowRect(released.hwnd())), true,
                                   "mousemove " + xPoint(c.then.x, c.then.y)));
        EXPECT_EQ(clip.settledDelta(before), oneCopy);
        EXPECT_EQ(mismatchesWithScreen(clip.dib(), released.hwnd()), 0);
        EXPECT_TRUE(waitFor([&] { return showsFace(true); }));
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
    // The hand is on the button before Ctrl goes down: Wine takes the key state from each pointer event,
    // and a move handled after the key press (another process, a busy machine) would let Ctrl go again.
    ASSERT_TRUE(xdotool("mousemove " + xPoint(from.x, from.y) +
                        " sleep 0.3 keydown ctrl sleep 0.2 mousedown 1 sleep 0.3" + " mousemove " +
                        xPoint(from.x + 100, from.y + 80) + " sleep 0.3 mousemove " + xPoint(to.x, to.y) +
                        " sleep 0.3 mouseup 1 sleep 0.2 keyup ctrl"));
    // xdotool may take a while to start on a busy machine: the move is looked at once it is over.
    const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    ASSERT_TRUE(waitFor([&] { return down(VK_LBUTTON); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !down(VK_LBUTTON) && !down(VK_CONTROL); }, 10000));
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

TEST_F(Selector, ButtonNeverTakesTheForegroundAndOutlivesEveryClose) {
    TestWindow front(400, 300, 240, 160, woven, nullptr, "Front", 0);
    ASSERT_TRUE(front.waitShown(120, 80));
    SetForegroundWindow(front.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
    start();
    ASSERT_TRUE(buttonShown());
    EXPECT_EQ(GetForegroundWindow(), front.hwnd());
    // Alt+Print right after the start captures the user's window, not the button.
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    DWORD sequence = clip.sequence();
    ASSERT_TRUE(pressHotkey({VK_MENU, VK_SNAPSHOT}));
    EXPECT_EQ(clip.settledDelta(sequence), oneCopy);
    EXPECT_EQ(mismatchesWithScreen(clip.dib(), front.hwnd()), 0);

    // A click on the button (a drag dropped on it) and a Ctrl move leave the foreground where it was.
    const POINT spot = reticleCentre();
    ASSERT_TRUE(drag({POINT{spot.x + 3, spot.y + 3}}));
    EXPECT_EQ(GetForegroundWindow(), front.hwnd());
    const RECT was = windowRect(button());
    ASSERT_TRUE(xdotool("mousemove " + xPoint(spot.x + 4, spot.y + 4) + " sleep 0.2 mousemove " +
                        xPoint(spot.x, spot.y) + " keydown ctrl"));
    ASSERT_TRUE(waitFor([] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }));
    ASSERT_TRUE(xdotool("mousedown 1 sleep 0.3 mousemove " + xPoint(spot.x + 40, spot.y + 30) +
                        " sleep 0.3 mouseup 1 sleep 0.2 keyup ctrl"));
    EXPECT_TRUE(waitFor([&] { return windowRect(button()).left == was.left + 40; }));
    ASSERT_TRUE(waitFor([] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) == 0; }));
    EXPECT_EQ(GetForegroundWindow(), front.hwnd());

    // Alt+F4 with the pointer over the button, and every close sent to the button itself: it lives.
    const POINT over = reticleCentre();
    ASSERT_TRUE(xdotool("mousemove " + xPoint(over.x, over.y)));
    ASSERT_TRUE(pressHotkey({VK_MENU, VK_F4}));
    waitFor([] { return false; }, 300);
    SendMessageA(button(), WM_CLOSE, 0, 0);
    SendMessageA(button(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_NE(button(), nullptr);
    EXPECT_TRUE(buttonShown());

    // The menu's toggle hides and shows it, and the exit keeps it visible.
    PostMessageA(m_kelvora->handler(), WM_COMMAND, 40016, 0);  // "Fensterauswahl anzeigen"
    ASSERT_TRUE(waitFor([&] { return !buttonShown(); }));
    PostMessageA(m_kelvora->handler(), WM_COMMAND, 40016, 0);
    ASSERT_TRUE(waitFor([&] { return buttonShown(); }));
    EXPECT_EQ(m_kelvora->close(), 0);
    EXPECT_EQ(configValue("WindowSelectorVisible"), "1");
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
        {{-500, 100}, {work.left, 100}},  // left of a monitor that is no longer there
        {{600, 400}, {600, 400}},         // on the monitor: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(at(c.stored));
        writeUserConfig("WindowSelectorXPos=" + std::to_string(c.stored.x) +
                        "\r\nWindowSelectorYPos=" + std::to_string(c.stored.y) + "\r\n");
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_TRUE(buttonShown());
        const RECT r = windowRect(button());
        EXPECT_EQ(r.left, c.expected.x);
        EXPECT_EQ(r.top, c.expected.y);
        EXPECT_EQ(m_kelvora->close(), 0);
        m_kelvora.reset();
    }
}

TEST_F(Selector, FrameOnABorderLeavesNothingAndAReleaseOnTheButtonKeepsThePreviousPick) {
    // A sunken 2-pixel edge outside the client area, which a repaint of the window's client area
    // would not reach. Captured through PrintWindow the window is not brought forward, so nothing
    // else repaints that edge.
    TestWindow framed(400, 300, 240, 160, teal, teal, "Framed", WS_EX_CLIENTEDGE);
    ASSERT_TRUE(framed.waitShown(120, 80));
    writeUserConfig("UsePrintWindow=1\r\n");
    start();
    const RECT r = windowRect(framed.hwnd());
    const RECT area = grown(r, 6);
    const std::vector<DWORD> before = settledPixels(area);
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();

    // The last frame lay on the edge when the button was released there.
    DWORD sequence = clip.sequence();
    ASSERT_TRUE(drag({POINT{300, 600}, POINT{r.left + 1, (r.top + r.bottom) / 2}}));
    EXPECT_EQ(clip.settledDelta(sequence), oneCopy);
    EXPECT_EQ(differences(before, settledPixels(area)), 0);
    const std::vector<unsigned char> first = clip.dib();
    ASSERT_GT(first.size(), 40u);
    EXPECT_EQ(dibWidth(first), r.right - r.left);
    EXPECT_EQ(dibHeight(first), r.bottom - r.top);

    // Framed, then back onto the button and released there: no pick, no frame left.
    sequence = clip.sequence();
    ASSERT_TRUE(drag({POINT{300, 600}, centreOf(r)}, false));
    EXPECT_TRUE(waitFor([&] { return differences(before, screenPixels(area)) > 0; }));
    ASSERT_TRUE(releaseAt(reticleCentre()));
    EXPECT_EQ(clip.settledDelta(sequence, 1500), 0u);
    EXPECT_EQ(differences(before, settledPixels(area)), 0);

    // The first drop's pick still stands.
    sequence = clip.sequence();
    SendMessageA(m_kelvora->handler(), WM_CAPTURE_SELECTED_WINDOW, 0, 0);
    EXPECT_EQ(clip.settledDelta(sequence), oneCopy);
    EXPECT_EQ(clip.dib(), first);
}

TEST_F(Selector, FrameFollowsAnEllipticWindowRegion) {
    const int w = 240, h = 160;
    TestWindow oval(400, 300, w, h, woven, nullptr, "Oval", 0);
    SetWindowRgn(oval.hwnd(), CreateEllipticRgn(0, 0, w, h), TRUE);  // the system owns that one
    HRGN shape = CreateEllipticRgn(0, 0, w, h);
    ASSERT_TRUE(oval.waitShown(w / 2, h / 2));
    start();
    const RECT r = windowRect(oval.hwnd());
    const std::vector<DWORD> before = settledPixels(r);
    ASSERT_TRUE(drag({POINT{300, 600}, centreOf(r)}, false));
    ASSERT_TRUE(waitFor([&] { return differences(before, screenPixels(r)) > 0; }));
    const std::vector<DWORD> framed = settledPixels(r);

    const auto inside = [&](int x, int y) { return PtInRegion(shape, x, y) != FALSE; };
    int outsideChanged = 0, edgeNotInverted = 0, deepChanged = 0, edge = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DWORD was = before[size_t(y) * w + x], now = framed[size_t(y) * w + x];
            if (!inside(x, y)) {
                outsideChanged += now != was;  // the corners of the rectangle too
            } else if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) {
                ++edge;
                edgeNotInverted += now != (was ^ 0xFFFFFF);
            } else if (inside(x - 4, y) && inside(x + 4, y) && inside(x, y - 4) && inside(x, y + 4)) {
                deepChanged += now != was;  // beyond the 3-pixel band
            }
        }
    DeleteObject(shape);
    EXPECT_GT(edge, 400);
    EXPECT_EQ(edgeNotInverted, 0);
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(deepChanged, 0);

    // Back onto the button: the frame is erased.
    ASSERT_TRUE(releaseAt(reticleCentre()));
    EXPECT_EQ(differences(before, settledPixels(r)), 0);
}

TEST_F(Selector, FrameIsAWindowOfItsOwnOnTheOutlineShowingTheInverseAndNothingIsDrawnIntoTheTarget) {
    const int w = 240, h = 160;
    TestWindow plain(300, 250, w, h, woven, nullptr, "Plain", 0);
    TestWindow dialog(640, 250, 300, 200, woven, nullptr, "Dialog", 0);
    const HWND control = dialog.addChild(dialog.hwnd(), 40, 30, 120, 80, RGB(200, 40, 40));
    TestWindow oval(300, 550, w, h, woven, nullptr, "Oval", 0);
    SetWindowRgn(oval.hwnd(), CreateEllipticRgn(0, 0, w, h), TRUE);  // the system owns that one
    ASSERT_TRUE(plain.waitShown(w / 2, h / 2) && dialog.waitShown(10, 10) && oval.waitShown(w / 2, h / 2));
    start();
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    struct Case {
        const char* what;
        HWND target;
        bool elliptic;
        bool drop;  // else Escape
    };
    const Case cases[] = {
        {"a top-level window, dropped on", plain.hwnd(), false, true},
        {"a child control, dropped on", control, false, true},
        {"an elliptic window, left with Escape", oval.hwnd(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r = windowRect(c.target);
        const int width = r.right - r.left, height = r.bottom - r.top;
        HRGN shape = c.elliptic ? CreateEllipticRgn(0, 0, width, height) : CreateRectRgn(0, 0, width, height);
        const auto inside = [&](int x, int y) { return PtInRegion(shape, x, y) != FALSE; };
        const std::vector<DWORD> before = settledPixels(r), own = ownPixels(c.target);
        const DWORD sequence = clip.sequence();
        ASSERT_TRUE(drag({POINT{200, 900}, centreOf(r)}, false));
        HWND frame = nullptr;
        ASSERT_TRUE(waitFor([&] { return (frame = frameWindow(*m_kelvora)) && IsWindowVisible(frame); }));
        const RECT at = windowRect(frame);
        EXPECT_EQ(at.left, r.left);
        EXPECT_EQ(at.top, r.top);
        EXPECT_EQ(at.right, r.right);
        EXPECT_EQ(at.bottom, r.bottom);
        const DWORD clickThrough =
            WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
        EXPECT_EQ(DWORD(GetWindowLongA(frame, GWL_EXSTYLE)) & clickThrough, clickThrough);
        HRGN band = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(frame, band), ERROR);
        ASSERT_TRUE(waitFor([&] { return differences(before, screenPixels(r)) > 0; }));
        const std::vector<DWORD> framed = settledPixels(r);
        int inBand = 0, regionWrong = 0, notInverse = 0, changedElsewhere = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // 3 pixels of the outline along its edge: what is left out when it is shifted by 3.
                const bool onBand =
                    inside(x, y) && !(inside(x - 3, y) && inside(x + 3, y) && inside(x, y - 3) && inside(x, y + 3));
                const DWORD was = before[size_t(y) * width + x], now = framed[size_t(y) * width + x];
                regionWrong += (PtInRegion(band, x, y) != FALSE) != onBand;
                inBand += onBand;
                if (onBand) notInverse += now != (was ^ 0xFFFFFF);
                else changedElsewhere += now != was;
            }
        DeleteObject(band);
        DeleteObject(shape);
        EXPECT_GT(inBand, 3 * (width + height));
        EXPECT_EQ(regionWrong, 0);
        EXPECT_EQ(notInverse, 0);
        EXPECT_EQ(changedElsewhere, 0);
        EXPECT_EQ(ownPixels(c.target), own);

        if (c.drop) {
            ASSERT_TRUE(releaseAt(centreOf(r)));
            EXPECT_EQ(clip.settledDelta(sequence), oneCopy);
            EXPECT_EQ(mismatchesWithScreen(clip.dib(), c.target), 0);
        } else {
            ASSERT_TRUE(xdotool("keydown Escape sleep 0.3 keyup Escape"));
            EXPECT_TRUE(waitFor([&] { return showsFace(true); }));
            ASSERT_TRUE(xdotool("mouseup 1"));
            EXPECT_EQ(clip.settledDelta(sequence, 1500), 0u);
        }
        EXPECT_EQ(frameWindow(*m_kelvora), nullptr);
        EXPECT_EQ(differences(before, settledPixels(r)), 0);
        EXPECT_EQ(ownPixels(c.target), own);
    }
}

// A capture key while a drag is under way takes the screen or the window in front as the user sees
// it, without the frame that marks the window under the reticle; the frame comes back, and the drag
// goes on and ends as the user ends it: dropped on a window, back on the button, or with Escape.
TEST_F(Selector, ACaptureKeyDuringADragLeavesTheFrameOutAndTheDragGoesOn) {
    const int w = 300, h = 200;
    // Under the button, whose place is (10, 10).
    TestWindow under(0, 0, 240, 180, teal, nullptr, "Under the button", 0);
    TestWindow target(400, 300, w, h, woven, nullptr, "Target", 0);
    ASSERT_TRUE(under.waitShown(239, 179) && target.waitShown(w / 2, h / 2));
    SetForegroundWindow(target.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == target.hwnd(); }));
    Hotkey own;
    own.m_ctrl = own.m_shift = true;
    own.m_keyCode = VK_F9;
    writeUserConfig("CaptureWindowHotkey=" + own.toText() + "\r\n");
    start();
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const RECT r = windowRect(target.hwnd());
    // The frame shows the inverse of what it covers: the window's top-left pixel inverted.
    const COLORREF corner = woven(0, 0);
    const DWORD inverted = (DWORD(GetRValue(corner)) << 16 | GetGValue(corner) << 8 | GetBValue(corner)) ^ 0xFFFFFF;
    const auto framed = [&] { return screenPixels(RECT{r.left, r.top, r.left + 1, r.top + 1})[0] == inverted; };
    enum class End { DropOnTarget, DropOnButton, Escape };
    const struct {
        const char* what;
        std::initializer_list<WORD> keys;
        bool wholeScreen;
        End end;
    } presses[] = {
        {"Print, then dropped on the window", {VK_SNAPSHOT}, true, End::DropOnTarget},
        {"Alt+Print, then dropped back on the button", {VK_MENU, VK_SNAPSHOT}, false, End::DropOnButton},
        {"a window hotkey of one's own, then Escape", {VK_CONTROL, VK_SHIFT, VK_F9}, false, End::Escape},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.what);
        ASSERT_TRUE(drag({POINT{250, 800}, centreOf(r)}, false));
        ASSERT_TRUE(waitFor([&] { return frameWindow(*m_kelvora) && framed(); }));
        DWORD since = clip.sequence();
        ASSERT_TRUE(pressHotkey(press.keys));
        ASSERT_EQ(clip.settledDelta(since), oneCopy);
        const std::vector<unsigned char> dib = clip.dib();
        const POINT origin = press.wholeScreen ? POINT{r.left, r.top} : POINT{0, 0};
        ASSERT_EQ(dibWidth(dib), press.wholeScreen ? GetSystemMetrics(SM_CXVIRTUALSCREEN) : w);
        ASSERT_EQ(dibHeight(dib), press.wholeScreen ? GetSystemMetrics(SM_CYVIRTUALSCREEN) : h);
        int frameShown = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) frameShown += dibPixel(dib, origin.x + x, origin.y + y) != woven(x, y);
        EXPECT_EQ(frameShown, 0) << "the frame in the capture";
        if (press.wholeScreen) {
            const RECT b = windowRect(button());
            int buttonShown = 0;
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.right; ++x) buttonShown += dibPixel(dib, x, y) != teal(x, y);
            EXPECT_EQ(buttonShown, 0) << "the button in the capture";
        }
        // The drag goes on, with its frame on the screen again.
        EXPECT_TRUE(waitFor([&] { return frameWindow(*m_kelvora) && framed(); }));
        EXPECT_TRUE(showsFace(false));
        since = clip.sequence();
        switch (press.end) {
            case End::DropOnTarget:
                ASSERT_TRUE(releaseAt(centreOf(r)));
                EXPECT_EQ(clip.settledDelta(since), oneCopy);
                EXPECT_EQ(mismatches(clip.dib(), woven, 0, 0), 0);
                break;
            case End::DropOnButton:
                ASSERT_TRUE(releaseAt(reticleCentre()));
                EXPECT_EQ(clip.settledDelta(since, 1500), 0u);
                break;
            case End::Escape:
                ASSERT_TRUE(xdotool("keydown Escape sleep 0.3 keyup Escape"));
                EXPECT_TRUE(waitFor([&] { return showsFace(true); }));
                ASSERT_TRUE(xdotool("mouseup 1"));
                EXPECT_EQ(clip.settledDelta(since, 1500), 0u);
                break;
        }
        EXPECT_EQ(frameWindow(*m_kelvora), nullptr);
        EXPECT_TRUE(waitFor([&] { return !framed(); }));
    }
}

// Escape that ends a drag is the button's own: the window in front, which the user may want to
// capture as it is (an open menu, a full-screen view), never sees it; after the drag it does again.
// A short tap counts as much as a hold, and where another program holds a bare Escape the key is
// still seen.
TEST_F(Selector, EscapeEndsADragWithoutReachingTheWindowInFront) {
    TestWindow front(400, 300, 240, 160, woven, nullptr, "Front", 0);
    ASSERT_TRUE(front.waitShown(120, 80));
    start();
    SetForegroundWindow(front.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
    const RECT r = windowRect(front.hwnd());
    const RECT area = grown(r, 6);
    const std::vector<DWORD> before = settledPixels(area);
    const auto up = [](int key) { return (GetAsyncKeyState(key) & 0x8000) == 0; };
    ClipboardWatch clip;
    struct Case {
        const char* what;
        DWORD heldMs;
        bool heldElsewhere;
        bool throughX;  // held on X's keyboard, which repeats a held key
    };
    const Case cases[] = {
        {"a 20 ms tap", 20, false, false},
        {"a 300 ms hold", 300, false, false},
        {"a 300 ms hold, a bare Escape held elsewhere", 300, true, false},
        {"a 1 s hold that repeats", 1000, false, true},
    };
    constexpr int kOthersEscape = 0x7FE0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.heldElsewhere) {
            ASSERT_TRUE(RegisterHotKey(nullptr, kOthersEscape, 0, VK_ESCAPE));
        }
        front.m_escapeKeyDowns = 0;
        const DWORD sequence = clip.sequence();
        ASSERT_TRUE(dragButtonFrom(*m_kelvora, POINT{8, 20}, centreOf(r), false));
        ASSERT_TRUE(waitFor([&] { return frameWindow(*m_kelvora) != nullptr; }));
        if (c.throughX)
            ASSERT_TRUE(xdotool("keydown Escape sleep " + std::to_string(c.heldMs / 1000.0) + " keyup Escape"));
        else holdKey(VK_ESCAPE, c.heldMs);
        EXPECT_TRUE(waitFor([&] { return frameWindow(*m_kelvora) == nullptr && showsFace(true); }));
        if (c.throughX) waitFor([&] { return up(VK_ESCAPE); }, c.heldMs + 3000);
        ASSERT_TRUE(xdotool("sleep 0.1 mouseup 1"));
        ASSERT_TRUE(waitFor([&] { return up(VK_LBUTTON) && up(VK_ESCAPE); }));
        EXPECT_EQ(clip.settledDelta(sequence, 1500), 0u);
        EXPECT_EQ(differences(before, settledPixels(area)), 0);
        EXPECT_EQ(front.m_escapeKeyDowns, 0);
        if (c.heldElsewhere) UnregisterHotKey(nullptr, kOthersEscape);
    }
    EXPECT_EQ(GetForegroundWindow(), front.hwnd());
    front.m_escapeKeyDowns = 0;
    holdKey(VK_ESCAPE, 20);
    EXPECT_TRUE(waitFor([&] { return front.m_escapeKeyDowns == 1; }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(front.m_escapeKeyDowns, 1);
}

// A control far larger than the screen inside a parent that shows a part of it (a drawing or a
// map scrolled somewhere): the frame covers no more than the screen, and the drop leaves the
// program running with a capture or the balloon that says it was lost.
TEST_F(Selector, DropOnAControlFarLargerThanTheScreenKeepsTheProgramRunning) {
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    start();
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    struct Case {
        const char* what;
        POINT at;  // of the control in its parent
        bool edgeShown;
    };
    const Case cases[] = {
        {"scrolled to its top-left corner", {0, 0}, true},
        {"scrolled to its middle", {-9000, -9000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow parent(300, 250, 400, 300, woven, nullptr, "Scrolling parent", 0);
        const HWND huge = parent.addChild(parent.hwnd(), c.at.x, c.at.y, 20000, 20000, RGB(30, 90, 160));
        ASSERT_TRUE(huge);
        ASSERT_TRUE(waitFor([] { return screenPixel(500, 400) == RGB(30, 90, 160); }));
        const DWORD sequence = clip.sequence();
        const size_t balloons = relay.balloons().size();
        ASSERT_TRUE(dragButtonFrom(*m_kelvora, POINT{10, 10}, POINT{500, 400}, false));
        if (c.edgeShown) {
            HWND frame = nullptr;
            ASSERT_TRUE(waitFor([&] { return (frame = frameWindow(*m_kelvora)) && IsWindowVisible(frame); }));
            RECT on{};
            const RECT at = windowRect(frame);
            EXPECT_TRUE(IntersectRect(&on, &at, &screen) && EqualRect(&on, &at)) << at.right << " " << at.bottom;
        }
        ASSERT_TRUE(xdotool("sleep 0.05 mouseup 1"));
        EXPECT_TRUE(waitFor([&] { return clip.sequence() != sequence || relay.balloons().size() > balloons; }, 10000));
        EXPECT_EQ(WaitForSingleObject(m_kelvora->handle(), 0), DWORD(WAIT_TIMEOUT)) << "the program ended";
        if (clip.sequence() != sequence) {
            EXPECT_EQ(clip.settledDelta(sequence), oneCopy);
            std::printf("%s: captured %ld x %ld\n", c.what, long(dibWidth(clip.dib())), long(dibHeight(clip.dib())));
        } else {
            EXPECT_EQ(relay.balloons().size(), balloons + 1);
            std::printf("%s: the lost-capture balloon\n", c.what);
        }
        EXPECT_TRUE(waitFor([&] { return showsFace(true); }));
        EXPECT_EQ(frameWindow(*m_kelvora), nullptr);
    }
}

TEST_F(Selector, MovingOnFramesEachWindowInTurnAndErasesTheFrameBefore) {
    TestWindow first(300, 300, 200, 150, woven, nullptr, "First", 0);
    TestWindow second(600, 300, 200, 150, woven, nullptr, "Second", 0);
    ASSERT_TRUE(first.waitShown(100, 75) && second.waitShown(100, 75));
    start();
    const RECT a = grown(windowRect(first.hwnd()), 4), b = grown(windowRect(second.hwnd()), 4);
    const std::vector<DWORD> beforeA = settledPixels(a), beforeB = settledPixels(b);
    ASSERT_TRUE(drag({POINT{400, 600}, centreOf(a)}, false));
    EXPECT_TRUE(waitFor([&] { return differences(beforeA, screenPixels(a)) > 0; }));
    EXPECT_EQ(differences(beforeB, screenPixels(b)), 0);
    ASSERT_TRUE(xdotool("mousemove " + xPoint(centreOf(b).x, centreOf(b).y)));
    EXPECT_TRUE(waitFor([&] { return differences(beforeB, screenPixels(b)) > 0; }));
    EXPECT_EQ(differences(beforeA, settledPixels(a)), 0);
    ASSERT_TRUE(releaseAt(reticleCentre()));
    EXPECT_EQ(differences(beforeA, settledPixels(a)), 0);
    EXPECT_EQ(differences(beforeB, settledPixels(b)), 0);
}

TEST_F(Selector, MouseTakenAwayDuringADragEndsItWithoutAPick) {
    TestWindow target(400, 300, 240, 160, woven, nullptr, "Target", 0);
    ASSERT_TRUE(target.waitShown(120, 80));
    start();
    const RECT r = windowRect(target.hwnd());
    const RECT area = grown(r, 6);
    const std::vector<DWORD> before = settledPixels(area);
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    DWORD sequence = clip.sequence();
    ASSERT_TRUE(drag({POINT{300, 600}, centreOf(r)}, false));
    ASSERT_TRUE(waitFor([&] { return differences(before, screenPixels(area)) > 0; }));

    ASSERT_NO_FATAL_FAILURE(takeMouseAway());

    EXPECT_TRUE(waitFor([&] { return showsFace(true); }));
    EXPECT_TRUE(waitFor([&] { return differences(before, screenPixels(area)) == 0; }));
    // The release that follows lands on the window; it picks nothing.
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_EQ(clip.settledDelta(sequence, 1500), 0u);
    EXPECT_EQ(differences(before, settledPixels(area)), 0);

    // The next drag works as ever.
    sequence = clip.sequence();
    ASSERT_TRUE(drag({POINT{300, 600}, centreOf(r)}));
    EXPECT_EQ(clip.settledDelta(sequence), oneCopy);
    EXPECT_EQ(mismatchesWithScreen(clip.dib(), target.hwnd()), 0);
}

}  // namespace

namespace {

// Class and title, for a failure's message.
std::string windowClassOf(HWND window) {
    char name[64] = {}, title[64] = {};
    GetClassNameA(window, name, sizeof name);
    GetWindowTextA(window, title, sizeof title);
    return std::string(name) + " \"" + title + "\"";
}

// The button never takes keys, and the system may hand it the foreground as a selector's window
// goes (Wine does): each pass and each drag gives the keyboard back to the window the user was
// typing in when it began, with the button shown and hidden.
TEST_F(Selector, ATypedLetterReachesTheUsersWindowAfterEveryPassAndDrag) {
    TestWindow typing(400, 300, 240, 160, woven, nullptr, "Typing", 0);
    TestWindow target(700, 150, 200, 120, teal, nullptr, "Target", 0);
    ASSERT_TRUE(typing.waitShown(120, 80));
    ASSERT_TRUE(target.waitShown(100, 60));
    start();
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    struct Way {
        const char* what;
        bool buttonShown;
        bool captures;
        std::function<void()> run;
    };
    const auto released = [&] {
        ASSERT_TRUE(openRegionSelector(*m_kelvora));
        ASSERT_TRUE(dragRegion(*m_kelvora, POINT{100, 500}, POINT{220, 600}));
    };
    const auto escaped = [&] {
        ASSERT_TRUE(openRegionSelector(*m_kelvora));
        pressKeys({VK_ESCAPE});
        ASSERT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    };
    const Way ways[] = {
        {"region released, button shown", true, true, released},
        {"region Escape, button shown", true, false, escaped},
        {"region released, button hidden", false, true, released},
        {"region Escape, button hidden", false, false, escaped},
        {"dropped on a window", true, true,
         [&] {
             ASSERT_TRUE(drag({POINT{800, 210}}));
         }},
        {"dropped back on the button", true, false,
         [&] {
             const POINT spot = reticleCentre();
             ASSERT_TRUE(drag({POINT{spot.x + 3, spot.y + 3}}));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        if (buttonShown() != way.buttonShown) {
            PostMessageA(m_kelvora->handler(), WM_COMMAND, ID_TOGGLE_WINDOW_SELECTOR, 0);
            ASSERT_TRUE(waitFor([&] { return buttonShown() == way.buttonShown; }));
        }
        SetForegroundWindow(typing.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == typing.hwnd(); }));
        const DWORD before = clip.sequence();
        ASSERT_NO_FATAL_FAILURE(way.run());
        if (way.captures) {
            ASSERT_EQ(clip.settledDelta(before), oneCopy);
        }
        const int typed = typing.m_charsTyped;
        pressKeys({'K'});
        EXPECT_TRUE(waitFor([&] { return typing.m_charsTyped > typed; }, 2000))
            << "in front: " << windowClassOf(GetForegroundWindow());
    }
}

}  // namespace
