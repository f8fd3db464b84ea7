// The handler of the program's own code, created in this test's process with its real objects, and
// fed the messages the system would send it: the waits of its timers are played through here
// without the running program.
#include <windows.h>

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

#include "app/HotkeyNotice.h"
#include "app/Hotkeys.h"
#include "app/MessageHandler.h"
#include "app/Messages.h"
#include "capture/ImageFile.h"
#include "settings/ConfigFile.h"
#include "tests/e2e/Dib.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/support/SystemCallOverride.h"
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
// pixel is the screen point (left, top), or on the screen now.
int buttonPixelsIn(const std::vector<unsigned char>& dib, const RECT& button, int left, int top) {
    int shown = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x)
            shown += dibPixel(dib, x - left, y - top) != underTheButton(x, y);
    return shown;
}
int buttonPixelsOnScreen(const RECT& button) {
    const std::vector<DWORD> pixels = screenPixels(button);
    int shown = 0, at = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x, ++at) {
            const DWORD p = pixels[at];
            shown += RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF) != underTheButton(x, y);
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
             // The selector shows the frozen picture over everything, the button too.
             EXPECT_EQ(buttonPixelsOnScreen(r), 0) << "the frozen picture";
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
