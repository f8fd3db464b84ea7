// The program's ForegroundKeeper over real windows of this process: the user's windows are test
// windows on threads of their own, the hidden window and the button plain popups of this thread.
// Wine has no cloaked windows (DwmGetWindowAttribute answers E_NOTIMPL): a stand-in answers for one.
#include <windows.h>

#include <dwmapi.h>
#include <gtest/gtest.h>

#include "app/ForegroundKeeper.h"
#include "tests/e2e/Wait.h"
#include "tests/support/SystemCallOverride.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF grey(int, int) { return RGB(128, 128, 128); }

HWND cloakedWindow = nullptr;

// As Windows answers for a window on another virtual desktop (DWM_CLOAKED_SHELL), and not cloaked
// for every other.
HRESULT WINAPI cloakedQuery(HWND window, DWORD attribute, void* value, DWORD size) {
    if (attribute != DWMWA_CLOAKED || size != sizeof(DWORD)) return E_INVALIDARG;
    *static_cast<DWORD*>(value) = window == cloakedWindow ? 2 : 0;
    return S_OK;
}

class Foreground : public ::testing::Test {
protected:
    void SetUp() override {
        m_hidden = CreateWindowExA(0, "STATIC", "hidden", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        m_button = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "STATIC", "button",
                                   WS_POPUP | WS_VISIBLE, 900, 700, 32, 32, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_hidden && m_button);
        ASSERT_TRUE(m_user.waitShown(10, 10));
        ASSERT_TRUE(m_other.waitShown(10, 10));
    }
    void TearDown() override {
        DestroyWindow(m_button);
        DestroyWindow(m_hidden);
        cloakedWindow = nullptr;
    }
    static bool inFront(HWND window) {
        return waitFor([&] { return GetForegroundWindow() == window; });
    }
    static bool bringToFront(HWND window) {
        SetForegroundWindow(window);
        return inFront(window);
    }
    // The foreground stays where it is for a moment.
    static bool staysInFront(HWND window) {
        return !waitFor([&] { return GetForegroundWindow() != window; }, 300);
    }

    TestWindow m_other{100, 100, 300, 200, grey, nullptr, "Other", 0};
    TestWindow m_user{200, 150, 300, 200, grey, nullptr, "User", 0};
    HWND m_hidden = nullptr;
    HWND m_button = nullptr;
};

TEST_F(Foreground, TheNotedWindowIsGivenBackOnceAndThenForgotten) {
    ForegroundKeeper keeper(m_hidden, m_button);
    ASSERT_TRUE(bringToFront(m_user.hwnd()));
    keeper.noteFrontWindow();
    ASSERT_TRUE(bringToFront(m_hidden));
    EXPECT_EQ(keeper.windowInFront(), m_user.hwnd());
    keeper.giveForegroundBack();
    EXPECT_TRUE(inFront(m_user.hwnd()));
    // Later the hidden window has the foreground again, with nothing noted since.
    ASSERT_TRUE(bringToFront(m_hidden));
    EXPECT_EQ(keeper.windowInFront(), nullptr);
    keeper.giveForegroundBack();
    EXPECT_TRUE(staysInFront(m_hidden));
}

TEST_F(Foreground, ACloakedWindowIsNeverTheWindowInFrontNorGivenTheForeground) {
    SystemCallOverride<decltype(SystemCalls::dwmGetWindowAttribute)> cloak(&SystemCalls::dwmGetWindowAttribute,
                                                                           cloakedQuery);
    ForegroundKeeper keeper(m_hidden, m_button);
    ASSERT_TRUE(bringToFront(m_user.hwnd()));
    cloakedWindow = m_user.hwnd();
    keeper.noteFrontWindow();
    ASSERT_TRUE(bringToFront(m_hidden));
    EXPECT_NE(keeper.windowInFront(), m_user.hwnd());
    keeper.giveForegroundBack();
    EXPECT_TRUE(staysInFront(m_hidden));
    // Noted while it was seen, cloaked since (its desktop switched away): it is not brought back.
    cloakedWindow = nullptr;
    ASSERT_TRUE(bringToFront(m_user.hwnd()));
    keeper.noteFrontWindow();
    ASSERT_TRUE(bringToFront(m_hidden));
    cloakedWindow = m_user.hwnd();
    EXPECT_EQ(keeper.windowInFront(), nullptr);
    keeper.giveForegroundBack();
    EXPECT_TRUE(staysInFront(m_hidden));
}

// A selector, a dialog or a box of the program's own keeps the foreground, and the note stays for
// when it goes; the button takes no keys and gives it back, as the hidden window does.
TEST_F(Foreground, AWindowOfTheProgramsOwnKeepsItTheButtonGivesItBack) {
    ForegroundKeeper keeper(m_hidden, m_button);
    ASSERT_TRUE(bringToFront(m_user.hwnd()));
    keeper.noteFrontWindow();
    ASSERT_TRUE(bringToFront(m_other.hwnd()));  // the selector, say
    keeper.giveForegroundBack();
    EXPECT_TRUE(staysInFront(m_other.hwnd()));
    // The selector goes, and the system hands the foreground to the button.
    ASSERT_TRUE(bringToFront(m_button));
    EXPECT_EQ(keeper.windowInFront(), m_user.hwnd());
    keeper.giveForegroundBack();
    EXPECT_TRUE(inFront(m_user.hwnd()));
}

// A pass that had the foreground to its end: whichever window the system picked as it went, the
// user's window has it again.
TEST_F(Foreground, AWindowThatHadItToItsEndGivesItBackFromWhereverTheSystemHandedIt) {
    ForegroundKeeper keeper(m_hidden, m_button);
    ASSERT_TRUE(bringToFront(m_user.hwnd()));
    keeper.noteFrontWindow();
    ASSERT_TRUE(bringToFront(m_other.hwnd()));
    keeper.giveForegroundBack(true);
    EXPECT_TRUE(inFront(m_user.hwnd()));
}

// A window the program opened as the pass ended (the editor, on the pass's region) keeps the
// foreground, though the pass had it to its end.
TEST_F(Foreground, AWindowTheProgramOpenedAsThePassEndedKeepsIt) {
    ForegroundKeeper keeper(m_hidden, m_button);
    ASSERT_TRUE(bringToFront(m_user.hwnd()));
    keeper.noteFrontWindow();
    const HWND editor = CreateWindowExA(0, "STATIC", "editor", WS_POPUP | WS_VISIBLE, 300, 300, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(bringToFront(editor));
    keeper.giveForegroundBack(true);
    EXPECT_TRUE(staysInFront(editor));
    DestroyWindow(editor);
}

}  // namespace
