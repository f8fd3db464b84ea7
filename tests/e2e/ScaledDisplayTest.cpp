// The real program on a scaled display: the prefix's LogPixels (KELVORA_DPI, 144 or 192) is the
// system DPI, while captures still come in the screen's real pixels.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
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
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", "shell", RRF_RT_REG_SZ, nullptr,
                     value, &size) == ERROR_SUCCESS)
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
        ASSERT_GT(m_dpi, 96) << "run with KELVORA_DPI set, in a prefix made with it";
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

}  // namespace
