// Times the region selector's repaint during a drag: from one mouse move (WM_MOUSEMOVE at the
// cursor's new place) to the end of the paint it causes (UpdateWindow, GdiFlush). The band grows
// from an eighth of the screen to seven eighths and shrinks back; once with the band alone, once
// with the magnifier and its text beside the pointer. Run: tools/bench (see README).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resources/WindowNames.h"
#include "selectors/RegionSelector.h"

#include "Timing.h"

namespace {

// One drag of `moves` moves with the magnifier shown or not; prints the repaint's figures.
bool timeDrag(int moves, bool magnifier) {
    HWND owner = CreateWindowExA(0, "STATIC", "bench owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    RegionSelector selector;
    bool shown = magnifier;
    selector.useMagnifierChoice(shown);
    if (!selector.start(owner, WM_APP)) return false;
    HWND window = FindWindowA(REGION_SELECTOR_CLASS, nullptr);
    if (!window) return false;
    UpdateWindow(window);

    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const POINT anchor{left + w / 8, top + h / 8};
    SetCursorPos(anchor.x, anchor.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(anchor.x - left, anchor.y - top));

    std::vector<double> times;
    for (int i = 1; i <= moves; ++i) {
        const int step = i <= moves / 2 ? i : moves - i;  // out, then back
        const int x = anchor.x + (3 * w / 4) * step / (moves / 2);
        const int y = anchor.y + (3 * h / 4) * step / (moves / 2);
        SetCursorPos(x, y);
        const double start = nowMs();
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - left, y - top));
        UpdateWindow(window);
        GdiFlush();
        times.push_back(nowMs() - start);
    }
    SendMessageA(window, WM_KEYUP, VK_ESCAPE, 0);

    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("selector repaint per mouse move, %dx%d, %s: median %.2f ms, 90%% %.2f ms, max %.2f ms (%d moves)\n", w,
                h, magnifier ? "magnifier and text" : "band alone        ", median(times),
                sorted[sorted.size() * 9 / 10], sorted.back(), moves);
    DestroyWindow(owner);
    return true;
}

// From `start` to the end of the selector's first paint, over some passes ended by Escape.
bool timeStart(int passes, bool magnifier) {
    HWND owner = CreateWindowExA(0, "STATIC", "bench owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    RegionSelector selector;
    bool shown = magnifier;
    selector.useMagnifierChoice(shown);
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) {
        const double start = nowMs();
        if (!selector.start(owner, WM_APP)) return false;
        HWND window = FindWindowA(REGION_SELECTOR_CLASS, nullptr);
        UpdateWindow(window);
        GdiFlush();
        times.push_back(nowMs() - start);
        SendMessageA(window, WM_KEYUP, VK_ESCAPE, 0);
    }
    std::printf("selector start to its first paint, %s: median %.2f ms (%d passes)\n",
                magnifier ? "magnifier and text" : "band alone        ", median(times), passes);
    DestroyWindow(owner);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    return timeDrag(moves, false) && timeDrag(moves, true) && timeStart(20, false) && timeStart(20, true) ? 0 : 1;
}
