// The handler of the program's own code, created in this test's process with its real objects, and
// fed the messages the system would send it: the waits of its timers are played through here
// without the running program.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "app/MessageHandler.h"
#include "app/Messages.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/RegionSelectorDriver.h"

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
    DWORD copiesSince(DWORD before, DWORD timeoutMs) const { return m_clip.settledDelta(before, timeoutMs) / m_oneCopy; }
    // Print held by "another program" (this test) from before the handler's registration round.
    void startHandlerWithPrintHeld() {
        m_handler.reset();
        ASSERT_TRUE(RegisterHotKey(m_clip.window(), kHeldId, 0, VK_SNAPSHOT));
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
    const struct { const char* what; WORD second; DWORD copies; bool selectorOpen; } cases[] = {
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

TEST_F(Handler, TheDelayedScreenIsTakenOnItsTickOnceHoweverOftenItWasAskedFor) {
    const DWORD before = m_clip.sequence();
    SendMessageA(window(), WM_CAPTURE_SCREEN_LATER, 0, 0);
    SendMessageA(window(), WM_CAPTURE_SCREEN_LATER, 0, 0);
    EXPECT_EQ(m_clip.sequence(), before);
    PostMessageA(window(), WM_TIMER, IDT_SCREEN_LATER, 0);
    EXPECT_EQ(copiesSince(before, 3000), 1u);
    // Taken, it may be asked for again, and then its own timer takes it.
    const DWORD again = m_clip.sequence();
    SendMessageA(window(), WM_CAPTURE_SCREEN_LATER, 0, 0);
    EXPECT_EQ(copiesSince(again, SCREEN_LATER_DELAY_MS + 2000), 1u);
}

TEST_F(Handler, AKeyLetGoAfterTheSettingsChangedIsTakenByTheRetries) {
    ASSERT_NO_FATAL_FAILURE(startHandlerWithPrintHeld());
    SendMessageA(window(), WM_KEYBOARD_SETTINGS_CHANGED, 0, 0);
    // Windows lets go a moment after the change: the retries, not the change itself, take it.
    UnregisterHotKey(m_clip.window(), kHeldId);
    EXPECT_TRUE(waitFor([] { return hotkeyHeldElsewhere(0, VK_SNAPSHOT); },
                        HOTKEY_RETRY_DELAY_MS * HOTKEY_RETRY_COUNT + 1000));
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

}  // namespace
