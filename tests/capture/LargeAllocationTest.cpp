// Memory too short for one more picture (a 32-bit address space at a very large screen) at any
// picture-sized block of a capture: the capture is either whole (where another way needs no such
// block) or reported lost in the words of the warning balloon, never half made; the next is whole.
#include <windows.h>

#include "capture/LostCapture.h"
#include "capture/OutputOptions.h"
#include "capture/OutputPipeline.h"
#include "capture/ScreenCapture.h"
#include "capture/VisibleBounds.h"
#include "system/LargeAllocation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/Images.h"
#include "tests/support/SystemCallOverride.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WinTestMain.h"

namespace {

COLORREF stripes(int x, int y) { return ((x / 8 + y / 8) & 1) ? RGB(250, 40, 10) : RGB(20, 200, 120); }

constexpr int kBorder = 7;  // the compositor's invisible resize border, as Windows 10/11 report it

// The compositor's visible frame of a window, as Windows 10/11 answer it: the image is cropped.
HRESULT WINAPI compositorAnswer(HWND window, DWORD, void* value, DWORD) {
    RECT r;
    if (!GetWindowRect(window, &r)) return E_INVALIDARG;
    *static_cast<RECT*>(value) = RECT{r.left + kBorder, r.top, r.right - kBorder, r.bottom - kBorder};
    return S_OK;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do
        if (data.cFileName[0] != '.') names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

const LostCaptureTexts kTexts{"save failed: ", "in the clipboard", "copy failed", "saved: "};

// What one capture left: the words of the handler's balloon ("" for none), the image's size, the
// files in the folder and the size of the clipboard's new block (0 for none).
struct Outcome {
    std::string balloon;
    unsigned width = 0, height = 0;
    std::vector<std::string> files;
    size_t clipboardBytes = 0;
};

class LargeAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner = CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        CreateDirectoryA(m_folder.c_str(), nullptr);
        clearFolder();
        m_options.folder = m_folder;
    }
    void TearDown() override {
        failLargeAllocation(0);
        clearFolder();
        RemoveDirectoryA(m_folder.c_str());
        DestroyWindow(m_owner);
    }
    void clearFolder() {
        for (const std::string& f : filesIn(m_folder)) DeleteFileA((m_folder + f).c_str());
    }
    // One capture as the handler makes it, through the same steps, to the words it would show.
    Outcome capture(HWND window) {
        clearFolder();
        const DWORD sequence = GetClipboardSequenceNumber();
        ScreenCapture capture;
        const bool captured = window ? capture.captureWindow(window, m_usePrintWindow) : capture.captureScreen();
        Outcome outcome;
        if (!captured) outcome.balloon = "capture failed";
        else if (FIBITMAP* image = capture.image()) {
            outcome.width = FreeImage_GetWidth(image);
            outcome.height = FreeImage_GetHeight(image);
            outcome.balloon = lostCaptureNotice(deliverCapture(m_owner, window, m_options, capture), kTexts);
        }
        outcome.files = filesIn(m_folder);
        if (GetClipboardSequenceNumber() != sequence) outcome.clipboardBytes = readClipboardElsewhere().size();
        return outcome;
    }
    HWND m_owner = nullptr;
    std::string m_folder = "kv_short\\";
    OutputOptions m_options;
    bool m_usePrintWindow = false;
};

TEST_F(LargeAllocation, EachOneRefusedLosesTheCaptureVisiblyAndTheNextIsWhole) {
    TestWindow plain(300, 200, 220, 160, stripes, stripes, "plain");
    TestWindow round(600, 300, 220, 160, stripes, stripes, "round");
    HRGN ellipse = CreateEllipticRgn(20, 10, 180, 150);
    RECT box;
    GetRgnBox(ellipse, &box);
    SetWindowRgn(round.hwnd(), ellipse, TRUE);  // the window owns it now
    ASSERT_TRUE(plain.waitShown(100, 80));
    ASSERT_TRUE(round.waitShown(100, 80));
    const SystemCallOverride compositor(&SystemCalls::dwmGetWindowAttribute, compositorAnswer);
    const unsigned screenW = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    struct Case {
        const char* what;
        HWND window;
        bool save, copy;
        ImageFormat format;
        unsigned width, height;  // of the whole capture
    } const cases[] = {
        {"Print: the whole screen to the clipboard", nullptr, false, true, ImageFormat::Png, screenW, screenH},
        {"the whole screen saved as BMP and copied", nullptr, true, true, ImageFormat::Bmp, screenW, screenH},
        {"the whole screen saved as PNG", nullptr, true, false, ImageFormat::Png, screenW, screenH},
        {"Alt+Print: a window saved as JPEG and copied", plain.hwnd(), true, true, ImageFormat::Jpeg, 220 - 2 * kBorder,
         160 - kBorder},
        {"a window with a region saved as PNG and copied", round.hwnd(), true, true, ImageFormat::Png,
         unsigned(box.right - box.left), unsigned(box.bottom - box.top)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_options.save = c.save;
        m_options.copy = c.copy;
        m_options.format = c.format;
        for (const bool printed : {false, true}) {
            if (printed && !c.window) continue;
            SCOPED_TRACE(printed ? "printed" : "copied off the screen");
            m_usePrintWindow = printed;
            const auto expectWhole = [&](const Outcome& o) {
                EXPECT_EQ(o.balloon, "");
                EXPECT_EQ(o.width, c.width);
                EXPECT_EQ(o.height, c.height);
                EXPECT_EQ(o.files.size(), c.save ? 1u : 0u);
                EXPECT_EQ(o.clipboardBytes, c.copy ? 40u + size_t(c.width) * c.height * 4 : 0u);
            };
            int blocks = 0, lost = 0;
            for (int n = 1; n < 50; ++n) {
                SCOPED_TRACE(n);
                failLargeAllocation(n);
                const Outcome short_ = capture(c.window);
                const bool refused = largeAllocationRefused();
                failLargeAllocation(0);
                if (!refused) break;  // fewer than n picture-sized blocks
                blocks = n;
                if (short_.balloon.empty()) {
                    expectWhole(short_);
                } else {
                    ++lost;
                    // No temporary file left, nor a file that the balloon does not name as saved.
                    EXPECT_LE(short_.files.size(), 1u);
                    if (!short_.files.empty()) {
                        EXPECT_NE(short_.balloon.find(kTexts.savedAs + m_folder + short_.files[0]), std::string::npos)
                            << short_.balloon;
                    }
                }
                expectWhole(capture(c.window));
            }
            // The image at the least; the screen is grabbed a band at a time, without a bitmap of its
            // size, and a window that cannot be printed for want of memory is still on the screen.
            EXPECT_GE(lost, 1);
            std::printf("%s%s: %d picture-sized blocks, %d of them needed\n", c.what, printed ? ", printed" : "",
                        blocks, lost);
        }
    }
}

}  // namespace
