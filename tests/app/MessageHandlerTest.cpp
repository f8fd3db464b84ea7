// The handler of the program's own code, created in this test's process with its real objects, and
// fed the messages the system would send it: the waits of its timers are played through here
// without the running program.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/HotkeyNotice.h"
#include "app/Hotkeys.h"
#include "app/MessageHandler.h"
#include "app/Messages.h"
#include "capture/ImageFile.h"
#include "commandline/CommandLine.h"
#include "resources/SelectorArt.h"
#include "settings/ConfigFile.h"
#include "tests/e2e/Dib.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/support/SystemCallOverride.h"
#include "tests/support/TestCursor.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WinTestMain.h"

namespace {

class Handler : public E2e {
protected:
    void SetUp() override {
        E2e::SetUp();
        m_handler = std::make_unique<MessageHandler>();
        ASSERT_TRUE(m_handler->create(GetModuleHandleA(nullptr)));
        m_oneCopy = m_clip.deltaOfOneCopy();
        ASSERT_GT(m_oneCopy, 0u);
    }
    void TearDown() override {
        m_handler.reset();
        // The destroyed handler posted the end of the loop; this thread has no loop to end.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        E2e::TearDown();
    }
    HWND window() const { return m_handler->window(); }
    // The clipboard copies made from `before` on, once nothing has moved for a moment.
    DWORD copiesSince(DWORD before, DWORD timeoutMs) const {
        return m_clip.settledDelta(before, timeoutMs) / m_oneCopy;
    }
    // Print held by "another program" (this test) from before the handler's registration round.
    void startHandlerWithPrintHeld() {
        m_handler.reset();
        ASSERT_TRUE(RegisterHotKey(m_clip.window(), kHeldId, 0, VK_SNAPSHOT));
        m_handler = std::make_unique<MessageHandler>();
        ASSERT_TRUE(m_handler->create(GetModuleHandleA(nullptr)));
    }
    // The handler made anew, over the system calls as they stand now.
    void restartHandler() {
        m_handler.reset();
        m_handler = std::make_unique<MessageHandler>();
        ASSERT_TRUE(m_handler->create(GetModuleHandleA(nullptr)));
    }
    static constexpr int kHeldId = 98;
    std::unique_ptr<MessageHandler> m_handler;
    ClipboardWatch m_clip;
    DWORD m_oneCopy = 0;
};

TEST_F(Handler, AMenuCommandOnTheScreenWaitsForItsTickAndRunsOnce) {
    const DWORD before = m_clip.sequence();
    SendMessageA(window(), WM_COMMAND, ID_WHOLE_SCREEN, 0);
    EXPECT_EQ(m_clip.sequence(), before) << "captured while the menu would still be on the screen";
    PostMessageA(window(), WM_TIMER, IDT_MENU_CLOSED, 0);
    // The tick kills the timer: the real one, due later, captures nothing more.
    EXPECT_EQ(copiesSince(before, 3000), 1u);
    waitFor([] { return false; }, MENU_CLOSED_DELAY_MS + 200);
    EXPECT_EQ((m_clip.sequence() - before) / m_oneCopy, 1u);
}

// A second menu command while the first still waits for the menu to go: both run on the tick, the
// first one first (the screen is captured before the region selector freezes it).
TEST_F(Handler, ASecondMenuCommandWithinTheWaitRunsAfterTheFirstInsteadOfReplacingIt) {
    const struct {
        const char* what;
        WORD second;
        DWORD copies;
        bool selectorOpen;
    } cases[] = {
        {"whole screen twice", ID_WHOLE_SCREEN, 2, false},
        {"whole screen, then the region", ID_SELECT_REGION, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD before = m_clip.sequence();
        SendMessageA(window(), WM_COMMAND, ID_WHOLE_SCREEN, 0);
        SendMessageA(window(), WM_COMMAND, c.second, 0);
        EXPECT_EQ(m_clip.sequence(), before);
        PostMessageA(window(), WM_TIMER, IDT_MENU_CLOSED, 0);
        EXPECT_EQ(copiesSince(before, 3000), c.copies);
        EXPECT_EQ(regionSelector(GetCurrentProcessId()) != nullptr, c.selectorOpen);
        // Nothing is left to run on the real tick.
        waitFor([] { return false; }, MENU_CLOSED_DELAY_MS + 200);
        EXPECT_EQ((m_clip.sequence() - before) / m_oneCopy, c.copies);
    }
}

TEST_F(Handler, AChosenRegionIsTakenOnItsTickOnceAndBeforeANewPass) {
    const POINT from{100, 100}, to{300, 250};
    // Chosen with a real drag over this process's own selector: the capture waits for its tick.
    SendMessageA(window(), WM_HOTKEY, HOTKEY_SELECT_REGION, 0);
    ASSERT_TRUE(shownRegionSelector(GetCurrentProcessId()));
    DWORD before = m_clip.sequence();
    ASSERT_TRUE(dragRegion(GetCurrentProcessId(), from, to));
    EXPECT_EQ(m_clip.sequence(), before) << "captured while the selector could still be on the screen";
    PostMessageA(window(), WM_TIMER, IDT_REGION_CAPTURE, 0);
    EXPECT_EQ(copiesSince(before, 3000), 1u);
    const std::vector<unsigned char> dib = m_clip.dib();
    EXPECT_EQ(dibWidth(dib), to.x - from.x);
    EXPECT_EQ(dibHeight(dib), to.y - from.y);
    waitFor([] { return false; }, REGION_CAPTURE_DELAY_MS + 200);
    EXPECT_EQ((m_clip.sequence() - before) / m_oneCopy, 1u);

    // A new pass while the capture still waits takes it first, not the new pass's frozen picture.
    SendMessageA(window(), WM_HOTKEY, HOTKEY_SELECT_REGION, 0);
    ASSERT_TRUE(shownRegionSelector(GetCurrentProcessId()));
    ASSERT_TRUE(dragRegion(GetCurrentProcessId(), from, to));
    before = m_clip.sequence();
    SendMessageA(window(), WM_HOTKEY, HOTKEY_SELECT_REGION, 0);
    // The loop stays free while the capture waits for its tick; the new pass opens once it is taken.
    EXPECT_EQ(m_clip.sequence(), before);
    EXPECT_TRUE(waitFor([&] { return (m_clip.sequence() - before) / m_oneCopy == 1; }, REGION_CAPTURE_DELAY_MS + 2000));
    EXPECT_TRUE(shownRegionSelector(GetCurrentProcessId()));
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([] { return regionSelector(GetCurrentProcessId()) == nullptr; }));
    EXPECT_EQ(copiesSince(before, 1500), 1u);
}

TEST_F(Handler, TheDelayedScreenIsTakenOnItsTickOnceHoweverOftenItWasAskedFor) {
    const DWORD before = m_clip.sequence();
    m_handler->runAction(CaptureAction::WholeScreenLater);
    m_handler->runAction(CaptureAction::WholeScreenLater);
    EXPECT_EQ(m_clip.sequence(), before);
    PostMessageA(window(), WM_TIMER, IDT_SCREEN_LATER, 0);
    EXPECT_EQ(copiesSince(before, 3000), 1u);
    // Taken, it may be asked for again, and then its own timer takes it.
    const DWORD again = m_clip.sequence();
    m_handler->runAction(CaptureAction::WholeScreenLater);
    EXPECT_EQ(copiesSince(again, SCREEN_LATER_DELAY_MS + 2000), 1u);
}

TEST_F(Handler, AKeyLetGoAfterTheSettingsChangedIsTakenByTheRetries) {
    ASSERT_NO_FATAL_FAILURE(startHandlerWithPrintHeld());
    SendMessageA(window(), WM_KEYBOARD_SETTINGS_CHANGED, 0, 0);
    // Windows lets go a moment after the change: the retries, not the change itself, take it.
    UnregisterHotKey(m_clip.window(), kHeldId);
    EXPECT_TRUE(
        waitFor([] { return hotkeyHeldElsewhere(0, VK_SNAPSHOT); }, HOTKEY_RETRY_DELAY_MS * HOTKEY_RETRY_COUNT + 1000));
}

TEST_F(Handler, RetriesEndWhenTheKeyStaysHeld) {
    ASSERT_NO_FATAL_FAILURE(startHandlerWithPrintHeld());
    SendMessageA(window(), WM_KEYBOARD_SETTINGS_CHANGED, 0, 0);
    // Past the last retry, a key let go is not taken by a timer any more.
    waitFor([] { return false; }, HOTKEY_RETRY_DELAY_MS * (HOTKEY_RETRY_COUNT + 1) + 300);
    UnregisterHotKey(m_clip.window(), kHeldId);
    waitFor([] { return false; }, HOTKEY_RETRY_DELAY_MS * 2);
    EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
}

struct Registration {
    int id;
    UINT modifiers;
    UINT key;
};
std::vector<Registration> g_registrations;

// Notes what a registration asks for and leaves the keys to the handler.
BOOL WINAPI noteRegistration(HWND, int id, UINT modifiers, UINT key) {
    g_registrations.push_back({id, modifiers, key});
    return TRUE;
}

// Every slot in use, each Print key with an action other than its default and its neighbour's: a
// slot that read another's setting would register, do or be named as that one.
// (Ctrl+Alt with a function key is X's switch to another console.)
const char* const kEverySlotInUse =
    "CaptureScreenHotkey=0110120\r\nCaptureWindowHotkey=1010121\r\nSelectAreaHotkey=0110122\r\n"
    "PrintAction=3\r\nAltPrintAction=2\r\nCtrlPrintAction=1\r\n";

// Each of the six slots registers the combination its setting gives, its real key press runs its
// action, and a notice names it.
TEST_F(Handler, EachHotkeySlotRegistersItsSettingRunsItsActionAndIsNamedInANotice) {
    m_handler.reset();
    writeUserConfig(kEverySlotInUse);
    ASSERT_NO_FATAL_FAILURE(restartHandler());
    Settings settings;
    std::istringstream config(kEverySlotInUse);
    readConfig(config, settings);
    TestWindow front(
        0, 0, 240, 180, [](int, int) { return RGB(30, 90, 150); }, nullptr, "In front", 0);
    ASSERT_TRUE(front.waitShown(239, 179));
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const DWORD pid = GetCurrentProcessId();
    const struct Slot {
        int id;
        std::initializer_list<WORD> keys;
        UINT modifiers;
        UINT key;
        std::int32_t action;
        const char* name;
    } slots[] = {
        {HOTKEY_CAPTURE_SCREEN,
         {VK_CONTROL, VK_SHIFT, VK_F9},
         MOD_CONTROL | MOD_SHIFT,
         VK_F9,
         CaptureAction::WholeScreen,
         "Strg+Umschalt+F9"},
        {HOTKEY_CAPTURE_WINDOW,
         {VK_MENU, VK_SHIFT, VK_F10},
         MOD_ALT | MOD_SHIFT,
         VK_F10,
         CaptureAction::ActiveWindow,
         "Umschalt+Alt+F10"},
        {HOTKEY_SELECT_REGION,
         {VK_CONTROL, VK_SHIFT, VK_F11},
         MOD_CONTROL | MOD_SHIFT,
         VK_F11,
         CaptureAction::SelectRegion,
         "Strg+Umschalt+F11"},
        {HOTKEY_PRINT, {VK_SNAPSHOT}, 0, VK_SNAPSHOT, CaptureAction::SelectRegion, "Druck"},
        {HOTKEY_ALT_PRINT, {VK_MENU, VK_SNAPSHOT}, MOD_ALT, VK_SNAPSHOT, CaptureAction::WholeScreen, "Alt+Druck"},
        {HOTKEY_CTRL_PRINT,
         {VK_CONTROL, VK_SNAPSHOT},
         MOD_CONTROL,
         VK_SNAPSHOT,
         CaptureAction::ActiveWindow,
         "Strg+Druck"},
    };
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.name);
        g_registrations.clear();
        EXPECT_TRUE(registerHotkey(nullptr, slot.id, settings, noteRegistration));
        ASSERT_EQ(g_registrations.size(), 1u);
        EXPECT_EQ(g_registrations[0].id, slot.id);
        EXPECT_EQ(g_registrations[0].modifiers, slot.modifiers | MOD_NOREPEAT);
        EXPECT_EQ(g_registrations[0].key, slot.key);
        EXPECT_TRUE(hotkeyHeldElsewhere(slot.modifiers, slot.key)) << "the handler holds it";

        SetForegroundWindow(front.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
        const DWORD before = m_clip.sequence();
        ASSERT_TRUE(pressHotkey(slot.keys));
        if (slot.action == CaptureAction::SelectRegion) {
            EXPECT_TRUE(shownRegionSelector(pid));
            pressKeys({VK_ESCAPE});
            EXPECT_TRUE(waitFor([&] { return regionSelector(pid) == nullptr; }));
            EXPECT_EQ(copiesSince(before, 1000), 0u);
        } else {
            ASSERT_EQ(copiesSince(before, 3000), 1u);
            const std::vector<unsigned char> dib = m_clip.dib();
            const bool ofTheWindow = slot.action == CaptureAction::ActiveWindow;
            EXPECT_EQ(dibWidth(dib), ofTheWindow ? 240 : screenWidth);
            EXPECT_EQ(dibHeight(dib), ofTheWindow ? 180 : screenHeight);
        }

        EXPECT_EQ(takenHotkeysNotice(settings, {slot.id}),
                  std::string("Diese Tastenk\xFCrzel wirken jetzt: ") + slot.name);
    }
}

// The system as a test plays it for the button's capture exclusion: its answer to
// SetWindowDisplayAffinity and its true version. What the program asked of it is noted, and
// whether the button was still shown when the grab waited for the compositor.
struct PlayedSystem {
    const char* what;
    BOOL affinityAnswer;
    DWORD major, build;
};
void PrintTo(const PlayedSystem& system, std::ostream* out) { *out << system.what; }
PlayedSystem g_system{};
HWND g_affinityAskedFor = nullptr;
DWORD g_affinityAsked = 0;
HWND g_button = nullptr;
int g_flushes = 0, g_flushesWithButtonShown = 0;

BOOL WINAPI playedDisplayAffinity(HWND window, DWORD affinity) {
    g_affinityAskedFor = window;
    g_affinityAsked = affinity;
    if (!g_system.affinityAnswer) SetLastError(ERROR_NOT_SUPPORTED);
    return g_system.affinityAnswer;
}
LONG WINAPI playedVersion(OSVERSIONINFOW* version) {
    version->dwMajorVersion = g_system.major;
    version->dwMinorVersion = g_system.major == 6 ? 3 : 0;
    version->dwBuildNumber = g_system.build;
    return 0;  // STATUS_SUCCESS
}
HRESULT WINAPI playedFlush() {
    ++g_flushes;
    g_flushesWithButtonShown += IsWindowVisible(g_button) != FALSE;
    return S_OK;
}

COLORREF underTheButton(int x, int y) { return RGB((x * 7) & 0xFF, (y * 11) & 0xFF, (x + y * 3) & 0xFF); }

// Pixels of the button's rectangle that do not show the window under it: in a DIB whose top-left
// pixel is the screen point (left, top), or on the screen now (there dimmed, as the region
// selector shows it before a drag, when asked).
int buttonPixelsIn(const std::vector<unsigned char>& dib, const RECT& button, int left, int top) {
    int shown = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x)
            shown += dibPixel(dib, x - left, y - top) != underTheButton(x, y);
    return shown;
}
int buttonPixelsOnScreen(const RECT& button, bool dimmedBySelector = false) {
    const std::vector<DWORD> pixels = screenPixels(button);
    int shown = 0, at = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x, ++at) {
            const COLORREF c = underTheButton(x, y);
            const DWORD under = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
            shown += pixels[at] != (dimmedBySelector ? dimmed(under) : under);
        }
    return shown;
}

// The handler over a played system, with a window at (0, 0) under the button (whose place is
// (10, 10) by default) in front.
class PlayedExclusion : public Handler, public ::testing::WithParamInterface<PlayedSystem> {
protected:
    void SetUp() override {
        Handler::SetUp();
        g_system = GetParam();
        g_affinityAskedFor = nullptr;
        g_affinityAsked = 0;
        g_flushes = g_flushesWithButtonShown = 0;
        ASSERT_TRUE(m_under.waitShown(239, 179));
        ASSERT_NO_FATAL_FAILURE(restartHandler());
        WindowQuery query;
        query.processId = GetCurrentProcessId();
        query.className = WINDOW_SELECTOR_CLASS;
        g_button = m_button = findWindow(query);
        ASSERT_NE(m_button, nullptr);
        GetWindowRect(m_button, &m_rect);
        m_all = (m_rect.right - m_rect.left) * (m_rect.bottom - m_rect.top);
        ASSERT_TRUE(waitFor([&] { return buttonPixelsOnScreen(m_rect) > m_all / 2; }))
            << "the button is not on the screen";
        SetForegroundWindow(m_under.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == m_under.hwnd(); }));
    }
    void TearDown() override {
        Handler::TearDown();
        g_button = nullptr;
    }
    TestWindow m_under{0, 0, 240, 180, underTheButton, nullptr, "Under the button", 0};
    const SystemCallOverride<decltype(SystemCalls::setWindowDisplayAffinity)> m_affinity{
        &SystemCalls::setWindowDisplayAffinity, playedDisplayAffinity};
    const SystemCallOverride<decltype(SystemCalls::rtlGetVersion)> m_version{&SystemCalls::rtlGetVersion,
                                                                             playedVersion};
    const SystemCallOverride<decltype(SystemCalls::dwmFlush)> m_flush{&SystemCalls::dwmFlush, playedFlush};
    HWND m_button = nullptr;
    RECT m_rect{};
    int m_all = 0;
};

// Where the system cannot leave the floating button out, or would show it black (it takes the
// value for WDA_MONITOR before Windows 10 2004), it is hidden for the moment of each grab (the
// whole screen, a window read from the screen, a region, the region selector's frozen picture),
// gone from the screen before the grab, and comes back afterwards, without taking the foreground.
class HiddenForEachGrab : public PlayedExclusion {};

TEST_P(HiddenForEachGrab, TheWindowSelectorButtonIsInNoCapture) {
    // Only a system that leaves it out is asked to: WDA_EXCLUDEFROMCAPTURE.
    const bool asks = g_system.major == 10 && g_system.build >= 19041;
    EXPECT_EQ(g_affinityAskedFor, asks ? m_button : nullptr);
    EXPECT_EQ(g_affinityAsked, asks ? 0x11u : 0u);
    const DWORD pid = GetCurrentProcessId();
    const RECT& r = m_rect;
    const POINT from{2, 3}, to{200, 150};
    const struct Grab {
        const char* what;
        std::function<bool()> press;
        POINT origin;  // the capture's top-left pixel on the screen
        SIZE size;
    } grabs[] = {
        {"the whole screen",
         [] { return pressHotkey({VK_SNAPSHOT}); },
         {0, 0},
         {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)}},
        {"Alt+Print of the window under it",
         [] {
             return pressHotkey({VK_MENU, VK_SNAPSHOT});
         },
         {0, 0},
         {240, 180}},
        {"a region, and the frozen picture",
         [&] {
             if (!pressHotkey({VK_CONTROL, VK_SNAPSHOT}) || !shownRegionSelector(pid)) return false;
             // The selector shows the frozen picture over everything, the button too, dimmed
             // until the drag starts.
             EXPECT_EQ(buttonPixelsOnScreen(r, true), 0) << "the frozen picture";
             if (!dragRegion(pid, from, to)) return false;
             // Wine activates the button as the selector closes (the next window in the z-order),
             // with or without it ever being hidden; the capture comes half a second later.
             SetForegroundWindow(m_under.hwnd());
             return waitFor([&] { return GetForegroundWindow() == m_under.hwnd(); }, 400);
         },
         from,
         {to.x - from.x, to.y - from.y}},
    };
    for (const Grab& grab : grabs) {
        SCOPED_TRACE(grab.what);
        const DWORD before = m_clip.sequence();
        const int flushes = g_flushes;
        ASSERT_TRUE(grab.press());
        ASSERT_EQ(copiesSince(before, 3000), 1u);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_GE(dib.size(), 40u);
        ASSERT_EQ(dibWidth(dib), grab.size.cx);
        ASSERT_EQ(dibHeight(dib), grab.size.cy);
        EXPECT_EQ(buttonPixelsIn(dib, r, grab.origin.x, grab.origin.y), 0);
        // The grab waited for the compositor's frame without the button.
        EXPECT_GT(g_flushes, flushes);
        EXPECT_EQ(g_flushesWithButtonShown, 0);
        // Back, where it was, and not activated.
        EXPECT_TRUE(IsWindowVisible(m_button));
        EXPECT_TRUE(waitFor([&] { return buttonPixelsOnScreen(r) > m_all / 2; })) << buttonPixelsOnScreen(r);
        EXPECT_EQ(GetForegroundWindow(), m_under.hwnd());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, HiddenForEachGrab,
    ::testing::Values(PlayedSystem{"Windows 10 2004 that refuses the value (as Wine does)", FALSE, 10, 19041},
                      PlayedSystem{"Windows 10 1909, which takes it for WDA_MONITOR", TRUE, 10, 18363},
                      PlayedSystem{"Windows 10 1809, likewise", TRUE, 10, 17763},
                      PlayedSystem{"Windows 8.1 with the compositor, likewise", TRUE, 6, 9600}),
    [](const ::testing::TestParamInfo<PlayedSystem>& info) {
        return "Build" + std::to_string(info.param.build) + (info.param.affinityAnswer ? "Accepting" : "Refusing");
    });

// From Windows 10 2004 on, the system's word is taken: the button is asked out of captures and stays
// on the screen through the grab. Wine leaves it in the picture all the same, which shows it was
// not hidden.
class LeftOutBySystem : public PlayedExclusion {};

TEST_P(LeftOutBySystem, TheButtonIsNotHiddenForTheGrab) {
    EXPECT_EQ(g_affinityAskedFor, m_button);
    EXPECT_EQ(g_affinityAsked, 0x11u);
    const DWORD before = m_clip.sequence();
    ASSERT_TRUE(pressHotkey({VK_SNAPSHOT}));
    ASSERT_EQ(copiesSince(before, 3000), 1u);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dibWidth(dib), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_GT(buttonPixelsIn(dib, m_rect, 0, 0), m_all / 2);
    EXPECT_EQ(g_flushes, 0);
    EXPECT_TRUE(IsWindowVisible(m_button));
}

INSTANTIATE_TEST_SUITE_P(Systems, LeftOutBySystem,
                         ::testing::Values(PlayedSystem{"Windows 10 2004", TRUE, 10, 19041},
                                           PlayedSystem{"Windows 11 22H2", TRUE, 10, 22621}),
                         [](const ::testing::TestParamInfo<PlayedSystem>& info) {
                             return "Build" + std::to_string(info.param.build);
                         });

// The frame of a window-selector drag under way is kept out as the button is: asked out of captures
// where the system can be trusted with it, else off the screen for the grab, the button then
// emptied of its shape rather than hidden, as it holds the pointer the hand presses. The drag goes
// on and ends as the hand ends it. The drag is real X pointer input onto this process's button.
class FrameOfADrag : public PlayedExclusion {};

TEST_P(FrameOfADrag, IsInNoCaptureAndTheDragGoesOn) {
    // Only a system that leaves it out is asked to; the one that refuses is then trusted with nothing.
    const bool asks = g_system.major == 10 && g_system.build >= 19041, trusted = asks && g_system.affinityAnswer;
    const int size = m_rect.right - m_rect.left, hotSpot = selector_art::hotSpot(size);
    const POINT spot{m_rect.left + hotSpot, m_rect.top + hotSpot}, onUnder{150, 120};
    WindowQuery query;
    query.processId = GetCurrentProcessId();
    query.className = WINDOW_SELECTOR_FRAME_CLASS;
    // The frame shows the inverse of the window's pixels along its outline: (0, 0) is on it.
    const COLORREF corner = underTheButton(0, 0);
    const DWORD inverted = (DWORD(GetRValue(corner)) << 16 | GetGValue(corner) << 8 | GetBValue(corner)) ^ 0xFFFFFF;
    const auto framed = [&] {
        const HWND frame = findWindow(query);
        return frame && screenPixels(RECT{0, 0, 1, 1})[0] == inverted;
    };
    ASSERT_TRUE(xdotool("mousemove " + xPoint(spot.x + 4, spot.y + 4) + " sleep 0.2 mousemove " +
                        xPoint(spot.x, spot.y) + " sleep 0.2 mousedown 1 sleep 0.3 mousemove " +
                        xPoint(onUnder.x, onUnder.y)));
    ASSERT_TRUE(waitFor(framed));
    const HWND frame = findWindow(query);
    EXPECT_EQ(g_affinityAskedFor, asks ? frame : nullptr);
    const DWORD before = m_clip.sequence();
    const int flushes = g_flushes;
    ASSERT_TRUE(pressHotkey({VK_SNAPSHOT}));
    ASSERT_EQ(copiesSince(before, 3000), 1u);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dibWidth(dib), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    // The frame's pixels along the window's outline, and the button's.
    int frameShown = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x) {
            const POINT p{x, y};
            if (!PtInRect(&m_rect, p)) frameShown += dibPixel(dib, x, y) != underTheButton(x, y);
        }
    if (trusted) {
        // Wine leaves it in the picture all the same, which shows it was not taken off the screen.
        EXPECT_GT(frameShown, 3 * (240 + 180));
        EXPECT_GT(buttonPixelsIn(dib, m_rect, 0, 0), m_all / 2);
        EXPECT_EQ(g_flushes, flushes);
    } else {
        EXPECT_EQ(frameShown, 0) << "the frame in the capture";
        EXPECT_EQ(buttonPixelsIn(dib, m_rect, 0, 0), 0) << "the button in the capture";
        EXPECT_GT(g_flushes, flushes);
    }
    // The drag goes on: its frame and the button back, the button still holding the mouse.
    EXPECT_TRUE(waitFor(framed));
    EXPECT_TRUE(waitFor([&] { return buttonPixelsOnScreen(m_rect) > m_all / 2; }));
    EXPECT_EQ(GetCapture(), m_button);
    EXPECT_EQ(GetForegroundWindow(), m_under.hwnd());
    // Ended as the hand ends it: released on the button, which picks nothing.
    const DWORD next = m_clip.sequence();
    ASSERT_TRUE(xdotool("mousemove " + xPoint(spot.x, spot.y) + " sleep 0.3 mouseup 1"));
    EXPECT_TRUE(waitFor([&] { return GetCapture() == nullptr && findWindow(query) == nullptr; }));
    EXPECT_EQ(copiesSince(next, 1000), 0u);
    EXPECT_TRUE(waitFor([&] { return screenPixels(RECT{0, 0, 1, 1})[0] != inverted; }));
}

INSTANTIATE_TEST_SUITE_P(
    Systems, FrameOfADrag,
    ::testing::Values(PlayedSystem{"Windows 10 2004 that refuses the value (as Wine does)", FALSE, 10, 19041},
                      PlayedSystem{"Windows 10 1909, which takes it for WDA_MONITOR", TRUE, 10, 18363},
                      PlayedSystem{"Windows 10 2004", TRUE, 10, 19041}),
    [](const ::testing::TestParamInfo<PlayedSystem>& info) {
        return "Build" + std::to_string(info.param.build) + (info.param.affinityAnswer ? "Accepting" : "Refusing");
    });

// A copy running elevated hears the shell's restart and a second start of normal rights: Windows
// filters both messages from lower integrity levels unless the window lets them through. Wine has
// no such filter; the stand-in notes what the handler asked of it.
struct FilterRequest {
    HWND window;
    UINT message;
    DWORD action;
};
std::vector<FilterRequest> g_filterRequests;
BOOL WINAPI notedMessageFilter(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT) {
    g_filterRequests.push_back({window, message, action});
    return TRUE;
}

TEST_F(Handler, AnElevatedCopyLetsTheShellsRestartAndASecondStartThrough) {
    g_filterRequests.clear();
    const SystemCallOverride filter(&SystemCalls::changeWindowMessageFilterEx, notedMessageFilter);
    ASSERT_NO_FATAL_FAILURE(restartHandler());
    const struct {
        const char* what;
        UINT message;
    } messages[] = {{"TaskbarCreated", taskbarCreatedMessage}, {"the settings request", showSettingsMessage}};
    for (const auto& m : messages) {
        SCOPED_TRACE(m.what);
        ASSERT_NE(m.message, 0u);
        const auto asked = std::find_if(g_filterRequests.begin(), g_filterRequests.end(),
                                        [&](const FilterRequest& r) { return r.message == m.message; });
        ASSERT_NE(asked, g_filterRequests.end());
        EXPECT_EQ(asked->window, window());
        EXPECT_EQ(asked->action, DWORD(MSGFLT_ALLOW));
    }
    // A script's request is not let through: a caller of lower rights captures by itself.
    EXPECT_EQ(std::count_if(g_filterRequests.begin(), g_filterRequests.end(),
                            [](const FilterRequest& r) { return r.message == WM_COPYDATA; }),
              0);
}

// Saving on: each save is held 2 s on its way to its name (once its file is complete), as a slow
// disk or a scanner would hold it; the loop meanwhile stays free.
class HeldSave : public Handler {
protected:
    void SetUp() override {
        Handler::SetUp();
        m_folder = m_scratch + "\\shots\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_handler.reset();  // which keeps its settings as it goes
        writeUserConfig("SaveToFile=1\r\nCopyToClipboard=1\r\nFileType=1\r\nBaseName=shot\r\nSavePath=" + m_folder +
                        "\r\n");
        restartHandler();
        setClosedFileHook([this](const std::string&) {
            ++m_heldSaves;
            Sleep(2000);
            --m_heldSaves;
        });
    }
    void TearDown() override {
        m_handler.reset();  // its saves are done before it goes
        setClosedFileHook({});
        Handler::TearDown();
    }
    // The colour of the file's pixel at the screen point; CLR_INVALID when it cannot be read whole.
    COLORREF filePixel(const std::string& name, POINT at) const {
        FIBITMAP* image = FreeImage_Load(FIF_PNG, (m_folder + name).c_str(), 0);
        if (!image) return CLR_INVALID;
        COLORREF colour = CLR_INVALID;
        RGBQUAD pixel;
        const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        if (int(FreeImage_GetWidth(image)) == w && int(FreeImage_GetHeight(image)) == h &&
            FreeImage_GetPixelColor(image, at.x, h - 1 - at.y, &pixel))
            colour = RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue);
        FreeImage_Unload(image);
        return colour;
    }
    std::string m_folder;
    std::atomic<int> m_heldSaves{0};
};

TEST_F(HeldSave, TheMenuOpensAndASecondPrintCapturesWhileTheFirstIsSaved) {
    std::atomic<COLORREF> colour{RGB(200, 40, 40)};
    TestWindow window(300, 200, 200, 150, [&](int, int) { return colour.load(); });
    ASSERT_TRUE(window.waitShown(100, 75));
    const POINT inside{400, 275};
    // This thread runs the handler, and the menu's own loop while the menu is open: the presses and
    // the clicks come from another, as from the user's hands.
    std::atomic<bool> done{false}, menuOpened{false}, secondWhileHeld{false};
    std::atomic<DWORD> secondCopyMs{0};
    std::thread hands([&] {
        const DWORD first = m_clip.sequence();
        pressKeys({VK_SNAPSHOT});
        if (waitFor([&] { return m_clip.sequence() - first >= m_oneCopy; }, 3000) &&
            waitFor([&] { return m_heldSaves > 0; }, 3000)) {
            menuOpened = chooseFromTrayMenu(GetCurrentProcessId(), 0) && m_heldSaves > 0;
            colour = RGB(40, 40, 200);
            InvalidateRect(window.hwnd(), nullptr, TRUE);
            waitFor([&] { return false; }, 200);
            const DWORD second = m_clip.sequence(), pressed = GetTickCount();
            pressKeys({VK_SNAPSHOT});
            if (waitFor([&] { return m_clip.sequence() - second >= m_oneCopy; }, 3000)) {
                secondCopyMs = GetTickCount() - pressed;
                secondWhileHeld = m_heldSaves > 0 &&
                                  GetFileAttributesA((m_folder + "shot001.png").c_str()) == INVALID_FILE_ATTRIBUTES;
            }
        }
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done.load(); }, 15000));
    hands.join();
    EXPECT_TRUE(menuOpened) << "the tray menu while the first capture was being saved";
    EXPECT_TRUE(secondWhileHeld) << "the second Print copied only after the first save";
    std::printf("second Print to its clipboard copy: %lu ms\n", secondCopyMs.load());
    // Both files complete, the first capture under the first number.
    EXPECT_TRUE(waitFor([&] { return filePixel("shot002.png", inside) != CLR_INVALID; }, 10000));
    EXPECT_EQ(filePixel("shot001.png", inside), RGB(200, 40, 40));
    EXPECT_EQ(filePixel("shot002.png", inside), RGB(40, 40, 200));
}

TEST_F(HeldSave, AnExitDuringASaveEndsOnceTheFileIsComplete) {
    const auto teal = [](int, int) { return RGB(0, 128, 128); };
    TestWindow shown(300, 200, 200, 150, teal);
    ASSERT_TRUE(shown.waitShown(100, 75));
    std::atomic<bool> done{false}, exitChosen{false};
    std::thread hands([&] {
        const DWORD first = m_clip.sequence();
        pressKeys({VK_SNAPSHOT});
        if (waitFor([&] { return m_clip.sequence() - first >= m_oneCopy && m_heldSaves > 0; }, 3000))
            exitChosen = chooseFromTrayMenu(GetCurrentProcessId(), ID_EXIT);
        done = true;
    });
    // The exit waits for the save inside the menu's command: the window is gone once it is written.
    EXPECT_TRUE(waitFor([&] { return done.load() && !IsWindow(window()); }, 15000));
    hands.join();
    EXPECT_TRUE(exitChosen);
    EXPECT_FALSE(IsWindow(window()));
    EXPECT_EQ(m_heldSaves, 0);
    EXPECT_EQ(filePixel("shot001.png", {400, 275}), RGB(0, 128, 128));
}

// Windows ends the session once WM_ENDSESSION has been answered: a capture still being saved is
// complete by then.
TEST_F(HeldSave, TheEndOfTheSessionWaitsForTheSaveInFlight) {
    const auto olive = [](int, int) { return RGB(128, 128, 0); };
    TestWindow shown(300, 200, 200, 150, olive);
    ASSERT_TRUE(shown.waitShown(100, 75));
    const DWORD before = m_clip.sequence();
    pressKeys({VK_SNAPSHOT});
    ASSERT_TRUE(waitFor([&] { return m_clip.sequence() - before >= m_oneCopy && m_heldSaves > 0; }, 5000));
    EXPECT_EQ(SendMessageA(window(), WM_QUERYENDSESSION, 0, 0), 1);
    SendMessageA(window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(m_heldSaves, 0);
    EXPECT_EQ(filePixel("shot001.png", {400, 275}), RGB(128, 128, 0));
}

// The window a script's copy waits on: it keeps the running copy's answer.
LRESULT CALLBACK keptAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->dwData == COMMAND_OUTCOME_DATA)
        reinterpret_cast<std::string*>(GetWindowLongPtrA(window, GWLP_USERDATA))
            ->assign(static_cast<const char*>(data->lpData), data->cbData);
    return TRUE;
}

// A script's capture still being saved as the program ends is saved first, and its script hears so.
TEST_F(HeldSave, AScriptWhoseCaptureIsSavedAtTheEndHearsOfIt) {
    std::string answer;
    const HWND caller = createOwnerWindow("KelvoraTestCaller", "caller", keptAnswer, &answer);
    ASSERT_TRUE(caller);
    CommandRequest request;
    request.commandLine.kind = CaptureKind::Screen;
    request.commandLine.folder = m_folder;
    request.answerTo = static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(caller));
    request.ticket = 7;
    const std::string text = encodeRequest(request);
    COPYDATASTRUCT data{COMMAND_REQUEST_DATA, DWORD(text.size()), const_cast<char*>(text.data())};
    ASSERT_EQ(SendMessageA(window(), WM_COPYDATA, reinterpret_cast<WPARAM>(caller), reinterpret_cast<LPARAM>(&data)),
              COMMAND_REQUEST_TAKEN);
    ASSERT_TRUE(waitFor([&] { return m_heldSaves > 0; }, 5000));
    m_handler.reset();
    const std::optional<CommandOutcome> outcome = decodeOutcome(answer);
    ASSERT_TRUE(outcome) << answer;
    EXPECT_EQ(outcome->exitCode, 0);
    EXPECT_EQ(outcome->ticket, 7u);
    EXPECT_EQ(outcome->out, m_folder + "shot001.png\n");
    EXPECT_NE(filePixel("shot001.png", {0, 0}), CLR_INVALID);
    DestroyWindow(caller);
}

// "Mauszeiger aufnehmen" reaches the captures: Print takes the pointer (a cursor of this test's own
// under the real X pointer) with it while the setting is on, and leaves it out while it is off.
TEST_F(Handler, PrintTakesThePointerExactlyWhileTheSettingIsOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        m_handler.reset();
        writeUserConfig(on ? "CaptureCursor=1\r\nWindowSelectorVisible=0\r\n" : "WindowSelectorVisible=0\r\n");
        ASSERT_NO_FATAL_FAILURE(restartHandler());
        const CursorShown pointer(RECT{100, 80, 400, 280}, 32, POINT{4, 4}, POINT{200, 150});
        ASSERT_TRUE(pointer.shown());
        const DWORD before = m_clip.sequence();
        ASSERT_TRUE(pressHotkey({VK_SNAPSHOT}));
        ASSERT_EQ(m_clip.settledDelta(before), m_oneCopy);
        // The cursor's opaque ring, one pixel right of its left edge, at the hot spot's height.
        EXPECT_EQ(dibPixel(m_clip.dib(), 200 - 4 + 1, 150) == cursorColour(1, 4), on);
    }
}

// A script's --cursor, not "Mauszeiger aufnehmen", says whether its capture holds the pointer.
TEST_F(Handler, AScriptsCursorFlagDecidesThePointerWhateverTheSetting) {
    std::string answer;
    const HWND caller = createOwnerWindow("KelvoraTestCaller", "caller", keptAnswer, &answer);
    ASSERT_TRUE(caller);
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "--cursor, the setting off" : "no --cursor, the setting on");
        m_handler.reset();
        writeUserConfig(flag ? "WindowSelectorVisible=0\r\n" : "CaptureCursor=1\r\nWindowSelectorVisible=0\r\n");
        ASSERT_NO_FATAL_FAILURE(restartHandler());
        const CursorShown pointer(RECT{100, 80, 400, 280}, 32, POINT{4, 4}, POINT{200, 150});
        ASSERT_TRUE(pointer.shown());
        CommandRequest request;
        request.commandLine.kind = CaptureKind::Screen;
        request.commandLine.clipboard = true;
        request.commandLine.cursor = flag;
        request.answerTo = static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(caller));
        request.ticket = flag ? 1 : 2;
        const std::string text = encodeRequest(request);
        COPYDATASTRUCT data{COMMAND_REQUEST_DATA, DWORD(text.size()), const_cast<char*>(text.data())};
        answer.clear();
        const DWORD before = m_clip.sequence();
        ASSERT_EQ(
            SendMessageA(window(), WM_COPYDATA, reinterpret_cast<WPARAM>(caller), reinterpret_cast<LPARAM>(&data)),
            COMMAND_REQUEST_TAKEN);
        ASSERT_TRUE(waitFor([&] { return !answer.empty(); }));
        const std::optional<CommandOutcome> outcome = decodeOutcome(answer);
        ASSERT_TRUE(outcome) << answer;
        EXPECT_EQ(outcome->exitCode, 0);
        ASSERT_EQ(m_clip.settledDelta(before), m_oneCopy);
        // The cursor's opaque ring, one pixel right of its left edge, at the hot spot's height.
        EXPECT_EQ(dibPixel(m_clip.dib(), 200 - 4 + 1, 150) == cursorColour(1, 4), flag);
    }
    DestroyWindow(caller);
}

// What the handler asks Explorer for, noted instead of opening its windows: the files it selects in
// their folder (SHOpenFolderAndSelectItems with one whole item), the folders it opens alone.
std::vector<std::string> g_selected;
std::vector<std::string> g_opened;

HRESULT WINAPI notedSelect(PCIDLIST_ABSOLUTE item, UINT count, PCUITEMID_CHILD_ARRAY, DWORD) {
    char path[MAX_PATH] = {};
    SHGetPathFromIDListA(item, path);
    g_selected.push_back(count == 0 ? std::string(path) : "<several items>");
    return S_OK;
}

HINSTANCE WINAPI notedOpen(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
    g_opened.push_back(std::string(verb ? verb : "<no verb>") + " " + (file ? file : "") + (parameters ? " ?" : ""));
    return reinterpret_cast<HINSTANCE>(42);  // above 32: done
}

bool sameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The handler with saving on (into a folder of the scratch folder, base name "shot", no clipboard
// copy) and the balloon after each save; Explorer's calls go to the notes above, the shell's
// calls through a relay that notes the balloons.
class CaptureFolder : public Handler {
protected:
    void SetUp() override {
        Handler::SetUp();
        g_selected.clear();
        g_opened.clear();
        m_folder = m_scratch + "\\shots\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        ASSERT_TRUE(m_relay.inFront());
        ASSERT_NO_FATAL_FAILURE(restartWith("SaveToFile=1\r\nNotifySaved=1\r\n"));
    }
    void TearDown() override {
        m_handler.reset();
        setSnipping(-1);
        Handler::TearDown();
    }
    void restartWith(const std::string& settings) {
        m_handler.reset();
        writeUserConfig("CopyToClipboard=0\r\nBaseName=shot\r\nSavePath=" + m_folder + "\r\n" + settings);
        restartHandler();
    }
    // The whole screen from the menu's command, and the balloon the save brings: false when none came.
    bool captureAndWaitForBalloon() {
        const size_t before = m_relay.balloons().size();
        SendMessageA(window(), WM_COMMAND, ID_WHOLE_SCREEN, 0);
        PostMessageA(window(), WM_TIMER, IDT_MENU_CLOSED, 0);
        return waitFor([&] { return m_relay.balloons().size() > before; }, 8000);
    }
    void openFolderFromMenu() { SendMessageA(window(), WM_COMMAND, ID_OPEN_FOLDER, 0); }
    // Windows' "open screen snipping with Print" switch; -1 removes it.
    static void setSnipping(int value) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Keyboard", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        const DWORD data = DWORD(value);
        if (value < 0) RegDeleteValueA(key, "PrintScreenKeyForSnippingEnabled");
        else
            RegSetValueExA(key, "PrintScreenKeyForSnippingEnabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                           sizeof data);
        RegCloseKey(key);
    }

    TrayRelay m_relay;
    const SystemCallOverride<decltype(SystemCalls::shOpenFolderAndSelectItems)> m_select{
        &SystemCalls::shOpenFolderAndSelectItems, notedSelect};
    const SystemCallOverride<decltype(SystemCalls::shellExecute)> m_open{&SystemCalls::shellExecute, notedOpen};
    std::string m_folder;
};

// The folder opens alone until a file was saved there; then with the file selected, from the menu
// and from a click on the balloon that names it (once per balloon), and alone again once the file
// has gone from there.
TEST_F(CaptureFolder, OpensWithTheFileSavedLastSelectedAndTheBalloonNamesIt) {
    openFolderFromMenu();
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_TRUE(sameText(g_opened[0], "open " + m_folder)) << g_opened[0];
    EXPECT_TRUE(g_selected.empty());

    ASSERT_TRUE(captureAndWaitForBalloon());
    const std::string file = m_folder + "shot001.png";
    EXPECT_EQ(m_relay.balloons().back(), "Gespeichert: " + file);
    // Quiet: no sound, and no warning's icon.
    EXPECT_EQ(m_relay.balloonIcons().back(), DWORD(NIIF_NONE | NIIF_NOSOUND));
    ASSERT_FALSE(readFile(file).empty());
    openFolderFromMenu();
    ASSERT_EQ(g_selected.size(), 1u);
    EXPECT_TRUE(sameText(g_selected[0], file)) << g_selected[0];

    ASSERT_TRUE(m_relay.clickBalloon());
    ASSERT_TRUE(waitFor([] { return g_selected.size() == 2; }));
    EXPECT_TRUE(sameText(g_selected[1], file)) << g_selected[1];
    ASSERT_TRUE(m_relay.clickBalloon());
    EXPECT_FALSE(waitFor([] { return g_selected.size() > 2; }, 500));

    ASSERT_TRUE(DeleteFileA(file.c_str()));
    openFolderFromMenu();
    EXPECT_EQ(g_selected.size(), 2u);
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_TRUE(sameText(g_opened[1], "open " + m_folder)) << g_opened[1];
    EXPECT_EQ(g_opened.size() + g_selected.size(), 4u);
}

// The state of the tray menu's folder item, read while the menu is open (a real right click on the
// icon), which Escape then closes; ~0 when no menu came.
UINT folderItemState() {
    std::atomic<UINT> state{~0u};
    std::atomic<bool> done{false};
    std::thread hands([&] {
        const POINT icon = trayIconCentre();
        WindowQuery menus;
        menus.processId = GetCurrentProcessId();
        menus.className = "#32768";
        HWND menu = nullptr;
        if (xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3") &&
            waitFor([&] { return (menu = findWindow(menus)) != nullptr; })) {
            if (HMENU popup = reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0)))
                state = GetMenuState(popup, ID_OPEN_FOLDER, MF_BYCOMMAND);
            pressKeys({VK_ESCAPE});
            waitFor([&] { return findWindow(menus) == nullptr; });
        }
        done = true;
    });
    waitFor([&] { return done.load(); }, 15000);
    hands.join();
    return state;
}

// Without saving there is no capture folder: the item is greyed and the command opens nothing.
// Without the notice a save brings no balloon.
TEST_F(CaptureFolder, TheMenuGreysTheFolderWithoutSavingAndNoBalloonComesWithoutTheNotice) {
    const struct {
        const char* what;
        const char* settings;
        bool greyed;
    } cases[] = {{"saving and its notice", "SaveToFile=1\r\nNotifySaved=1\r\n", false},
                 {"saving alone", "SaveToFile=1\r\n", false},
                 {"no saving", "SaveToFile=0\r\nCopyToClipboard=1\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(restartWith(c.settings));
        const UINT state = folderItemState();
        ASSERT_NE(state, ~0u) << "no menu";
        EXPECT_EQ((state & MF_GRAYED) != 0, c.greyed);
        if (c.greyed) {
            g_opened.clear();
            openFolderFromMenu();
            EXPECT_TRUE(g_opened.empty());
            EXPECT_TRUE(g_selected.empty());
        }
    }
    // Saving without the notice: the file, and no balloon.
    ASSERT_NO_FATAL_FAILURE(restartWith("SaveToFile=1\r\n"));
    EXPECT_FALSE(captureAndWaitForBalloon());
    EXPECT_FALSE(readFile(m_folder + "shot001.png").empty());
}

// Closes any message box of this process that opens while it lives, counting them.
class BoxCloser {
public:
    BoxCloser() { m_timer = SetTimer(nullptr, 0, 50, close); }
    ~BoxCloser() { KillTimer(nullptr, m_timer); }
    static int closed() { return s_closed; }

private:
    static void CALLBACK close(HWND, UINT, UINT_PTR, DWORD) {
        WindowQuery boxes;
        boxes.processId = GetCurrentProcessId();
        boxes.className = "#32770";
        if (HWND box = findWindow(boxes)) {
            ++s_closed;
            PostMessageA(box, WM_COMMAND, IDNO, 0);
        }
    }
    UINT_PTR m_timer = 0;
    static inline int s_closed = 0;
};

// The busy-keys balloon that offers to take Print from Windows, then the balloon of a save: a
// click goes to the one shown, which opens the folder and asks nothing about Print.
TEST_F(CaptureFolder, AClickOnTheSavedBalloonAfterTheBusyKeysBalloonOpensTheFolderAndAsksNothing) {
    setSnipping(1);
    m_handler.reset();
    ASSERT_TRUE(RegisterHotKey(m_clip.window(), kHeldId, 0, VK_SNAPSHOT));
    const size_t before = m_relay.balloons().size();
    ASSERT_NO_FATAL_FAILURE(restartWith("SaveToFile=1\r\nNotifySaved=1\r\n"));
    ASSERT_TRUE(waitFor([&] { return m_relay.balloons().size() > before; }, 8000));
    ASSERT_NE(m_relay.balloons().back().find("Druck"), std::string::npos) << m_relay.balloons().back();
    ASSERT_TRUE(captureAndWaitForBalloon());
    EXPECT_EQ(m_relay.balloons().back(), "Gespeichert: " + m_folder + "shot001.png");
    const BoxCloser boxes;
    const int closedBefore = BoxCloser::closed();
    ASSERT_TRUE(m_relay.clickBalloon());
    EXPECT_TRUE(waitFor([] { return g_selected.size() == 1; }));
    EXPECT_FALSE(waitFor([&] { return BoxCloser::closed() != closedBefore; }, 1000));
    UnregisterHotKey(m_clip.window(), kHeldId);
}

// Saving on, each save held on its way to its name for as long as a row asks. The handler runs on
// this thread; the keys (X's, which repeat a held key as a keyboard does) and the other program
// holding the clipboard come from another, as from the user's hands.
class BusyHandler : public Handler {
protected:
    void SetUp() override {
        Handler::SetUp();
        m_folder = m_scratch + "\\busy\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_handler.reset();
        writeUserConfig("SaveToFile=1\r\nCopyToClipboard=1\r\nFileType=3\r\nBaseName=busy\r\nSavePath=" + m_folder +
                        "\r\n");
        restartHandler();
        setClosedFileHook([this](const std::string&) { Sleep(m_saveHeldMs); });
    }
    void TearDown() override {
        m_handler.reset();
        setClosedFileHook({});
        Handler::TearDown();
    }
    int files() const { return countFiles(m_folder + "busy*.bmp"); }
    // True once the handler's thread stops answering: a capture holds it.
    bool handlerBusy() const {
        DWORD_PTR answer;
        return SendMessageTimeoutA(window(), WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer) == 0;
    }
    std::string m_folder;
    std::atomic<DWORD> m_saveHeldMs{0};
};

// X's keys, then F20, a hotkey of a window of the calling thread: its WM_HOTKEY tells that every
// key before it has been handed on (xdotool gives no process to wait for), so a held key never runs
// into the next row's keys.
bool typeOnX(const std::string& keys) {
    const int id = 0x7FE0;
    HWND marker = CreateWindowExA(0, "STATIC", "keys typed", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    bool done = false;
    if (marker && RegisterHotKey(marker, id, 0, VK_F20)) {
        if (xdotool(keys + " key F20")) {
            const DWORD end = GetTickCount() + 10000;
            MSG msg;
            while (!done && LONG(end - GetTickCount()) > 0) {
                done = PeekMessageA(&msg, marker, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) && msg.wParam == WPARAM(id);
                if (!done) Sleep(10);
            }
        }
        UnregisterHotKey(marker, id);
    }
    if (marker) DestroyWindow(marker);
    return done;
}

// While the first capture holds the thread (another program keeps the clipboard 250 ms, the
// clipboard's wait) or its file takes a second, the second press comes out of the queue while its
// key may be down again: a press that followed a release is a capture all the same. One press held
// a second, which the system repeats, stays one capture.
TEST_F(BusyHandler, EveryPressAfterAReleaseIsACaptureOfItsOwn) {
    const char* tapThenTap = "keydown Print sleep 0.02 keyup Print sleep 0.08 keydown Print sleep 0.02 keyup Print";
    const char* tapThenHold = "keydown Print sleep 0.02 keyup Print sleep 0.08 keydown Print sleep 0.5 keyup Print";
    const struct {
        const char* what;
        bool clipboardHeld;
        DWORD saveHeldMs;
        const char* keys;
        int captures;
    } rows[] = {
        {"clipboard free, tap + tap 100 ms later", false, 0, tapThenTap, 2},
        {"clipboard free, tap + hold 0.5 s", false, 0, tapThenHold, 2},
        {"clipboard held 250 ms, tap + tap 100 ms later", true, 0, tapThenTap, 2},
        {"clipboard held 250 ms, tap + hold 0.5 s", true, 0, tapThenHold, 2},
        {"a save held 1 s, tap + tap 100 ms later", false, 1000, tapThenTap, 2},
        {"a save held 1 s, tap + hold 0.5 s", false, 1000, tapThenHold, 2},
        {"one press held 1 s", false, 0, "keydown Print sleep 1 keyup Print", 1},
    };
    int saved = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_saveHeldMs = row.saveHeldMs;
        std::unique_ptr<ClipboardHolder> holder;
        if (row.clipboardHeld) {
            holder = std::make_unique<ClipboardHolder>();
            ASSERT_TRUE(holder->holding());
        }
        const DWORD before = m_clip.sequence();
        std::atomic<bool> done{false}, keysTyped{false}, sawBusy{false};
        std::thread hands([&] {
            std::thread keys([&] { keysTyped = typeOnX(row.keys); });
            if (holder) {
                sawBusy = waitFor([&] { return handlerBusy(); }, 3000);
                Sleep(250);  // the other program's hold itself, from the first capture's wait on
                holder->release();
            }
            keys.join();
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done.load(); }, 15000));
        hands.join();
        ASSERT_TRUE(keysTyped);
        EXPECT_TRUE(!holder || sawBusy) << "the first capture never waited for the clipboard";
        EXPECT_EQ(copiesSince(before, 5000), DWORD(row.captures));
        saved += row.captures;
        EXPECT_TRUE(waitFor([&] { return files() >= saved; }, 5000));
        waitFor([] { return false; }, row.saveHeldMs);  // a further save would be done by now
        EXPECT_EQ(files(), saved);
        saved = files();
    }
}

// Alt+Print waits for the clipboard that another program keeps, and Print is tapped and then held
// meanwhile: the same key under other modifiers, each press after a release a capture of its own.
TEST_F(BusyHandler, PrintPressedWhileAnAltPrintWaitsIsACaptureOfItsOwn) {
    TestWindow front(
        200, 150, 180, 110, [](int, int) { return RGB(0, 128, 128); }, nullptr, "Front", 0);
    ASSERT_TRUE(front.waitShown(90, 55));
    SetForegroundWindow(front.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
    ClipboardHolder holder;
    ASSERT_TRUE(holder.holding());
    const DWORD before = m_clip.sequence();
    std::atomic<bool> done{false}, typed{false}, sawBusy{false};
    std::thread hands([&] {
        std::thread keys([&] {
            typed = typeOnX(
                "keydown alt keydown Print sleep 0.02 keyup Print keyup alt sleep 0.05 keydown Print sleep 0.02 "
                "keyup Print sleep 0.08 keydown Print sleep 0.5 keyup Print");
        });
        sawBusy = waitFor([&] { return handlerBusy(); }, 3000);
        Sleep(250);  // the other program's hold itself, from the first capture's wait on
        holder.release();
        keys.join();
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done.load(); }, 15000));
    hands.join();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(sawBusy) << "the first capture never waited for the clipboard";
    EXPECT_EQ(copiesSince(before, 5000), 3u);
    EXPECT_TRUE(waitFor([&] { return files() == 3; }, 5000));
}

// Raw input that never tells the key's release, as Windows gives a program none while a window of
// higher rights is in front: the key's own state, asked once the queue is empty, ends the watch,
// and the next press is a capture.
BOOL WINAPI deafKeyboard(PCRAWINPUTDEVICE, UINT, UINT) { return TRUE; }

TEST_F(BusyHandler, APressAfterAReleaseThatRawInputMissedIsACaptureToo) {
    const SystemCallOverride deaf(&SystemCalls::registerRawInputDevices, deafKeyboard);
    const DWORD before = m_clip.sequence();
    std::atomic<bool> done{false}, typed{false};
    std::thread hands([&] {
        typed = typeOnX("keydown Print sleep 0.3 keyup Print sleep 0.3 keydown Print sleep 0.02 keyup Print");
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done.load(); }, 15000));
    hands.join();
    ASSERT_TRUE(typed);
    EXPECT_EQ(copiesSince(before, 5000), 2u);
    EXPECT_TRUE(waitFor([&] { return files() == 2; }, 5000));
}

}  // namespace
