// The window selector on two monitors, the second one left of the primary at negative x. Runs
// under tools/with-two-monitors.
#include <windows.h>

#include "E2eFixture.h"
#include "WindowSelectorDriver.h"
#include "tests/support/TestWindow.h"

namespace {

// Checkerboard of 5 x 3 pixel blocks: (0, 0) gives 0 and so green, (5, 0) gives 1 and so orange,
// (5, 3) gives 2 and so green again.
COLORREF stripes(int x, int y) { return ((x / 5 + y / 3) & 1) ? RGB(200, 90, 30) : RGB(20, 120, 90); }

TEST_F(E2e, WindowSelectorOnTheLeftMonitorStaysThereAndPicksAWindowThere) {
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    ASSERT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -800);
    TestWindow left(-700, 300, 200, 140, stripes);
    ASSERT_TRUE(left.waitShown(100, 70));
    // Has to be in place before the program starts, as the button is expected there once it shows.
    writeUserConfig("WindowSelectorXPos=-500\r\nWindowSelectorYPos=100\r\n");
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    ASSERT_TRUE(waitFor([&] { return selectorButton(kelvora) != nullptr; }));
    const RECT button = windowRect(selectorButton(kelvora));
    EXPECT_EQ(button.left, -500);
    EXPECT_EQ(button.top, 100);

    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const DWORD before = clip.sequence();
    // The first point is above the window (250 < 300), the last one 100, 70 inside it.
    ASSERT_TRUE(dragReticle(kelvora, {POINT{-650, 250}, POINT{-600, 370}}));
    EXPECT_EQ(clip.settledDelta(before), oneCopy);
    EXPECT_EQ(mismatchesWithScreen(clip.dib(), left.hwnd()), 0);

    EXPECT_EQ(kelvora.close(), 0);
    // Read only after the exit, so a position saved while closing counts too.
    EXPECT_NE(readFile(userConfigFile()).find("WindowSelectorXPos=-500\r\n"), std::string::npos);
}

}  // namespace
