// The six registrations of the handler window, made on a real window of this test through the
// real RegisterHotKey; a stand-in in front of it notes what each call asks for and can refuse
// calls the way an older Windows or another program would.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/Hotkeys.h"
#include "app/Messages.h"
#include "settings/Settings.h"
#include "tests/e2e/KelvoraProcess.h"

namespace {

struct Call {
    int id;
    UINT modifiers;
    UINT key;
};

std::vector<Call> calls;
enum class Refuse { Nothing, NoRepeatFlag, Everything } refuse = Refuse::Nothing;

BOOL WINAPI standIn(HWND window, int id, UINT modifiers, UINT key) {
    calls.push_back({id, modifiers, key});
    if (refuse == Refuse::Everything || (refuse == Refuse::NoRepeatFlag && (modifiers & MOD_NOREPEAT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return RegisterHotKey(window, id, modifiers, key);
}

Hotkey hotkey(bool alt, bool ctrl, bool shift, std::uint32_t key) {
    Hotkey h;
    h.m_alt = alt;
    h.m_ctrl = ctrl;
    h.m_shift = shift;
    h.m_keyCode = key;
    return h;
}

struct Combination {
    int id;
    UINT modifiers;
    UINT key;
};

// All six in use: three user hotkeys of the test's choosing and the Print keys with their defaults.
const Combination kSix[] = {
    {HOTKEY_CAPTURE_SCREEN, MOD_CONTROL | MOD_SHIFT, VK_F9},
    {HOTKEY_CAPTURE_WINDOW, MOD_ALT | MOD_SHIFT, VK_F10},
    {HOTKEY_SELECT_REGION, MOD_CONTROL | MOD_ALT, VK_F11},
    {HOTKEY_PRINT, 0, VK_SNAPSHOT},
    {HOTKEY_ALT_PRINT, MOD_ALT, VK_SNAPSHOT},
    {HOTKEY_CTRL_PRINT, MOD_CONTROL, VK_SNAPSHOT},
};

Settings sixInUse() {
    Settings s;
    s.m_captureScreenHotkey = hotkey(false, true, true, VK_F9);
    s.m_captureWindowHotkey = hotkey(true, false, true, VK_F10);
    s.m_selectRegionHotkey = hotkey(true, true, false, VK_F11);
    return s;
}

// Another program (this test's thread, without a window) finds the combination taken.
bool taken(UINT modifiers, UINT key) {
    if (RegisterHotKey(nullptr, 0x300, modifiers, key)) {
        UnregisterHotKey(nullptr, 0x300);
        return false;
    }
    return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        refuse = Refuse::Nothing;
        m_window = CreateWindowExA(0, "STATIC", "hotkey owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_window);
    }
    void TearDown() override {
        unregisterHotkeys(m_window);
        DestroyWindow(m_window);
    }
    // The ids of the WM_HOTKEY messages that reached the window within the time.
    std::vector<WPARAM> hotkeysWithin(DWORD ms) {
        std::vector<WPARAM> ids;
        waitFor(
            [&] {
                MSG msg;
                while (PeekMessageA(&msg, m_window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) ids.push_back(msg.wParam);
                return false;
            },
            ms);
        return ids;
    }
    HWND m_window = nullptr;
};

TEST_F(Registration, EveryHotkeyAsksToFireOncePerPress) {
    EXPECT_TRUE(registerHotkeys(m_window, sixInUse(), standIn).empty());
    ASSERT_EQ(calls.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(kSix[i].id);
        EXPECT_EQ(calls[i].id, kSix[i].id);
        EXPECT_EQ(calls[i].modifiers, kSix[i].modifiers | MOD_NOREPEAT);
        EXPECT_EQ(calls[i].key, kSix[i].key);
        EXPECT_TRUE(taken(kSix[i].modifiers, kSix[i].key));
    }
}

TEST_F(Registration, WithoutTheRepeatFlagEachHotkeyIsRegisteredPlainAndWorks) {
    // As Windows before 7 answers: the flag is refused, the plain registration taken.
    refuse = Refuse::NoRepeatFlag;
    EXPECT_TRUE(registerHotkeys(m_window, sixInUse(), standIn).empty());
    ASSERT_EQ(calls.size(), 12u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(kSix[i].id);
        EXPECT_EQ(calls[2 * i].modifiers, kSix[i].modifiers | MOD_NOREPEAT);
        EXPECT_EQ(calls[2 * i + 1].id, kSix[i].id);
        EXPECT_EQ(calls[2 * i + 1].modifiers, kSix[i].modifiers);
        EXPECT_TRUE(taken(kSix[i].modifiers, kSix[i].key));
    }
    // A real press of the Print key reaches the window once.
    hotkeysWithin(100);
    pressKeys({VK_SNAPSHOT});
    EXPECT_EQ(hotkeysWithin(1000), std::vector<WPARAM>{WPARAM(HOTKEY_PRINT)});
}

TEST_F(Registration, KeysThatCannotBeHadAreNamedInIdOrder) {
    refuse = Refuse::Everything;
    EXPECT_EQ(registerHotkeys(m_window, sixInUse(), standIn), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(calls.size(), 12u);  // each tried with the flag and without
    for (const Combination& c : kSix) EXPECT_FALSE(taken(c.modifiers, c.key)) << c.id;
}

TEST_F(Registration, OnlyActionsThatDoSomethingTakeTheirPrintKey) {
    struct Case {
        std::int32_t action;
        bool registered;
    };
    const Case cases[] = {{CaptureAction::None, false},
                          {-1, false},
                          {8, false},
                          {9, false},
                          {CaptureAction::ActiveWindow, true},
                          {CaptureAction::WholeScreen, true},
                          {CaptureAction::SelectRegion, true},
                          {CaptureAction::LastRegion, true},
                          {CaptureAction::MonitorUnderCursor, true},
                          {CaptureAction::WholeScreenLater, true},
                          {CaptureAction::SelectRegionAndEdit, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        calls.clear();
        Settings s;
        s.m_printAction = s.m_altPrintAction = s.m_ctrlPrintAction = c.action;
        EXPECT_TRUE(registerHotkeys(m_window, s, standIn).empty());  // a key left alone is no failure
        EXPECT_EQ(calls.size(), c.registered ? 3u : 0u);
        EXPECT_EQ(taken(0, VK_SNAPSHOT), c.registered);
        EXPECT_EQ(taken(MOD_ALT, VK_SNAPSHOT), c.registered);
        EXPECT_EQ(taken(MOD_CONTROL, VK_SNAPSHOT), c.registered);
    }
}

}  // namespace
