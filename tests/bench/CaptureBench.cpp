// Times whole-screen capture paths against the floor of a direct BitBlt + GetDIBits.
// Prints medians in milliseconds and the ratios; run: tools/bench (see README).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "capture/FileNaming.h"
#include "capture/OutputPipeline.h"
#include "capture/ScreenCapture.h"
#include "settings/Settings.h"

#include "Timing.h"

namespace {

// Runs every step once per round, so that drift of the machine touches all of them alike.
std::vector<double> interleaved(int runs, const std::vector<std::function<void()>>& steps) {
    std::vector<std::vector<double>> times(steps.size());
    for (const auto& step : steps) step();  // warm up
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < steps.size(); ++k) {
            const double start = nowMs();
            steps[k]();
            times[k].push_back(nowMs() - start);
        }
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(median(t));
    return medians;
}

void floorGrab() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
    FIBITMAP* image = FreeImage_Allocate(w, h, 32, 0, 0, 0);
    GetDIBits(memory, bitmap, 0, h, FreeImage_GetBits(image), FreeImage_GetInfo(image), DIB_RGB_COLORS);
    FreeImage_Unload(image);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    FreeImage_Initialise(FALSE);
    HWND owner = CreateWindowExA(0, "STATIC", "bench", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const size_t size = 40 + size_t(w) * h * 4;

    // The least a clipboard copy can cost: allocate, copy the rows in, hand the block over.
    std::vector<char> rows(size, 1);
    const auto handOverStep = [&] {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(g), rows.data(), size);
        GlobalUnlock(g);
        OpenClipboard(owner);
        EmptyClipboard();
        SetClipboardData(CF_DIB, g);
        CloseClipboard();
    };
    const auto blockStep = [&] {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(g), rows.data(), size);
        GlobalUnlock(g);
        GlobalFree(g);
    };
    const auto captureStep = [] {
        ScreenCapture capture;
        capture.captureScreen();
    };
    const auto clipboardStep = [&] {
        ScreenCapture capture;
        capture.captureScreen();
        capture.copyToClipboard(owner);
    };
    Settings settings;
    settings.m_saveToFile = true;
    settings.m_copyToClipboard = false;
    settings.m_savePath = "kv_bench\\";
    CreateDirectoryA("kv_bench", nullptr);
    const auto pngStep = [&] {
        ScreenCapture capture;
        capture.captureScreen();
        deliverCapture(owner, nullptr, settings, capture);
        DeleteFileA("kv_bench\\001.png");
    };
    const std::vector<double> m =
        interleaved(runs, {floorGrab, blockStep, handOverStep, captureStep, clipboardStep, pngStep});
    RemoveDirectoryA("kv_bench");
    const double floor = m[0], blockCopy = m[1], handOver = m[2], captureOnly = m[3], clipboard = m[4], png = m[5];

    const double target = 1.15 * floor + handOver;
    std::printf("screen %dx%d, medians of %d runs\n", w, h, runs);
    std::printf("floor: BitBlt + GetDIBits                      %8.2f ms\n", floor);
    std::printf("block: alloc + copy of %9zu bytes            %8.2f ms\n", size, blockCopy);
    std::printf("block + hand-over (Open/Empty/Set/Close)       %8.2f ms\n", handOver);
    std::printf("captureScreen                                  %8.2f ms  %.3f x floor\n", captureOnly,
                captureOnly / floor);
    std::printf("captureScreen + copyToClipboard                %8.2f ms  %.3f x (floor + block hand-over)\n",
                clipboard, clipboard / (floor + handOver));
    std::printf("captureScreen + deliverCapture to PNG          %8.2f ms  %.3f x floor\n", png, png / floor);
    std::printf("target 1.15 x floor + block hand-over = %.2f ms: %s\n", target, clipboard <= target ? "met" : "missed");
    DestroyWindow(owner);
    FreeImage_DeInitialise();
    return 0;
}
