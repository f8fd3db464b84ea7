#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "handles/Win32Handles.h"
#include "resources/WindowNames.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WinTestMain.h"

namespace {

// A window of a plain colour, made the foreground window, as the user's window would be.
void makeForeground(const TestWindow& window) {
    SetForegroundWindow(window.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
}

// Presses the keys and returns how far the clipboard sequence moved once it settled.
DWORD pressAndSettle(ClipboardWatch& clip, std::initializer_list<WORD> keys, DWORD timeoutMs = 5000) {
    const DWORD before = clip.sequence();
    pressKeys(keys);
    return clip.settledDelta(before, timeoutMs);
}

// The box a second start shows where the running copy gives no answer.
HWND alreadyRunningBox() { return FindWindowA("#32770", "Kelvora"); }

TEST_F(E2e, ASecondStartOpensTheSettingsOfTheFirstAndEndsWithoutABox) {
    KelvoraProcess first(m_scratch);
    ASSERT_TRUE(first.waitReady());
    const auto grey = [](int, int) { return RGB(128, 128, 128); };
    TestWindow other(100, 100, 300, 200, grey, nullptr, "Other", 0);
    WindowQuery dialogs;
    dialogs.processId = GetProcessId(first.handle());
    dialogs.title = "Kelvora - Einstellungen";
    HWND dialog = nullptr;
    // Once with no dialog open, once with the open one behind another window.
    for (const char* round : {"no dialog open", "the dialog open behind another window"}) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(makeForeground(other));
        KelvoraProcess second(m_scratch);
        ASSERT_TRUE(second.started());
        bool boxSeen = false;
        EXPECT_TRUE(waitFor(
            [&] {
                boxSeen = boxSeen || alreadyRunningBox();
                return WaitForSingleObject(second.handle(), 0) == WAIT_OBJECT_0;
            },
            10000));
        EXPECT_EQ(second.waitExit(), 0);
        EXPECT_TRUE(
            waitFor([&] { return (dialog = findWindow(dialogs)) != nullptr && GetForegroundWindow() == dialog; }));
        EXPECT_EQ(countWindows(dialogs), 1);
        EXPECT_FALSE(boxSeen || alreadyRunningBox());
    }
    ASSERT_TRUE(dialog);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(waitFor([&] { return countWindows(dialogs) == 0; }));
    // The window in front at the second start has the keyboard again.
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == other.hwnd(); }));

    // The first copy goes on working.
    ClipboardWatch clip;
    EXPECT_GT(pressAndSettle(clip, {VK_SNAPSHOT}), 0u);
    EXPECT_EQ(first.close(), 0);
}

// A window of the handler's class and title whose thread never handles a message: a running
// copy that hangs.
class HungHandler {
public:
    HungHandler() : m_stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, made] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = HANDLER_WINDOW_CLASS;
            RegisterClassA(&wc);
            HWND window = CreateWindowExA(0, HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE, 0, 0, 0, 300, 100, nullptr,
                                          nullptr, wc.hInstance, nullptr);
            m_window = window;
            SetEvent(made);
            WaitForSingleObject(m_stop, INFINITE);
            DestroyWindow(window);
            UnregisterClassA(HANDLER_WINDOW_CLASS, wc.hInstance);
        });
        WaitForSingleObject(made, 5000);
        CloseHandle(made);
    }
    ~HungHandler() {
        SetEvent(m_stop);
        m_thread.join();
        CloseHandle(m_stop);
    }
    HungHandler(const HungHandler&) = delete;
    HungHandler& operator=(const HungHandler&) = delete;
    bool made() const { return m_window != nullptr; }

private:
    HANDLE m_stop;
    HWND m_window = nullptr;
    std::thread m_thread;
};

TEST_F(E2e, ASecondStartShowsTheBoxWhereTheRunningCopyGivesNoAnswer) {
    struct Case {
        const char* what;
        bool hungWindow;
        const char* config;
        const char* text;  // Windows-1252, as the ANSI box shows it
    };
    // In the language the running copy speaks: the stored choice, else the display language's.
    const Case cases[] = {
        {"the mutex held, no handler window", false, "", "Kelvora l\xE4uft bereits!"},
        {"a handler that hangs", true, "", "Kelvora l\xE4uft bereits!"},
        {"English chosen", false, "Language=en\r\n", "Kelvora is already running."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeFolder(userConfigFolder());
        if (*c.config) writeUserConfig(c.config);
        KernelHandle mutex(CreateMutexA(nullptr, TRUE, "KLVSingleInstanceChecker"));
        ASSERT_TRUE(mutex);
        std::unique_ptr<HungHandler> hung;
        if (c.hungWindow) {
            hung = std::make_unique<HungHandler>();
            ASSERT_TRUE(hung->made());
        }
        const DWORD started = GetTickCount();
        KelvoraProcess second(m_scratch);
        ASSERT_TRUE(second.started());
        HWND box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = alreadyRunningBox()) != nullptr; }, 10000));
        // Not before the running copy had its time to answer.
        EXPECT_GE(GetTickCount() - started, 1900u);
        char text[128] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(second.waitExit(), 0);
    }
}

TEST_F(RunningKelvora, PrintPutsOneWholeScreenCaptureOnTheClipboard) {
    const auto pattern = [](int x, int y) { return RGB((x * 7) & 0xFF, (y * 3) & 0xFF, (x + y) & 0xFF); };
    const int left = 300, top = 200;
    TestWindow window(left, top, 160, 120, pattern);
    ASSERT_TRUE(window.waitShown(80, 60));
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    EXPECT_EQ(pressAndSettle(m_clip, {VK_SNAPSHOT}), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_EQ(dib.size(), 40u + size_t(w) * h * 4);
    EXPECT_EQ(dibWidth(dib), w);
    EXPECT_EQ(dibHeight(dib), h);
    // The screen's pixels, where the window lies on it.
    const int dx = left - GetSystemMetrics(SM_XVIRTUALSCREEN), dy = top - GetSystemMetrics(SM_YVIRTUALSCREEN);
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) wrong += dibPixel(dib, dx + x, dy + y) != pattern(x, y);
    EXPECT_EQ(wrong, 0);
    // And no second capture follows.
    const DWORD settled = m_clip.sequence();
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(m_clip.sequence(), settled);
    EXPECT_TRUE(m_clip.dib() == dib);
    EXPECT_EQ(m_kelvora->close(), 0);
}

// Another program has the clipboard open for 200 ms after the key press: the program waits for
// it, and the capture arrives once.
TEST_F(RunningKelvora, BusyClipboardStillGetsTheCaptureOnce) {
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    const DWORD before = m_clip.sequence();
    ClipboardHolder holder;
    ASSERT_TRUE(holder.holding());
    const DWORD pressed = GetTickCount();
    pressKeys({VK_SNAPSHOT});
    waitFor([&] { return GetTickCount() - pressed >= 200; }, 1000);
    DWORD_PTR answer;
    EXPECT_EQ(SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer), 0)
        << "the program should still be waiting for the clipboard";
    EXPECT_EQ(m_clip.sequence(), before);
    holder.release();
    EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EXPECT_EQ(m_clip.dib().size(), 40u + size_t(w) * h * 4);
    EXPECT_EQ(m_kelvora->close(), 0);
}

TEST_F(RunningKelvora, AltPrintCapturesTheForegroundWindow) {
    const auto teal = [](int, int) { return RGB(0, 128, 128); };
    TestWindow window(200, 150, 180, 110, teal, nullptr, "Foreground", 0);
    ASSERT_TRUE(window.waitShown(90, 55));
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    ASSERT_NO_FATAL_FAILURE(makeForeground(window));
    EXPECT_EQ(pressAndSettle(m_clip, {VK_MENU, VK_SNAPSHOT}), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dib.size(), 40u + 180 * 110 * 4);
    EXPECT_EQ(dibWidth(dib), 180);
    EXPECT_EQ(dibHeight(dib), 110);
    int wrong = 0;
    for (size_t i = 40; i < dib.size(); i += 4) wrong += !(dib[i] == 128 && dib[i + 1] == 128 && dib[i + 2] == 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m_kelvora->close(), 0);
}

// A window whose program no longer takes its messages: Alt+Print copies what the screen shows of
// it while it is still hung, and never waits for it to print itself (PrintWindow would, and with
// the window in another process Wine's PrintWindow draws nothing at all).
TEST_F(RunningKelvora, AltPrintCopiesAHungWindowFromTheScreenWithoutWaitingForIt) {
    writeUserConfig("UsePrintWindow=1\r\n");
    const auto shown = [](int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 90); };
    const auto printed = [](int, int) { return RGB(200, 0, 200); };
    std::atomic<bool> hang{false};
    // The window's thread stops at its next paint, as a busy program does; the screen keeps its picture.
    const Pattern paint = [&](int x, int y) {
        if (hang.exchange(false)) Sleep(9000);
        return shown(x, y);
    };
    TestWindow window(200, 150, 180, 110, paint, printed, "Hung", 0);
    ASSERT_TRUE(window.waitShown(179, 109));
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    ASSERT_NO_FATAL_FAILURE(makeForeground(window));
    hang = true;
    RECT corner{0, 0, 1, 1};
    InvalidateRect(window.hwnd(), &corner, FALSE);
    // Windows calls a window hung after 5 s without a look at its messages.
    ASSERT_TRUE(waitFor([&] { return IsHungAppWindow(window.hwnd()) != FALSE; }, 8000));
    const DWORD before = m_clip.sequence();
    pressKeys({VK_MENU, VK_SNAPSHOT});
    ASSERT_TRUE(waitFor([&] { return m_clip.sequence() != before; }, 8000));
    EXPECT_TRUE(IsHungAppWindow(window.hwnd())) << "the copy waited for the window";
    EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dib.size(), 40u + 180 * 110 * 4);
    EXPECT_EQ(mismatches(dib, shown, 0, 0), 0);
    EXPECT_EQ(m_kelvora->close(), 0);
}

// A held key repeats where the system ignores MOD_NOREPEAT (Wine does, about 15 times a second):
// one press is one capture all the same, and the next press is the next one.
TEST_F(RunningKelvora, PrintHeldForASecondGivesOneCopyAndOneFile) {
    const std::string folder = m_scratch + "\\held\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    writeUserConfig("SaveToFile=1\r\nSavePath=" + folder + "\r\nBaseName=held\r\nFileType=3\r\n");
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    const auto down = [] { return (GetAsyncKeyState(VK_SNAPSHOT) & 0x8000) != 0; };
    const struct {
        const char* what;
        const char* keys;
        bool held;
        int files;
    } presses[] = {
        {"held for a second", "keydown Print sleep 1 keyup Print", true, 1},
        {"then tapped", "keydown Print sleep 0.02 keyup Print", false, 2},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.what);
        const DWORD before = m_clip.sequence();
        ASSERT_TRUE(xdotool(press.keys));
        if (press.held) {
            ASSERT_TRUE(waitFor(down, 3000));
            ASSERT_TRUE(waitFor([&] { return !down(); }, 3000));
        }
        EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
        EXPECT_TRUE(waitFor([&] { return countFiles(folder + "*.bmp") == press.files; }));
        EXPECT_EQ(countFiles(folder + "*"), press.files + 2);  // and "." and ".."
    }
    EXPECT_EQ(m_kelvora->close(), 0);
}

// Print tapped, then pressed again 100 ms later and held half a second, while another program
// keeps the clipboard for 250 ms: the first capture waits for it, and the second press comes out of
// the queue with its key down again. It followed a release: a capture of its own.
TEST_F(RunningKelvora, APressAfterAReleaseIsACaptureOfItsOwnWhileTheFirstWaitsForTheClipboard) {
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    ClipboardHolder holder;
    ASSERT_TRUE(holder.holding());
    const DWORD before = m_clip.sequence();
    ASSERT_TRUE(xdotool("keydown Print sleep 0.02 keyup Print sleep 0.08 keydown Print sleep 0.5 keyup Print"));
    DWORD_PTR answer;
    EXPECT_TRUE(waitFor(
        [&] { return SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer) == 0; }, 3000))
        << "the first capture never waited for the clipboard";
    // The other program's hold itself, from the first capture's wait on.
    const DWORD busy = GetTickCount();
    waitFor([&] { return GetTickCount() - busy >= 250; }, 1000);
    holder.release();
    EXPECT_EQ(m_clip.settledDelta(before), 2 * m_oneCopy);
    EXPECT_EQ(m_kelvora->close(), 0);
}

// A window with the system's own frame and caption, on the test's thread (waits pump it).
class FramedWindow {
public:
    FramedWindow(int x, int y, int w, int h, int show) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = "KelvoraFramedTestWindow";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, wc.lpszClassName, "Framed", WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ShowWindow(m_window, show);
        UpdateWindow(m_window);
    }
    ~FramedWindow() { DestroyWindow(m_window); }
    FramedWindow(const FramedWindow&) = delete;
    FramedWindow& operator=(const FramedWindow&) = delete;
    HWND hwnd() const { return m_window; }

private:
    HWND m_window;
};

// Windows as people have them: maximized with a frame that reaches past the screen's edges, and
// pushed partly off the screen. Alt+Print copies what the screen shows of them, nothing from beyond.
TEST_F(RunningKelvora, AltPrintCopiesOnlyTheOnScreenPartOfAWindow) {
    // Compared with the screen, which would show the button over the maximized window: it is in no
    // capture.
    writeUserConfig("WindowSelectorVisible=0\r\n");
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const struct {
        const char* what;
        int x, y, w, h, show;
    } rows[] = {
        {"maximized with a frame", 100, 100, 400, 300, SW_SHOWMAXIMIZED},
        {"at x = -100", -100, 200, 300, 200, SW_SHOWNORMAL},
        {"beyond the bottom right corner", 1100, 900, 300, 250, SW_SHOWNORMAL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FramedWindow window(row.x, row.y, row.w, row.h, row.show);
        SetForegroundWindow(window.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
        pumpMessages(200);  // drawn
        RECT rect{}, shown{};
        GetWindowRect(window.hwnd(), &rect);
        ASSERT_TRUE(IntersectRect(&shown, &rect, &screen));
        const DWORD before = m_clip.sequence();
        pressKeys({VK_MENU, VK_SNAPSHOT});
        ASSERT_EQ(m_clip.settledDelta(before), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        EXPECT_EQ(dibWidth(dib), shown.right - shown.left)
            << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom;
        EXPECT_EQ(dibHeight(dib), shown.bottom - shown.top);
        EXPECT_EQ(mismatchesWithScreen(dib, shown), 0);
    }
    EXPECT_EQ(m_kelvora->close(), 0);
}

TEST_F(E2e, FreshSettingsHoldThePrintKeysAndNoEmptyHotkey) {
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_ALT, VK_SNAPSHOT));
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_CONTROL, VK_SNAPSHOT));
    // Nothing holds "no modifier, key 0": a key event with virtual key 0 starts no capture.
    EXPECT_FALSE(hotkeyHeldElsewhere(0, 0));
    ClipboardWatch clip;
    EXPECT_EQ(pressAndSettle(clip, {0}, 1000), 0u);
    EXPECT_EQ(kelvora.close(), 0);
}

TEST_F(E2e, PrintKeysWithoutAnActionAreLeftToOtherPrograms) {
    // "Nichts tun" and values no action has (hand-edited) leave the key to other programs.
    struct Case {
        const char* config;
        bool print, altPrint, ctrlPrint;
    };
    const Case cases[] = {
        {"PrintAction=0\r\n", false, true, true},
        {"PrintAction=8\r\n", false, true, true},  // the first value beyond the eight actions
        {"PrintAction=0\r\nAltPrintAction=-1\r\nCtrlPrintAction=9\r\n", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        writeUserConfig(c.config);
        KelvoraProcess kelvora(m_scratch);
        ASSERT_TRUE(kelvora.waitReady());
        EXPECT_EQ(hotkeyHeldElsewhere(0, VK_SNAPSHOT), c.print);
        EXPECT_EQ(hotkeyHeldElsewhere(MOD_ALT, VK_SNAPSHOT), c.altPrint);
        EXPECT_EQ(hotkeyHeldElsewhere(MOD_CONTROL, VK_SNAPSHOT), c.ctrlPrint);
        ClipboardWatch clip;
        EXPECT_EQ(pressAndSettle(clip, {VK_SNAPSHOT}, 1000), 0u);
        EXPECT_EQ(kelvora.close(), 0);
    }
}

TEST_F(RunningKelvora, PrintKeysRunTheUserHotkeysHandlingOnceEach) {
    // Ctrl+Shift+S for the whole screen; Print bound to the same action goes through id 1.
    writeUserConfig("CaptureScreenHotkey=011083\r\nCaptureWindowHotkey=0000123\r\n");
    const auto olive = [](int, int) { return RGB(128, 128, 0); };
    TestWindow window(240, 180, 150, 90, olive, nullptr, "Foreground", 0);
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    ASSERT_NO_FATAL_FAILURE(makeForeground(window));
    const size_t screenBytes =
        40u + size_t(GetSystemMetrics(SM_CXVIRTUALSCREEN)) * GetSystemMetrics(SM_CYVIRTUALSCREEN) * 4;
    struct Case {
        const char* what;
        std::initializer_list<WORD> keys;
        size_t bytes;
    };
    const Case cases[] = {
        {"Ctrl+Shift+S", {VK_CONTROL, VK_SHIFT, 'S'}, screenBytes},
        {"Print", {VK_SNAPSHOT}, screenBytes},
        {"F12 alone", {VK_F12}, 40u + 150 * 90 * 4},  // a bare key with no modifier
        {"Alt+Print", {VK_MENU, VK_SNAPSHOT}, 40u + 150 * 90 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pressAndSettle(m_clip, c.keys), m_oneCopy);
        EXPECT_EQ(m_clip.dib().size(), c.bytes);
    }
    EXPECT_EQ(m_kelvora->close(), 0);
}

TEST_F(E2e, CloseFromOutsideEndsWithZeroAndReleasesEverything) {
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    ASSERT_EQ(countKelvoras(), 1);
    EXPECT_EQ(kelvora.close(), 0);
    EXPECT_EQ(countKelvoras(), 0);
    EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
    EXPECT_FALSE(hotkeyHeldElsewhere(MOD_ALT, VK_SNAPSHOT));
    // The single-copy mutex is gone with it: a new start runs normally.
    KelvoraProcess again(m_scratch);
    EXPECT_TRUE(again.waitReady());
    EXPECT_EQ(again.close(), 0);
}

}  // namespace
