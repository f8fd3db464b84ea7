// The real program on a scaled display: the prefix's LogPixels (KELVORA_DPI, 96, 144 or 192) is the
// system DPI, while captures still come in the screen's real pixels.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "WindowSelectorDriver.h"
#include "editor/EditorToolbar.h"
#include "resources/WindowNames.h"
#include "tests/support/FileResolution.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF gradient(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 70); }

int dpiOfThisRun() {
    char value[16] = {};
    GetEnvironmentVariableA("KELVORA_DPI", value, sizeof value);
    return std::atoi(value);
}

// The size the prefix's virtual desktop was made with, in real pixels ("1280x1024").
SIZE desktopPixels() {
    char value[32] = {};
    DWORD size = sizeof value;
    SIZE s{0, 0};
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", "shell", RRF_RT_REG_SZ, nullptr, value,
                     &size) == ERROR_SUCCESS)
        std::sscanf(value, "%ldx%ld", &s.cx, &s.cy);
    return s;
}

// Pixels of the DIB that differ from the pattern, seen from (dx, dy) of the pattern on.
int mismatches(const std::vector<unsigned char>& dib, int dx, int dy) {
    int bad = 0;
    for (int y = 0; y < dibHeight(dib); ++y)
        for (int x = 0; x < dibWidth(dib); ++x) bad += dibPixel(dib, x, y) != gradient(x + dx, y + dy);
    return bad;
}

class Scaled : public RunningKelvora {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        m_dpi = dpiOfThisRun();
        ASSERT_GE(m_dpi, 96) << "run with KELVORA_DPI set, in a prefix made with it";
        ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    }
    // The keys' capture, once it has settled on the clipboard.
    std::vector<unsigned char> captureWith(std::initializer_list<WORD> keys) {
        const DWORD before = m_clip.sequence();
        pressKeys(keys);
        EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
        return m_clip.dib();
    }
    int m_dpi = 0;
};

// Without this the other tests here would prove nothing.
TEST_F(Scaled, SystemAndProgramSeeTheScaledDpi) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), m_dpi);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), m_dpi);
    ReleaseDC(nullptr, screen);
    using DpiForWindow = UINT(WINAPI*)(HWND);
    const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow) {
        const UINT programDpi = dpiForWindow(m_kelvora->handler());
        std::printf("DPI of the program's window: %u\n", programDpi);
        EXPECT_EQ(programDpi, UINT(m_dpi));
    }
    // Coordinates stay real pixels: the desktop is as many pixels wide as it was made.
    const SIZE desktop = desktopPixels();
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), desktop.cx);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), desktop.cy);
}

TEST_F(Scaled, WholeScreenCaptureHasTheRealPixelSize) {
    TestWindow window(100, 80, 300, 200, gradient, nullptr, "Scaled", 0);
    ASSERT_TRUE(window.waitShown(299, 199));
    const std::vector<unsigned char> dib = captureWith({VK_SNAPSHOT});
    const SIZE desktop = desktopPixels();
    ASSERT_EQ(dib.size(), 40u + size_t(desktop.cx) * desktop.cy * 4);
    EXPECT_EQ(dibWidth(dib), desktop.cx);
    EXPECT_EQ(dibHeight(dib), desktop.cy);
    int bad = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) bad += dibPixel(dib, 100 + x, 80 + y) != gradient(x, y);
    EXPECT_EQ(bad, 0);
}

TEST_F(Scaled, WindowCaptureMatchesTheWindowsRealRectangle) {
    TestWindow window(200, 150, 180, 110, gradient, nullptr, "Scaled window", 0);
    ASSERT_TRUE(window.waitShown(179, 109));
    SetForegroundWindow(window.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
    const std::vector<unsigned char> dib = captureWith({VK_MENU, VK_SNAPSHOT});
    RECT r{};
    GetWindowRect(window.hwnd(), &r);
    ASSERT_EQ(dib.size(), 40u + size_t(r.right - r.left) * (r.bottom - r.top) * 4);
    EXPECT_EQ(dibWidth(dib), 180);
    EXPECT_EQ(dibHeight(dib), 110);
    EXPECT_EQ(mismatches(dib, 0, 0), 0);
}

LONG dibField(const std::vector<unsigned char>& dib, size_t offset) {
    LONG value = 0;
    if (dib.size() >= offset + sizeof value) std::memcpy(&value, dib.data() + offset, sizeof value);
    return value;
}

// Inserted by other programs at the size it had on the screen: the clipboard block and every file
// carry the display's resolution, for screen and window captures alike.
TEST_F(Scaled, CapturesCarryTheDisplaysResolution) {
    const struct {
        int dpi;
        LONG ppm;
    } table[] = {{96, 3780}, {144, 5669}, {192, 7559}};
    LONG ppm = 0;
    for (const auto& t : table)
        if (t.dpi == m_dpi) ppm = t.ppm;
    ASSERT_NE(ppm, 0) << m_dpi;
    TestWindow window(200, 150, 180, 110, gradient, nullptr, "Scaled window", 0);
    ASSERT_TRUE(window.waitShown(179, 109));
    const std::vector<unsigned char> screen = captureWith({VK_SNAPSHOT});
    EXPECT_EQ(dibField(screen, 24), ppm);
    EXPECT_EQ(dibField(screen, 28), ppm);
    SetForegroundWindow(window.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
    const std::vector<unsigned char> captured = captureWith({VK_MENU, VK_SNAPSHOT});
    EXPECT_EQ(dibWidth(captured), 180);
    EXPECT_EQ(dibField(captured, 24), ppm);
    EXPECT_EQ(dibField(captured, 28), ppm);

    const struct {
        int type;
        const char* name;
        LONG x;
    } files[] = {{1, "001.png", ppm}, {2, "001.jpg", LONG(m_dpi)}, {3, "001.bmp", ppm}};  // JPEG: dots per inch
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        m_kelvora.reset();
        writeUserConfig("SaveToFile=1\r\nCopyToClipboard=0\r\nSavePath=" + m_scratch +
                        "\\\r\nFileType=" + std::to_string(f.type) + "\r\n");
        ASSERT_NO_FATAL_FAILURE(startKelvora());
        pressKeys({VK_SNAPSHOT});
        const std::string path = m_scratch + "\\" + f.name;
        std::string bytes;
        // Complete once it is under its name: it is moved there only when written.
        ASSERT_TRUE(waitFor([&] { return !(bytes = readFile(path)).empty(); })) << path;
        const FileResolution r = fileResolution(bytes);
        EXPECT_EQ(r.x, f.x);
        EXPECT_EQ(r.y, f.x);
        EXPECT_EQ(r.unit, 1);
    }
}

TEST_F(Scaled, RegionDragGivesRealPixels) {
    TestWindow window(50, 50, 400, 300, gradient, nullptr, "Under the region", 0);
    ASSERT_TRUE(window.waitShown(399, 299));
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    const DWORD before = m_clip.sequence();
    ASSERT_TRUE(dragRegion(*m_kelvora, {100, 100}, {300, 250}));
    EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dib.size(), 40u + 200u * 150u * 4u);
    EXPECT_EQ(dibWidth(dib), 200);
    EXPECT_EQ(dibHeight(dib), 150);
    EXPECT_EQ(mismatches(dib, 50, 50), 0);
}

// The editor's toolbar is as large to the eye as at 96 DPI; the picture below it keeps the
// screen's real pixels, one for one.
TEST_F(Scaled, EditorScalesItsToolbarAndShowsTheRealPixels) {
    m_kelvora.reset();  // its exit writes the settings it had
    writeUserConfig("CtrlPrintAction=7\r\nSaveToFile=0\r\nCopyToClipboard=1\r\n");
    ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    TestWindow window(50, 50, 400, 300, gradient, nullptr, "Under the region", 0);
    ASSERT_TRUE(window.waitShown(399, 299));
    ASSERT_TRUE(openRegionSelector(*m_kelvora));
    ASSERT_TRUE(dragRegion(*m_kelvora, {100, 100}, {300, 250}));
    HWND editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = m_kelvora->visibleWindow(EDITOR_WINDOW_CLASS)) != nullptr; }));
    const int toolbar = EditorToolbar::heightFor(UINT(m_dpi));
    EXPECT_EQ(toolbar, MulDiv(34, m_dpi, 96));
    const auto shown = [&](int x, int y) {
        POINT at{x, y + toolbar};
        ClientToScreen(editor, &at);
        return screenPixel(at.x, at.y);
    };
    ASSERT_TRUE(waitFor([&] { return shown(0, 0) == gradient(50, 50); }));
    EXPECT_EQ(shown(199, 149), gradient(249, 199));
    EXPECT_EQ(shown(100, 75), gradient(150, 125));
    EXPECT_NE(shown(0, -1), gradient(50, 49));  // the toolbar ends where the picture begins
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_GE(client.bottom, toolbar + 150);
    EXPECT_GE(client.right, 200);
    // Ctrl+C gives the region as the pass froze it, in real pixels.
    const std::vector<unsigned char> dib = captureWith({VK_CONTROL, 'C'});
    EXPECT_EQ(dibWidth(dib), 200);
    EXPECT_EQ(dibHeight(dib), 150);
    EXPECT_EQ(mismatches(dib, 50, 50), 0);
    pressKeys({VK_ESCAPE});
    EXPECT_TRUE(waitFor([&] { return m_kelvora->visibleWindow(EDITOR_WINDOW_CLASS) == nullptr; }));
}

// The window selector's button is as large to the eye as at 96 DPI, its faces drawn for that size
// pixel for pixel as the art says, and a drag from it still picks and captures.
TEST_F(Scaled, WindowSelectorButtonIsScaledAndDrawnForItsSizeAndStillPicks) {
    TestWindow window(400, 300, 240, 160, gradient, nullptr, "Picked", 0);
    ASSERT_TRUE(window.waitShown(239, 159));
    HWND button = nullptr;
    ASSERT_TRUE(waitFor([&] { return (button = selectorButton(*m_kelvora)) && IsWindowVisible(button); }));
    const int size = MulDiv(32, m_dpi, 96);
    const RECT r = windowRect(button);
    EXPECT_EQ(r.right - r.left, size);
    EXPECT_EQ(r.bottom - r.top, size);
    ASSERT_TRUE(waitFor([&] { return faceMismatches(*m_kelvora, true) == 0; })) << faceMismatches(*m_kelvora, true);

    const DWORD before = m_clip.sequence();
    ASSERT_TRUE(dragReticle(*m_kelvora, {POINT{300, 600}, POINT{520, 380}}, false));
    EXPECT_EQ(faceMismatches(*m_kelvora, false), 0);
    ASSERT_TRUE(xdotool("sleep 0.3 mouseup 1"));
    EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
    const std::vector<unsigned char> dib = m_clip.dib();
    ASSERT_EQ(dib.size(), 40u + 240u * 160u * 4u);
    EXPECT_EQ(mismatches(dib, 0, 0), 0);
    EXPECT_TRUE(waitFor([&] { return faceMismatches(*m_kelvora, true) == 0; }));
}

// Wherever the button was stored or moved to, it comes up wholly inside the work area at its
// real size for the DPI: stored far off, stored 4 pixels inside the right and bottom edges, and
// moved with Ctrl past the edge, then started again.
TEST_F(Scaled, WindowSelectorButtonIsWhollyVisibleWhereverItWasPut) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int size = MulDiv(32, m_dpi, 96);
    const auto button = [&] { return selectorButton(*m_kelvora); };
    const auto shown = [&] {
        const HWND b = button();
        return b && IsWindowVisible(b);
    };
    const auto inside = [&](const RECT& r) {
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom &&
               r.right - r.left == size && r.bottom - r.top == size;
    };
    const auto at = [](const RECT& r) { return std::to_string(r.left) + "," + std::to_string(r.top); };
    struct Case {
        const char* what;
        POINT stored;
    };
    const Case cases[] = {
        {"stored far off", {5000, 4000}},
        {"stored 4 pixels inside the right and bottom edges", {work.right - 4, work.bottom - 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_kelvora.reset();
        writeUserConfig("WindowSelectorXPos=" + std::to_string(c.stored.x) +
                        "\r\nWindowSelectorYPos=" + std::to_string(c.stored.y) + "\r\n");
        ASSERT_NO_FATAL_FAILURE(startKelvora());
        ASSERT_TRUE(waitFor(shown));
        const RECT r = windowRect(button());
        EXPECT_TRUE(inside(r)) << at(r);
        EXPECT_EQ(r.right, work.right);
        EXPECT_EQ(r.bottom, work.bottom);
    }

    SCOPED_TRACE("moved with Ctrl past the edge, then started again");
    m_kelvora.reset();
    writeUserConfig("WindowSelectorXPos=400\r\nWindowSelectorYPos=300\r\n");
    ASSERT_NO_FATAL_FAILURE(startKelvora());
    ASSERT_TRUE(waitFor(shown));
    const RECT was = windowRect(button());
    const POINT grip{was.left + size / 2, was.top + size / 2}, to{work.right - 2, work.bottom - 2};
    ASSERT_TRUE(xdotool("mousemove " + xPoint(grip.x, grip.y) +
                        " sleep 0.3 keydown ctrl sleep 0.2 mousedown 1 sleep 0.1" + glide(grip, to) +
                        " sleep 0.1 mouseup 1 sleep 0.2 keyup ctrl"));
    const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    ASSERT_TRUE(waitFor([&] { return down(VK_LBUTTON); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !down(VK_LBUTTON) && !down(VK_CONTROL); }, 10000));
    // Kept inside as the move ends, once the program has seen the release.
    waitFor([&] { return inside(windowRect(button())); }, 2000);
    const RECT moved = windowRect(button());
    EXPECT_TRUE(inside(moved)) << at(moved);
    EXPECT_GT(moved.left, was.left);
    EXPECT_EQ(m_kelvora->close(), 0);
    m_kelvora.reset();
    ASSERT_NO_FATAL_FAILURE(startKelvora());
    ASSERT_TRUE(waitFor(shown));
    const RECT again = windowRect(button());
    EXPECT_TRUE(inside(again)) << at(again);
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
}

// The tray icon is loaded at the small-icon size of the DPI, so the shell need not scale it.
TEST_F(Scaled, TrayIconIsHandedToTheShellAtTheSmallIconSizeOfTheDpi) {
    EXPECT_EQ(m_kelvora->close(), 0);
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    m_kelvora = std::make_unique<KelvoraProcess>(m_scratch);
    ASSERT_TRUE(m_kelvora->waitReady());
    ASSERT_TRUE(waitFor([&] { return !relay.addedIcons().empty(); }));
    const SIZE icon = relay.addedIcons().front();
    EXPECT_EQ(icon.cx, MulDiv(16, m_dpi, 96));
    EXPECT_EQ(icon.cy, MulDiv(16, m_dpi, 96));

    // A new taskbar gets the icon of the DPI, and so does a change of the DPI, which Wine never
    // makes while a program runs: the test sends both messages the system would send.
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    const UINT dpi = UINT(m_dpi), other = dpi == 96 ? 144 : 96;
    const auto small = [](UINT dpi) { return LONG(MulDiv(16, int(dpi), 96)); };
    const struct {
        const char* what;
        UINT message;
        UINT dpi;
        bool added;
    } steps[] = {
        {"taskbar created", taskbarCreated, dpi, true},
        {"DPI changed", WM_DPICHANGED, other, false},
        {"taskbar created again", taskbarCreated, other, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t added = relay.addedIcons().size(), modified = relay.modifiedIcons().size();
        SendMessageA(m_kelvora->handler(), step.message, MAKEWPARAM(step.dpi, step.dpi), 0);
        const auto icons = [&] { return step.added ? relay.addedIcons() : relay.modifiedIcons(); };
        ASSERT_TRUE(waitFor([&] { return icons().size() == (step.added ? added : modified) + 1; }));
        EXPECT_EQ(icons().back().cx, small(step.dpi));
        EXPECT_EQ(icons().back().cy, small(step.dpi));
        EXPECT_EQ(relay.addedIcons().size() + relay.modifiedIcons().size(), added + modified + 1);
    }
    EXPECT_TRUE(trayIconShown(m_kelvora->handler(), 1));
}

}  // namespace
