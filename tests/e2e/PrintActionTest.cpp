// The Print-key actions that no user hotkey carries out, through real key presses and real drags:
// the last region again and the whole screen three seconds later. Captures are read back from the
// clipboard and compared with test windows painted at known moments.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "resources/resource.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF first(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 70); }
COLORREF second(int x, int y) { return ((x / 5 + y / 7) & 1) ? RGB(240, 30, 90) : RGB(20, 180, 250); }
COLORREF third(int x, int y) { return RGB(200, (x * 7 + y) & 0xFF, (y * 2) & 0xFF); }

// The test window lies under the region dragged out here.
constexpr int kWindowX = 50, kWindowY = 50;
const POINT kFrom{100, 100}, kTo{300, 250};

class PrintActions : public RunningKelvora {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        m_window = std::make_unique<TestWindow>(kWindowX, kWindowY, 400, 300, first, nullptr, "Under the region", 0);
        ASSERT_TRUE(m_window->waitShown(399, 299));
    }
    void TearDown() override {
        m_kelvora.reset();
        m_window.reset();
        RunningKelvora::TearDown();
    }
    // The program started over this configuration file (none written when empty).
    void start(const std::string& config) {
        if (!config.empty()) writeUserConfig(config);
        ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    }
    // The test window shows the pattern now.
    bool paint(Pattern pattern) {
        m_window->m_paint = std::move(pattern);
        InvalidateRect(m_window->hwnd(), nullptr, FALSE);
        return m_window->waitShown(10, 10) && m_window->waitShown(399, 299);
    }
    // Ctrl+Print through X, as openRegionSelector presses it; true once both keys are up again.
    bool pressCtrlPrint() {
        const auto up = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) == 0; };
        return pressHotkey({VK_CONTROL, VK_SNAPSHOT}) && waitFor([&] { return up(VK_CONTROL) && up(VK_SNAPSHOT); });
    }
    // The handler has handled everything sent before: it answers a message of its own in time.
    bool handlerIdle(DWORD timeoutMs = 1000) const {
        return SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, nullptr) != 0;
    }

    std::unique_ptr<TestWindow> m_window;
};

TEST_F(PrintActions, WithoutALastRegionOnTheScreenCtrlPrintOpensTheSelector) {
    // What the file holds afterwards: a malformed value is no region; one off the screen stays,
    // for the monitor it lies on may come back.
    const struct {
        const char* what;
        const char* lastRegion;
        const char* kept;
    } cases[] = {
        {"no LastRegion", "", "<none>"},
        {"a number missing", "LastRegion=100,100,300\r\n", "<none>"},
        {"words", "LastRegion=links,oben,rechts,unten\r\n", "<none>"},
        {"beyond 32 bits", "LastRegion=100,100,300,2147483648\r\n", "<none>"},
        {"off every monitor", "LastRegion=5000,5000,5200,5150\r\n", "5000,5000,5200,5150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start(std::string("CtrlPrintAction=4\r\n") + c.lastRegion + "BaseName=kept\r\n"));
        const DWORD since = m_clip.sequence();
        ASSERT_TRUE(openRegionSelector(*m_kelvora));
        pressKeys({VK_ESCAPE});
        EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
        EXPECT_EQ(m_clip.settledDelta(since, 1000), 0u);
        // Nothing else of the file is lost, and no region is made up.
        EXPECT_EQ(m_kelvora->close(), 0);
        EXPECT_EQ(configValue("BaseName"), "kept");
        EXPECT_EQ(configValue("LastRegion"), c.kept);
    }
}

TEST_F(PrintActions, CtrlPrintCapturesTheLastRegionFromTheLiveScreenAlsoAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(start("CtrlPrintAction=4\r\n"));
    // The first press has no region to take: the region dragged out then is captured as ever.
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    DWORD since = m_clip.sequence();
    ASSERT_TRUE(dragRegion(*m_kelvora, kFrom, kTo));
    ASSERT_EQ(m_clip.settledDelta(since), m_oneCopy);
    EXPECT_EQ(mismatches(m_clip.dib(), first, kFrom.x - kWindowX, kFrom.y - kWindowY), 0);

    const struct {
        const char* what;
        bool restart;
        Pattern painted;
    } rounds[] = {
        {"again", false, second},
        {"after a restart", true, third},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.what);
        if (r.restart) {
            ASSERT_EQ(m_kelvora->close(), 0);
            EXPECT_EQ(configValue("LastRegion"), "100,100,300,250");
            ASSERT_NO_FATAL_FAILURE(start(""));
        }
        // Painted after the drag: the capture shows the live screen, not what was dragged over.
        ASSERT_TRUE(paint(r.painted));
        since = m_clip.sequence();
        ASSERT_TRUE(pressCtrlPrint());
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        EXPECT_EQ(regionSelectorCount(*m_kelvora), 0);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dib.size(), 40u + 200u * 150u * 4u);
        EXPECT_EQ(dibWidth(dib), 200);
        EXPECT_EQ(dibHeight(dib), 150);
        EXPECT_EQ(mismatches(dib, r.painted, kFrom.x - kWindowX, kFrom.y - kWindowY), 0);
    }
}

TEST_F(PrintActions, ARegionDraggedOutReplacesTheLastOneAndAClickInPlaceKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(start("CtrlPrintAction=4\r\nLastRegion=100,100,300,250\r\n"));
    const struct {
        const char* what;
        POINT from, to;
        LONG width, height;
    } passes[] = {
        {"a click in place", {600, 500}, {600, 500}, 200, 150},
        {"a new region", {120, 130}, {170, 160}, 50, 30},
    };
    for (const auto& p : passes) {
        SCOPED_TRACE(p.what);
        // The menu's select-region command: Ctrl+Print now captures instead.
        ASSERT_TRUE(chooseFromTrayMenu(*m_kelvora, IDM_SELECT_REGION));
        ASSERT_TRUE(shownRegionSelector(*m_kelvora));
        ASSERT_TRUE(dragRegion(*m_kelvora, p.from, p.to));
        pumpMessages(800);  // the pass's own capture, if any, is through
        ASSERT_TRUE(paint(second));
        const DWORD since = m_clip.sequence();
        ASSERT_TRUE(pressCtrlPrint());
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dibWidth(dib), p.width);
        ASSERT_EQ(dibHeight(dib), p.height);
        const POINT at = p.width == 200 ? kFrom : p.from;
        EXPECT_EQ(mismatches(dib, second, at.x - kWindowX, at.y - kWindowY), 0);
    }
    EXPECT_EQ(m_kelvora->close(), 0);
    EXPECT_EQ(configValue("LastRegion"), "120,130,170,160");
}

TEST_F(PrintActions, PrintCapturesTheWholeScreenThreeSecondsLaterOnceWhateverIsPressedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(start("PrintAction=6\r\n"));
    const struct {
        const char* what;
        bool pressAgain;
    } rounds[] = {
        {"one press", false},
        {"pressed again while it waits", true},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(paint(first));
        const DWORD since = m_clip.sequence();
        pressKeys({VK_SNAPSHOT});
        const DWORD pressed = GetTickCount();
        const auto after = [&](DWORD ms) { return waitFor([&] { return GetTickCount() - pressed >= ms; }, ms + 1000); };
        // The loop is free meanwhile: the handler answers at once.
        ASSERT_TRUE(after(700));
        EXPECT_TRUE(handlerIdle(500));
        // Painted 1.5 s after the press: the capture shows it.
        ASSERT_TRUE(after(1500));
        ASSERT_TRUE(paint(second));
        if (r.pressAgain) pressKeys({VK_SNAPSHOT});
        EXPECT_EQ(m_clip.sequence(), since) << "captured before its time";
        ASSERT_TRUE(waitFor([&] { return m_clip.sequence() != since; }, 6000));
        const DWORD delay = GetTickCount() - pressed;
        std::printf("press to clipboard (%s): %lu ms\n", r.what, delay);
        EXPECT_GE(delay, 2950u);
        // A second press that started the wait anew would have put it 1.5 s later.
        EXPECT_LT(delay, 4300u);
        EXPECT_EQ(m_clip.settledDelta(since), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        ASSERT_EQ(dibWidth(dib), GetSystemMetrics(SM_CXVIRTUALSCREEN));
        ASSERT_EQ(dibHeight(dib), GetSystemMetrics(SM_CYVIRTUALSCREEN));
        int bad = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) bad += dibPixel(dib, kWindowX + x, kWindowY + y) != second(x, y);
        EXPECT_EQ(bad, 0);
        // And no second capture follows, none 3 s after the second press either.
        const DWORD once = m_clip.sequence(), quietUntil = pressed + 5200, now = GetTickCount();
        const DWORD quiet = static_cast<LONG>(quietUntil - now) > 0 ? quietUntil - now : 0;
        EXPECT_FALSE(waitFor([&] { return m_clip.sequence() != once; }, quiet));
    }
}

TEST_F(PrintActions, AnExitWhileTheDelayedCaptureWaitsCapturesNothing) {
    ASSERT_NO_FATAL_FAILURE(start("PrintAction=6\r\n"));
    const DWORD since = m_clip.sequence();
    pressKeys({VK_SNAPSHOT});
    const DWORD pressed = GetTickCount();
    ASSERT_TRUE(waitFor([&] { return GetTickCount() - pressed >= 500; }));
    ASSERT_TRUE(handlerIdle());  // the press is handled: the wait has begun
    EXPECT_EQ(m_kelvora->close(), 0);
    EXPECT_LT(GetTickCount() - pressed, 2900u) << "the exit waited for the capture";
    EXPECT_FALSE(waitFor([&] { return m_clip.sequence() != since; }, 4000));
}

}  // namespace
