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

namespace {

double nowMs() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * double(c.QuadPart) / double(f.QuadPart);
}

double median(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    work();  // warm up
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        work();
        times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

    const double floor = median(runs, floorGrab);
    const double block = median(runs, [&] {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        std::vector<char> source(size, 1);
        void* p = GlobalLock(g);
        std::memcpy(p, source.data(), size);
        GlobalUnlock(g);
        GlobalFree(g);
    });
    const double source = median(runs, [&] { std::vector<char> s(size, 1); });
    const double clipboard = median(runs, [&] {
        ScreenCapture capture;
        capture.captureScreen();
        capture.copyToClipboard(owner);
    });
    Settings settings;
    settings.m_saveToFile = true;
    settings.m_copyToClipboard = false;
    settings.m_savePath = "kv_bench\\";
    CreateDirectoryA("kv_bench", nullptr);
    const double png = median(runs, [&] {
        ScreenCapture capture;
        capture.captureScreen();
        deliverCapture(owner, nullptr, settings, capture);
        DeleteFileA("kv_bench\\001.png");
    });
    RemoveDirectoryA("kv_bench");

    const double blockCopy = block - source;  // the alloc + copy of the block, not the test buffer
    std::printf("screen %dx%d, median of %d runs\n", w, h, runs);
    std::printf("floor (BitBlt + GetDIBits)        %8.2f ms\n", floor);
    std::printf("block alloc + copy (%zu bytes) %8.2f ms\n", size, blockCopy);
    std::printf("captureScreen + copyToClipboard   %8.2f ms  ratio %.3f to floor, %.3f to floor + block\n",
                clipboard, clipboard / floor, clipboard / (floor + blockCopy));
    std::printf("captureScreen + deliverCapture png%8.2f ms  ratio %.3f to floor\n", png, png / floor);
    std::printf("target: clipboard <= 1.15 x floor + block = %.2f ms: %s\n", 1.15 * floor + blockCopy,
                clipboard <= 1.15 * floor + blockCopy ? "met" : "missed");
    DestroyWindow(owner);
    FreeImage_DeInitialise();
    return 0;
}
