// The window selector class in this process, owned by a window of the test's own that records
// each pick, with a key-state answer of the test's own: as on Windows after any chord (Ctrl+C,
// Ctrl+Print), every key carries the "pressed since the last call" bit, which Wine never sets.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegionSelectorDriver.h"
#include "resources/SelectorArt.h"
#include "selectors/WindowSelector.h"
#include "tests/e2e/KelvoraProcess.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF woven(int x, int y) { return RGB(40 + x * 7 % 160, 60 + y * 5 % 150, 90 + (x + y) * 3 % 120); }

SHORT pressedSinceToo(int virtualKey) { return SHORT(GetAsyncKeyState(virtualKey) | 0x0001); }

bool keyUp(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) == 0; }

class SelectorOwner : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner = createOwnerWindow(kOwnerClass, "Selector owner", ownerProc, this);
        ASSERT_TRUE(m_owner);
        ASSERT_TRUE(m_selector.create(m_owner, kPicked, 100, 100));
        m_selector.show();
        ASSERT_TRUE(IsWindowVisible(m_selector.window()));
    }
    void TearDown() override {
        xdotool("mouseup 1 keyup ctrl keyup Escape");
        waitFor([] { return keyUp(VK_LBUTTON) && keyUp(VK_CONTROL) && keyUp(VK_ESCAPE); });
        DestroyWindow(m_owner);
        UnregisterClassA(kOwnerClass, GetModuleHandleA(nullptr));
    }
    static LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kPicked) return DefWindowProcA(window, message, wParam, lParam);
        auto* self = reinterpret_cast<SelectorOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        self->m_picks.push_back(self->m_selector.selectedWindow());
        return 0;
    }
    RECT buttonRect() const {
        RECT r{};
        GetWindowRect(m_selector.window(), &r);
        return r;
    }
    POINT spot() const {
        const RECT r = buttonRect();
        const int hotSpot = selector_art::hotSpot(r.right - r.left);
        return POINT{r.left + hotSpot, r.top + hotSpot};
    }
    // The button holds the mouse from its press to the drag's end (its window is this thread's).
    bool holdsMouse() const { return GetCapture() == m_selector.window(); }
    // The pointer onto the reticle, with a move first: a press without one may be lost.
    std::string toSpot() const {
        const POINT p = spot();
        return "mousemove " + xPoint(p.x + 4, p.y + 4) + " sleep 0.2 mousemove " + xPoint(p.x, p.y) + " sleep 0.2";
    }
    // A drag from the reticle to the point, held there.
    bool holdDragTo(POINT p) {
        return xdotool(toSpot() + " mousedown 1 sleep 0.3 mousemove " + xPoint(p.x, p.y)) &&
               waitFor([&] { return holdsMouse(); }) && waitFor([&] {
                   POINT cursor{};
                   GetCursorPos(&cursor);
                   return cursor.x == p.x && cursor.y == p.y;
               });
    }
    // A whole drag from the reticle, released on the point once the button has followed there.
    bool dragTo(POINT p) {
        return holdDragTo(p) && xdotool("sleep 0.3 mouseup 1") && waitFor([] { return keyUp(VK_LBUTTON); }) &&
               waitFor([&] { return !holdsMouse(); });
    }

    static constexpr const char* kOwnerClass = "KelvoraTestSelectorOwner";
    static constexpr UINT kPicked = WM_APP + 40;  // the owner's own message for a pick
    WindowSelector m_selector{pressedSinceToo};
    HWND m_owner = nullptr;
    std::vector<HWND> m_picks;
};

TEST_F(SelectorOwner, CtrlComesFromThePressItselfNotFromAnEarlierChord) {
    TestWindow target(400, 300, 240, 160, woven, nullptr, "Target", 0);
    ASSERT_TRUE(target.waitShown(120, 80));
    const POINT middle{520, 380};
    // Ctrl+C, and the chord over (xdotool runs on its own: its keys are seen going down and up).
    ASSERT_TRUE(xdotool("keydown ctrl sleep 0.3 key c sleep 0.3 keyup ctrl"));
    ASSERT_TRUE(waitFor([] { return !keyUp(VK_CONTROL); }));
    ASSERT_TRUE(waitFor([] { return keyUp(VK_CONTROL); }));

    // A plain press drags, though the key state says Ctrl was pressed since: the drop picks.
    const RECT was = buttonRect();
    ASSERT_TRUE(dragTo(middle));
    ASSERT_TRUE(waitFor([&] { return m_picks.size() == 1; }));
    EXPECT_EQ(m_picks[0], target.hwnd());
    EXPECT_EQ(buttonRect().left, was.left);
    EXPECT_FALSE(holdsMouse());

    // A press with Ctrl held moves the button and picks nothing.
    ASSERT_TRUE(xdotool(toSpot() + " keydown ctrl"));
    ASSERT_TRUE(waitFor([] { return !keyUp(VK_CONTROL); }));
    ASSERT_TRUE(xdotool("mousedown 1 sleep 0.3 mousemove " + xPoint(spot().x + 100, spot().y + 80) +
                        " sleep 0.3 mouseup 1 sleep 0.2 keyup ctrl"));
    EXPECT_TRUE(waitFor([&] { return buttonRect().left == was.left + 100; }));
    EXPECT_EQ(buttonRect().top, was.top + 80);
    ASSERT_TRUE(waitFor([] { return keyUp(VK_CONTROL) && keyUp(VK_LBUTTON); }));
    EXPECT_FALSE(holdsMouse());
    EXPECT_EQ(m_picks.size(), 1u);

    // And the next plain press drags again.
    ASSERT_TRUE(dragTo(middle));
    ASSERT_TRUE(waitFor([&] { return m_picks.size() == 2; }));
    EXPECT_EQ(m_picks[1], target.hwnd());
    EXPECT_EQ(buttonRect().left, was.left + 100);
}

TEST_F(SelectorOwner, EscapeHeldEndsADragWithoutAPickAnEarlierEscapeDoesNot) {
    TestWindow target(400, 300, 240, 160, woven, nullptr, "Target", 0);
    ASSERT_TRUE(target.waitShown(120, 80));
    ASSERT_TRUE(holdDragTo(POINT{520, 380}));
    // Every key says "pressed since": the drag goes on.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(holdsMouse());
    ASSERT_TRUE(xdotool("keydown Escape"));
    EXPECT_TRUE(waitFor([&] { return !holdsMouse(); }));
    ASSERT_TRUE(xdotool("keyup Escape sleep 0.2 mouseup 1"));
    ASSERT_TRUE(waitFor([] { return keyUp(VK_ESCAPE) && keyUp(VK_LBUTTON); }));
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(m_picks.empty());

    // The next drag works as ever.
    ASSERT_TRUE(dragTo(POINT{520, 380}));
    ASSERT_TRUE(waitFor([&] { return m_picks.size() == 1; }));
    EXPECT_EQ(m_picks[0], target.hwnd());
}

// Moved to a monitor of another DPI, the button takes the size and the place the system asks for
// and draws its faces anew for that size; the drag's reticle lands on the larger cross.
TEST_F(SelectorOwner, DpiChangeResizesTheButtonAndDrawsItsFacesForTheNewSize) {
    const UINT dpi = 144;
    const int size = MulDiv(32, dpi, 96);
    RECT suggested{300, 200, 300 + size, 200 + size};
    SendMessageA(m_selector.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    const RECT r = buttonRect();
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, size);
    EXPECT_EQ(r.bottom - r.top, size);
    const auto wrongPixels = [&] {
        const std::vector<DWORD> shown = screenPixels(r);
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const selector_art::Rgb c = selector_art::idleColour(x, y, size);
                wrong += shown[size_t(y) * size + x] != (DWORD(c.r) << 16 | DWORD(c.g) << 8 | c.b);
            }
        return wrong;
    };
    EXPECT_TRUE(waitFor([&] { return wrongPixels() == 0; })) << wrongPixels();

    // A drag from the larger reticle, back onto the button.
    const POINT p = spot();
    ASSERT_TRUE(holdDragTo(POINT{p.x + 200, p.y + 200}));
    ASSERT_TRUE(xdotool("mousemove " + xPoint(p.x, p.y) + " sleep 0.3 mouseup 1"));
    EXPECT_TRUE(waitFor([&] { return !holdsMouse(); }));
    EXPECT_TRUE(m_picks.empty());  // released on the button
}

}  // namespace
