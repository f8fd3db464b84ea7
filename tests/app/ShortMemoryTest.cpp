// The program's own message-handler window, made in this test's process (which carries the
// program's resources), driven with real keys: where memory is short for a picture-sized block,
// each capture shows the balloon of a lost capture, and the next one arrives whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/MessageHandler.h"
#include "system/LargeAllocation.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/support/TestWindow.h"

namespace {

TEST_F(E2e, EachPictureSizedBlockRefusedShowsTheBalloonAndTheNextCaptureWorks) {
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    const auto teal = [](int, int) { return RGB(0, 128, 128); };
    TestWindow window(200, 150, 400, 300, teal, nullptr, "Foreground", 0);
    ASSERT_TRUE(window.waitShown(200, 150));
    MessageHandler handler;
    ASSERT_TRUE(handler.create(GetModuleHandleA(nullptr)));
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    struct Case {
        const char* what;
        std::function<void()> press;
        size_t bytes;
    } const cases[] = {
        {"Print", [] { pressKeys({VK_SNAPSHOT}); }, 40u + size_t(w) * h * 4},
        {"Alt+Print",
         [&] {
             SetForegroundWindow(window.hwnd());
             waitFor([&] { return GetForegroundWindow() == window.hwnd(); });
             pressKeys({VK_MENU, VK_SNAPSHOT});
         },
         40u + 400 * 300 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int refused = 0;
        for (int n = 1; n < 20; ++n) {
            SCOPED_TRACE(n);
            const size_t balloons = relay.balloons().size();
            DWORD before = clip.sequence();
            failLargeAllocation(n);
            c.press();
            // This thread runs the handler: waiting handles its messages.
            waitFor([&] { return relay.balloons().size() > balloons || clip.sequence() != before; });
            waitFor([] { return false; }, 300);
            const bool wasRefused = largeAllocationRefused();
            failLargeAllocation(0);
            if (!wasRefused) {
                EXPECT_EQ(relay.balloons().size(), balloons);
                break;
            }
            ++refused;
            ASSERT_EQ(relay.balloons().size(), balloons + 1) << "a capture lost without a word";
            std::printf("%s, block %d refused: \"%s\"\n", c.what, n, relay.balloons().back().c_str());
            // No picture comes: the clipboard keeps what it held, or, where that was the previous
            // capture (let go first, so that no third picture is held), it is empty.
            EXPECT_TRUE(clip.sequence() == before || !IsClipboardFormatAvailable(CF_DIB));

            before = clip.sequence();
            c.press();
            EXPECT_TRUE(waitFor([&] { return clip.sequence() - before >= oneCopy; }));
            waitFor([] { return false; }, 300);
            EXPECT_EQ(clip.sequence() - before, oneCopy);
            EXPECT_EQ(clip.dib().size(), c.bytes);
            EXPECT_EQ(relay.balloons().size(), balloons + 1);
        }
        // The image and the clipboard block; a window's capture has a bitmap of its own too.
        EXPECT_GE(refused, 2);
    }
}

// The region selector's frozen picture is a picture of the whole screen too: without it there is no
// pass, half drawn or otherwise, and the region the user wanted is told lost; the next pass opens.
TEST_F(E2e, AFrozenPictureRefusedShowsTheBalloonAndNoSelector) {
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    MessageHandler handler;
    ASSERT_TRUE(handler.create(GetModuleHandleA(nullptr)));
    const DWORD self = GetCurrentProcessId();
    failLargeAllocation(1);
    pressKeys({VK_CONTROL, VK_SNAPSHOT});
    EXPECT_TRUE(waitFor([&] { return largeAllocationRefused() && relay.balloons().size() == 1; }));
    failLargeAllocation(0);
    waitFor([] { return false; }, 300);
    EXPECT_EQ(regionSelector(self), nullptr);
    ASSERT_EQ(relay.balloons().size(), 1u);
    EXPECT_NE(relay.balloons().back().find("Die Aufnahme ist fehlgeschlagen."), std::string::npos)
        << relay.balloons().back();

    pressKeys({VK_CONTROL, VK_SNAPSHOT});
    EXPECT_TRUE(waitFor([&] { return shownRegionSelector(self) != nullptr; }));
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return regionSelector(self) == nullptr; }));
    EXPECT_EQ(relay.balloons().size(), 1u);
}

}  // namespace
