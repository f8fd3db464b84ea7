// The tray icon, its context menu and the About box of the real program, driven by real X mouse
// clicks (xdotool) on Wine's taskbar and real key presses in the open menu.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "WindowSelectorDriver.h"
#include "app/Messages.h"
#include "tests/support/TestWindow.h"

namespace {

constexpr UINT kIconId = 1;

// Key presses from a freshly opened menu to each entry: the first Down selects position 0, and
// Down skips the separators at positions 2, 6, 8 and 10 (not "Bearbeiten" or "Aufnahmeordner öffnen", greyed
// or not).
constexpr int kDownsToWindowSelector = 2;
constexpr int kDownsToWholeScreen = 3;
constexpr int kDownsToSelectRegion = 4;
constexpr int kDownsToAbout = 7;
constexpr int kDownsToExit = 8;

// Distance from the point to the rectangle along the worse axis; 0 inside.
LONG distance(const RECT& r, POINT p) {
    const LONG dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const LONG dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx > dy ? dx : dy;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class Tray : public E2e {
protected:
    void SetUp() override {
        E2e::SetUp();
        m_kelvora = std::make_unique<KelvoraProcess>(m_scratch);
        ASSERT_TRUE(m_kelvora->waitReady());
        ASSERT_TRUE(waitFor([&] { return iconShown(); }));
    }
    void TearDown() override {
        m_kelvora.reset();  // closes the program, or ends it
        E2e::TearDown();
    }

    bool iconShown() const { return trayIconShown(m_kelvora->handler(), kIconId); }
    HWND menu() const { return m_kelvora->visibleWindow("#32768"); }
    HWND aboutBox() const {
        return m_kelvora->visibleWindow("#32770",
                                        "\xDC"
                                        "ber Kelvora");
    }
    HWND settingsDialog() const { return m_kelvora->visibleWindow("#32770", "Kelvora - Einstellungen"); }

    // A real right click on the icon; the open menu's window, or null.
    HWND openMenu() {
        const POINT icon = trayIconCentre();
        EXPECT_TRUE(xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3"));
        HWND popup = nullptr;
        waitFor([&] { return (popup = menu()) != nullptr; });
        return popup;
    }
    bool menuClosed() {
        return waitFor([&] { return menu() == nullptr; });
    }

    // Straight into the system's input (SendInput): measured, an Alt pressed through X right after
    // the settings dialog closed sometimes never reached Wine (its X focus was on the closed window).
    // On X's keyboard, as a hand presses them: an Alt of SendInput may be put up again when a closing
    // dialog under the pointer makes Wine reread X's keymap.
    static bool pressAltPrint() { return pressHotkey({VK_MENU, VK_SNAPSHOT}); }
    void choose(int downs) {
        for (int i = 0; i < downs; ++i) pressKeys({VK_DOWN});
        pressKeys({VK_RETURN});
    }

    std::unique_ptr<KelvoraProcess> m_kelvora;
};

// Dark pixels of the open menu, or of its left margin only, where a check mark goes.
int darkPixels(HWND menu, bool marginOnly) {
    RECT r{};
    GetWindowRect(menu, &r);
    if (marginOnly) r.right = r.left + 18;
    int dark = 0;
    for (DWORD p : screenPixels(r)) dark += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 96;
    return dark;
}

TEST_F(Tray, WindowSelectorItemHidesAndShowsTheButtonAndCarriesItsCheckMark) {
    const auto buttonShown = [&] {
        return m_kelvora->visibleWindow(WINDOW_SELECTOR_CLASS, "Fenster-W\xE4hler") != nullptr;
    };
    ASSERT_TRUE(buttonShown());
    for (bool shown : {true, false, true}) {
        SCOPED_TRACE(shown);
        HWND popup = openMenu();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(waitFor([&] { return darkPixels(popup, false) > 200; }));  // the texts are drawn
        if (shown) EXPECT_GT(darkPixels(popup, true), 10);
        else EXPECT_EQ(darkPixels(popup, true), 0);
        choose(kDownsToWindowSelector);
        EXPECT_TRUE(menuClosed());
        EXPECT_TRUE(waitFor([&] { return buttonShown() != shown; }));
    }
}

TEST_F(Tray, RightClickOpensTheMenuAtThePointer) {
    const POINT icon = trayIconCentre();
    HWND popup = openMenu();
    ASSERT_TRUE(popup);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, icon.x);
    EXPECT_EQ(cursor.y, icon.y);
    RECT r{};
    GetWindowRect(popup, &r);
    // At the screen's edge the menu is moved just far enough to fit, so it stays beside the pointer.
    EXPECT_LE(distance(r, cursor), 20) << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(menuClosed());
}

TEST_F(Tray, ClickingOutsideClosesTheMenuWithoutACommand) {
    ClipboardWatch clip;
    ASSERT_TRUE(openMenu());
    const DWORD before = clip.sequence();
    ASSERT_TRUE(xdotool("mousemove 400 300 click 1"));
    EXPECT_TRUE(menuClosed());
    EXPECT_EQ(clip.settledDelta(before, 700), 0u);
    EXPECT_FALSE(aboutBox());
    EXPECT_EQ(WaitForSingleObject(m_kelvora->handle(), 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(iconShown());
}

TEST_F(Tray, OtherNotificationsOpenNothing) {
    const POINT icon = trayIconCentre();
    struct Case {
        const char* what;
        void (*send)(HWND handler, POINT icon);
    };
    const Case cases[] = {
        {"left click",
         [](HWND, POINT p) { xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"); }},
        {"right button up from icon 2", [](HWND h, POINT) { PostMessageA(h, WM_TRAY_NOTIFY, 2, WM_RBUTTONUP); }},
        {"right button down", [](HWND h, POINT) { PostMessageA(h, WM_TRAY_NOTIFY, kIconId, WM_RBUTTONDOWN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send(m_kelvora->handler(), icon);
        EXPECT_FALSE(waitFor([&] { return menu() != nullptr; }, 700));
    }
    // The posted messages have been handled: the icon's own right click still works.
    EXPECT_TRUE(openMenu());
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(menuClosed());
}

TEST_F(Tray, WholeScreenMakesOneCapture) {
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    ASSERT_TRUE(openMenu());
    const DWORD before = clip.sequence();
    choose(kDownsToWholeScreen);
    EXPECT_TRUE(menuClosed());
    EXPECT_EQ(clip.settledDelta(before), oneCopy);
    const std::vector<unsigned char> dib = clip.dib();
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_EQ(dib.size(), 40u + size_t(w) * h * 4);
    LONG width = 0, height = 0;
    std::memcpy(&width, dib.data() + 4, 4);
    std::memcpy(&height, dib.data() + 8, 4);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
}

// The rows of the menu that show the selection's colour, from the top; empty while none does.
std::vector<int> highlightedRows(HWND menu) {
    RECT r{};
    GetWindowRect(menu, &r);
    const std::vector<DWORD> pixels = screenPixels(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<int> rows;
    for (COLORREF c : {GetSysColor(COLOR_MENUHILIGHT), GetSysColor(COLOR_HIGHLIGHT)}) {
        const DWORD colour = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
        for (int y = 0; y < h && rows.empty(); ++y) {
            int n = 0;
            for (int x = 0; x < w; ++x) n += (pixels[size_t(y) * w + x] & 0xFFFFFF) == colour;
            if (n > w / 2) rows.push_back(y);
        }
        for (int y = rows.empty() ? h : rows.back() + 1; y < h; ++y) {
            int n = 0;
            for (int x = 0; x < w; ++x) n += (pixels[size_t(y) * w + x] & 0xFFFFFF) == colour;
            if (n <= w / 2) break;
            rows.push_back(y);
        }
        if (!rows.empty()) break;
    }
    return rows;
}

// Clicked with the mouse, the item fades out on Windows as the menu closes: the capture waits for
// the screen under the menu, and holds none of it.
TEST_F(Tray, WholeScreenClickedWithTheMouseHoldsNothingOfTheMenu) {
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    HWND popup = openMenu();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(waitFor([&] { return darkPixels(popup, false) > 200; }));
    RECT area{};
    GetWindowRect(popup, &area);
    // Where the item is, found by its highlight; the click then chooses it.
    for (int i = 0; i < kDownsToWholeScreen; ++i) pressKeys({VK_DOWN});
    std::vector<int> band;
    ASSERT_TRUE(waitFor([&] { return !(band = highlightedRows(popup)).empty(); }));
    const POINT item{(area.left + area.right) / 2, area.top + (band.front() + band.back()) / 2};
    const DWORD before = clip.sequence();
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(item.x) + " " + std::to_string(item.y) + " sleep 0.15 click 1"));
    EXPECT_TRUE(menuClosed());
    ASSERT_EQ(clip.settledDelta(before), oneCopy);
    const std::vector<unsigned char> dib = clip.dib();
    ASSERT_EQ(dibWidth(dib), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const std::vector<DWORD> settled = settledPixels(area);
    int differences = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            const DWORD p = settled[size_t(y - area.top) * (area.right - area.left) + (x - area.left)] & 0xFFFFFF;
            const COLORREF c = dibPixel(dib, x, y);
            differences += p != (DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c));
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(Tray, SelectRegionOpensTheSelectorOverTheWholeScreen) {
    ASSERT_TRUE(openMenu());
    choose(kDownsToSelectRegion);
    EXPECT_TRUE(menuClosed());
    HWND selector = nullptr;
    ASSERT_TRUE(waitFor([&] { return (selector = regionSelector(*m_kelvora)) != nullptr; }));
    EXPECT_EQ(regionSelectorCount(*m_kelvora), 1);
    EXPECT_TRUE(GetWindowLongA(selector, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(selector, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    // Over the taskbar too.
    const POINT icon = trayIconCentre();
    EXPECT_EQ(WindowFromPoint(icon), selector);
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return regionSelectorCount(*m_kelvora) == 0; }));
}

TEST_F(Tray, AboutBoxShowsCreditsAndLeavesMenuAndHotkeysWorking) {
    ASSERT_TRUE(openMenu());
    choose(kDownsToAbout);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = aboutBox()) != nullptr; }));
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_EQ(firstLine(text), "   ~~~  Kelvora  ~~~");
    // The version of the program file's version resource, the licence, and FreeImage's notice.
    EXPECT_NE(std::string(text).find("\nVersion " KELVORA_VERSION "\n"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("MIT-Lizenz"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("FreeImage"), std::string::npos) << text;
    // Only an OK button: Enter closes the box.
    EXPECT_TRUE(GetDlgItem(box, IDOK));
    EXPECT_FALSE(GetDlgItem(box, IDCANCEL));
    pressKeys({VK_RETURN});
    EXPECT_TRUE(waitFor([&] { return aboutBox() == nullptr; }));

    ASSERT_TRUE(openMenu());
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(menuClosed());
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const DWORD before = clip.sequence();
    pressKeys({VK_SNAPSHOT});
    EXPECT_EQ(clip.settledDelta(before), oneCopy);
}

TEST_F(Tray, ASecondRequestBringsTheOpenBoxOrDialogToTheFront) {
    const auto grey = [](int, int) { return RGB(128, 128, 128); };
    TestWindow other(100, 100, 300, 200, grey, nullptr, "Other", 0);
    struct Case {
        const char* caption;
        UINT command;
    };
    const Case cases[] = {{"\xDC"
                           "ber Kelvora",
                           ID_ABOUT},
                          {"Kelvora - Einstellungen", ID_SETTINGS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        WindowQuery boxes;
        boxes.processId = GetProcessId(m_kelvora->handle());
        boxes.className = "#32770";
        boxes.title = c.caption;
        ASSERT_TRUE(chooseFromTrayMenu(*m_kelvora, c.command));
        HWND box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = findWindow(boxes)) != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == box; }));
        // Another window in front, and staying there (the box may still be taking the front as
        // it opens); then the menu asked again.
        const auto otherStaysInFront = [&] {
            SetForegroundWindow(other.hwnd());
            return !waitFor([&] { return GetForegroundWindow() != other.hwnd(); }, 300);
        };
        ASSERT_TRUE(waitFor(otherStaysInFront));
        ASSERT_TRUE(chooseFromTrayMenu(*m_kelvora, c.command));
        EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == box; }));
        EXPECT_FALSE(waitFor([&] { return countWindows(boxes) != 1; }, 700)) << countWindows(boxes) << " shown";
        // One Escape closes it, and nothing of it is left.
        pressKeys({VK_ESCAPE});
        EXPECT_TRUE(waitFor([&] { return countWindows(boxes) == 0; }));
        EXPECT_FALSE(waitFor([&] { return countWindows(boxes) != 0; }, 500));
    }
}

TEST_F(Tray, ExitEndsWithZeroAndRemovesTheIcon) {
    const HWND handler = m_kelvora->handler();
    ASSERT_TRUE(openMenu());
    choose(kDownsToExit);
    // The icon is removed at WM_DESTROY and once more at exit; the second removal must not hurt.
    EXPECT_EQ(m_kelvora->waitExit(), 0);
    EXPECT_FALSE(trayIconShown(handler, kIconId));
    EXPECT_EQ(countKelvoras(), 0);
}

// The menu, the settings dialog and the About box take the foreground while they are open; each
// way of closing them gives it back, so that Alt+Print takes the window the user had in front.
TEST_F(Tray, AltPrintTakesTheUsersWindowAfterTheMenuAndWhatItOpened) {
    const auto woven = [](int x, int y) { return RGB(40 + x * 7 % 160, 60 + y * 5 % 150, 90 + (x + y) * 3 % 120); };
    TestWindow front(300, 200, 240, 160, woven, nullptr, "Front", 0);
    ASSERT_TRUE(front.waitShown(239, 159));
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Escape", [] { pressKeys({VK_ESCAPE}); }},
        {"a click outside", [] { ASSERT_TRUE(xdotool("mousemove 900 120 click 1")); }},
        {"Einstellungen... then Abbrechen",
         [&] {
             choose(1);
             HWND dialog = nullptr;
             ASSERT_TRUE(waitFor([&] { return (dialog = settingsDialog()) != nullptr; }));
             ASSERT_TRUE(clickOn(GetDlgItem(dialog, IDCANCEL)));
             ASSERT_TRUE(waitFor([&] { return settingsDialog() == nullptr; }));
         }},
        {"\xDC"
         "ber Kelvora... then OK",
         [&] {
             choose(kDownsToAbout);
             HWND box = nullptr;
             ASSERT_TRUE(waitFor([&] { return (box = aboutBox()) != nullptr; }));
             ASSERT_TRUE(clickOn(GetDlgItem(box, IDOK)));
             ASSERT_TRUE(waitFor([&] { return aboutBox() == nullptr; }));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        SetForegroundWindow(front.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
        ASSERT_TRUE(openMenu());
        ASSERT_NO_FATAL_FAILURE(way.close());
        EXPECT_TRUE(menuClosed());
        // In front and staying there, as the user sees it before pressing: a dialog's end hands the
        // foreground on in steps (the system to the next window, the program back to the user's).
        DWORD frontSince = GetTickCount();
        EXPECT_TRUE(waitFor([&] {
            if (GetForegroundWindow() != front.hwnd()) frontSince = GetTickCount();
            return GetTickCount() - frontSince >= 300;
        }));
        char frontClass[64] = {};
        GetClassNameA(GetForegroundWindow(), frontClass, sizeof frontClass);
        const DWORD before = clip.sequence();
        ASSERT_TRUE(pressAltPrint());
        ASSERT_EQ(clip.settledDelta(before), oneCopy);
        const std::vector<unsigned char> dib = clip.dib();
        EXPECT_EQ(dib.size(), 40u + 240u * 160u * 4u) << "in front at the press: " << frontClass;
        EXPECT_EQ(mismatchesWithScreen(dib, front.hwnd()), 0);
    }
    // While the menu is open the hidden window is the foreground: the capture is still the user's.
    SetForegroundWindow(front.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
    ASSERT_TRUE(openMenu());
    ASSERT_NE(GetForegroundWindow(), front.hwnd());
    // Through X here: the menu appearing under the pointer makes Wine reread X's keymap, which may
    // put an Alt of SendInput up again.
    const DWORD before = clip.sequence();
    ASSERT_TRUE(pressHotkey({VK_MENU, VK_SNAPSHOT}));
    ASSERT_EQ(clip.settledDelta(before), oneCopy);
    EXPECT_EQ(mismatchesWithScreen(clip.dib(), front.hwnd()), 0);
    // The Alt of the hotkey leaves the menu in its keyboard mode: a click away closes it.
    if (menu()) {
        EXPECT_TRUE(xdotool("mousemove 900 120 click 1"));
    }
    EXPECT_TRUE(menuClosed());
}

COLORREF green(int, int) { return RGB(30, 90, 60); }

// The user's window, shown and in front, as the user works in it.
void putInFront(const TestWindow& window) {
    ASSERT_TRUE(window.waitShown(0, 0));
    SetForegroundWindow(window.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
}

// Pixels of the area that differ between the DIB, whose top left pixel lies at the screen point
// origin, and the screen as read into `screen` (rows from the top of the area).
int differences(const std::vector<unsigned char>& dib, POINT origin, const RECT& area,
                const std::vector<DWORD>& screen) {
    int different = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            const DWORD p = screen[size_t(y - area.top) * (area.right - area.left) + (x - area.left)] & 0xFFFFFF;
            const COLORREF c = dibPixel(dib, x - origin.x, y - origin.y);
            different += p != (DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c));
        }
    return different;
}

// A command of the menu waits for the menu to leave the screen. Opened again meanwhile, the menu
// holds it back until it has closed and gone too: neither the capture nor the region selector's
// frozen picture holds it, nor does a region capture due while the menu is open.
TEST_F(Tray, AMenuOpenedAgainWhileACommandWaitsIsInNoPicture) {
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    const POINT icon = trayIconCentre();
    const std::string toIcon = "mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y);
    // The menu closed, then the pointer off the icon at once, as a hand moves on: the icon's
    // tooltip is in no picture.
    const auto closeMenuAndMoveOn = [&] {
        pressKeys({VK_ESCAPE});
        ASSERT_TRUE(xdotool("mousemove 640 400"));
        ASSERT_TRUE(menuClosed());
    };
    // The menu opened again `again` seconds from now; while it stays open nothing is taken and no
    // pass opens. Opened shortly, it comes while the capture since `before` still waits.
    RECT area{};
    const auto menuAgain = [&](const char* again, bool shortly, DWORD before) {
        ASSERT_TRUE(xdotool(std::string("sleep ") + again + " " + toIcon + " click 3"));
        HWND popup = nullptr;
        ASSERT_TRUE(waitFor([&] { return (popup = menu()) != nullptr; }));
        if (shortly) {
            ASSERT_EQ(clip.sequence(), before) << "the menu came after the wait: the row shows nothing";
        }
        GetWindowRect(popup, &area);
        const DWORD whileOpen = clip.sequence();
        EXPECT_FALSE(waitFor([&] { return clip.sequence() != whileOpen || regionSelector(*m_kelvora); }, 800))
            << "taken or frozen while the menu was open";
        ASSERT_NO_FATAL_FAILURE(closeMenuAndMoveOn());
    };
    const struct {
        const char* what;
        int downs;
        const char* again;
        bool shortly;
    } cases[] = {
        {"whole screen, the menu again at +100 ms", kDownsToWholeScreen, "0.1", true},
        {"whole screen, the menu again at +900 ms", kDownsToWholeScreen, "0.9", false},
        {"region, the menu again at +100 ms", kDownsToSelectRegion, "0.1", true},
        {"region, the menu again at +900 ms", kDownsToSelectRegion, "0.9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openMenu());
        // Off the icon, whose tooltip would come up over the place of the menu.
        ASSERT_TRUE(xdotool("mousemove 640 400"));
        ASSERT_TRUE(waitFor([] {
            POINT p{};
            return GetCursorPos(&p) && p.x == 640 && p.y == 400;
        }));
        const DWORD before = clip.sequence();
        choose(c.downs);
        ASSERT_TRUE(menuClosed());
        const bool region = c.downs == kDownsToSelectRegion;
        // Past the half second the selector is up over the taskbar: no menu can open then.
        if (!region || c.shortly) {
            ASSERT_NO_FATAL_FAILURE(menuAgain(c.again, c.shortly, before));
        }
        std::vector<unsigned char> dib;
        POINT origin{0, 0};
        std::vector<DWORD> frozen;
        if (region) {
            HWND selector = nullptr;
            ASSERT_TRUE(waitFor([&] { return (selector = regionSelector(*m_kelvora)) != nullptr; }));
            // What the selector shows there: the frozen picture, dimmed once it has painted.
            if (c.shortly) frozen = settledPixels(area);
            // Over where the menu opens, released; then the menu again, before or after the tick.
            const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
            const POINT from{w - 420, h - 360}, to{w - 1, h - 1};
            ASSERT_TRUE(dragRegion(*m_kelvora, from, to));
            ASSERT_NO_FATAL_FAILURE(menuAgain(c.again, c.shortly, before));
            origin = from;
        }
        ASSERT_EQ(clip.settledDelta(before), oneCopy);
        dib = clip.dib();
        const std::vector<DWORD> settled = settledPixels(area);
        EXPECT_EQ(differences(dib, origin, area, settled), 0)
            << "of the menu's " << area.right - area.left << "x" << area.bottom - area.top << " pixels";
        if (!frozen.empty()) {
            std::vector<DWORD> shown(settled.size());
            std::transform(settled.begin(), settled.end(), shown.begin(), dimmed);
            EXPECT_TRUE(frozen == settled || frozen == shown) << "the selector froze the menu";
        }
    }
}

// Ctrl+Print while the menu is open: the pass comes up over it. Escape closes the menu (on its
// press) and leaves the keyboard with the pass, which the release of the key (or the next Escape)
// ends; then the user's window has the keyboard again.
TEST_F(Tray, EscapeClosesTheMenuThenThePassOverItAndTheUsersWindowIsInFrontAgain) {
    TestWindow front(300, 200, 240, 160, green, nullptr, "Front", 0);
    ASSERT_NO_FATAL_FAILURE(putInFront(front));
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(pressHotkey({VK_CONTROL, VK_SNAPSHOT}));
    ASSERT_TRUE(shownRegionSelector(*m_kelvora));
    ASSERT_TRUE(menu());
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(menuClosed());
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
}

// "Bereich wählen..." keeps the foreground with the program until the selector asks for it: given
// to the user's window meanwhile, Windows could refuse it to the selector (its foreground lock).
// The arrows and Enter then reach the selector, and its end gives the user's window the keys.
TEST_F(Tray, SelectRegionFromTheMenuKeepsTheKeysForTheSelector) {
    TestWindow front(300, 200, 240, 160, green, nullptr, "Front", 0);
    ASSERT_NO_FATAL_FAILURE(putInFront(front));
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    ASSERT_TRUE(openMenu());
    choose(kDownsToSelectRegion);
    bool givenAway = false;
    HWND selector = nullptr;
    ASSERT_TRUE(waitFor([&] {
        givenAway = givenAway || GetForegroundWindow() == front.hwnd();
        return (selector = regionSelector(*m_kelvora)) != nullptr;
    }));
    EXPECT_FALSE(givenAway) << "the user's window had the foreground before the selector came";
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == selector; }));
    const DWORD before = clip.sequence();
    POINT start{};
    GetCursorPos(&start);
    holdKey(VK_RETURN, 20);
    for (int i = 0; i < 6; ++i) holdKey(VK_RIGHT, 20);
    for (int i = 0; i < 4; ++i) holdKey(VK_DOWN, 20);
    EXPECT_TRUE(waitFor([&] {
        POINT p{};
        return GetCursorPos(&p) && p.x == start.x + 6 && p.y == start.y + 4;
    }));
    holdKey(VK_RETURN, 20);
    EXPECT_TRUE(waitFor([&] { return regionSelector(*m_kelvora) == nullptr; }));
    ASSERT_EQ(clip.settledDelta(before), oneCopy);
    const std::vector<unsigned char> dib = clip.dib();
    EXPECT_EQ(dibWidth(dib), 6);
    EXPECT_EQ(dibHeight(dib), 4);
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == front.hwnd(); }));
}

TEST_F(Tray, TaskbarCreatedBringsTheIconBack) {
    const HWND handler = m_kelvora->handler();
    ASSERT_TRUE(deleteTrayIcon(handler, kIconId));
    ASSERT_FALSE(iconShown());
    // Wine's shell never broadcasts it after a restart, so the test sends it.
    SendMessageA(handler, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(waitFor([&] { return iconShown(); }));
    // With its callback: the right click opens the menu again.
    ASSERT_TRUE(openMenu());
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(menuClosed());
}

}  // namespace
