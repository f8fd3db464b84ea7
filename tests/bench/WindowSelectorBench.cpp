// The window selector's speed: the hit test per mouse move over a window with 500 child controls
// of another process (a fresh look and a drag's look at what it kept), and in the real program a
// mouse move during a drag that changes the framed window, until the new frame is on the screen;
// and the frame's own cost of a change of target over a window that fills the screen.
// Prints its figures; run: make bench (see README).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "selectors/FrameWindow.h"
#include "selectors/WindowSelector.h"
#include "selectors/WindowSnapshot.h"
#include "selectors/WindowTree.h"
#include "tests/e2e/KelvoraProcess.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/e2e/WindowSelectorDriver.h"
#include "tests/support/TestWindow.h"

#include "Timing.h"

namespace {

const char* const kControlsTitle = "Kelvora bench: 500 controls";
constexpr int kColumns = 25, kRows = 20, kCell = 36;

// Run in a process of its own, as the user's dialog would be: a window with 500 child controls.
int hostControls() {
    HWND top = CreateWindowExA(0, "STATIC", kControlsTitle, WS_POPUP | WS_VISIBLE, 100, 100, kColumns * kCell + 40,
                               kRows * kCell + 40, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kColumns * kRows; ++i)
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 20 + i % kColumns * kCell,
                        20 + i / kColumns * kCell, kCell - 4, kCell - 4, top, nullptr, nullptr, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

BOOL CALLBACK countOne(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int countDescendants(HWND window) {
    int count = 0;
    EnumChildWindows(window, countOne, reinterpret_cast<LPARAM>(&count));
    return count;
}

void benchHitTest() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" --controls";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION host{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &host)) return;
    HWND top = nullptr;
    waitFor([&] { return (top = FindWindowA("Static", kControlsTitle)) && GetWindow(top, GW_CHILD); }, 10000);
    // Every control made, or the drag's first look would keep a window that is still growing.
    waitFor([&] { return countDescendants(top) == kColumns * kRows; }, 10000);
    // A fresh look, as every move took before and the drop still takes, and the drag's look at
    // what was taken when the pointer entered the window; both must pick the same control.
    std::vector<double> fresh, during;
    int hits = 0, same = 0;
    WindowSnapshot snapshot(desktopWindowTree());
    for (int i = 0; i < 200; ++i) {
        const int cell = i * 7 % (kColumns * kRows);
        const POINT p{100 + 20 + cell % kColumns * kCell + 10, 100 + 20 + cell / kColumns * kCell + 10};
        double start = nowMs();
        const HWND found = findTargetWindow(p);
        fresh.push_back(nowMs() - start);
        start = nowMs();
        const HWND picked = reinterpret_cast<HWND>(snapshot.find(TreePoint{p.x, p.y}));
        during.push_back(nowMs() - start);
        hits += found && GetParent(found) == top;
        same += picked == found;
    }
    std::printf(
        "findTargetWindow over 500 controls   median %7.3f ms, slowest %7.3f ms (%d of %zu on a control)"
        "  [a fresh look: every move before, the drop now]\n",
        median(fresh), *std::max_element(fresh.begin(), fresh.end()), hits, fresh.size());
    std::printf(
        "  a drag's move over the same window   median %7.3f ms, first %7.3f ms (takes the snapshot),"
        " same pick %d of %zu\n",
        median(during), during.front(), same, during.size());
    // Under Wine every rectangle and every listing of a window's children is a round trip to the
    // server; the choice itself costs next to nothing, as the same 500 controls as a table show.
    std::vector<TreeRect> rects;
    for (int i = 0; i < kColumns * kRows; ++i)
        rects.push_back(TreeRect{120 + i % kColumns * kCell, 120 + i / kColumns * kCell,
                                 120 + i % kColumns * kCell + kCell - 4, 120 + i / kColumns * kCell + kCell - 4});
    WindowTree table;
    table.rootAt = [](TreePoint) { return WindowId(1000); };
    table.hasChild = [](WindowId w) { return w == 1000; };
    table.forEachDescendant = [&](WindowId, const std::function<void(WindowId)>& visit) {
        for (WindowId i = 0; i < rects.size(); ++i) visit(i);
    };
    table.windowRect = [&](WindowId w) { return w < rects.size() ? rects[w] : TreeRect{100, 100, 1040, 860}; };
    table.isVisible = [](WindowId) { return true; };
    table.isDesktop = [](WindowId) { return false; };
    std::vector<double> logic;
    for (int i = 0; i < 2000; ++i) {
        const double start = nowMs();
        findTargetWindow(table, TreePoint{130 + i * 7 % kColumns * kCell, 130 + i * 7 / kColumns % kRows * kCell});
        logic.push_back(nowMs() - start);
    }
    std::printf("  the same choice over a table         median %7.3f ms\n", median(logic));
    TerminateProcess(host.hProcess, 0);
    WaitForSingleObject(host.hProcess, 5000);
    CloseHandle(host.hThread);
    CloseHandle(host.hProcess);
}

COLORREF solid(int, int) { return RGB(0, 128, 128); }

void benchMoveToFrame(int moves) {
    killStrayKelvoras();
    removeFolder(userConfigFolder());
    char scratch[MAX_PATH];
    GetFullPathNameA(".", MAX_PATH, scratch, nullptr);
    TestWindow a(300, 300, 300, 200, solid), b(700, 300, 300, 200, solid);
    KelvoraProcess kelvora(scratch);
    if (!kelvora.waitReady() || !waitFor([&] { return selectorButton(kelvora) != nullptr; })) return;
    const POINT centreA{450, 400}, centreB{850, 400};
    if (!dragReticle(kelvora, {centreA}, false)) return;
    const DWORD inverted = 0xFFFFFF ^ 0x008080;  // the frame's pixel over teal, 0x00RRGGBB
    std::vector<double> toFrame, fromCommand;
    for (int i = 0; i < moves; ++i) {
        const POINT to = i % 2 ? centreA : centreB;
        const RECT edge = i % 2 ? RECT{301, 301, 302, 302} : RECT{701, 301, 702, 302};
        const double sent = nowMs();
        xdotool("mousemove " + xPoint(to.x, to.y));
        double moved = 0;
        for (;;) {
            POINT cursor{};
            GetCursorPos(&cursor);
            if (!moved && cursor.x == to.x && cursor.y == to.y) moved = nowMs();
            if (moved && screenPixels(edge)[0] == inverted) break;
            if (nowMs() - sent > 5000) return;
        }
        toFrame.push_back(nowMs() - moved);
        fromCommand.push_back(nowMs() - sent);
    }
    const POINT spot = reticleSpot(kelvora);
    xdotool("mousemove " + xPoint(spot.x, spot.y) + " sleep 0.2 mouseup 1");
    waitFor([&] { return showsFace(kelvora, true); });
    std::printf("drag move, cursor to new frame      median %7.1f ms of %d moves (from the xdotool call %7.1f ms)\n",
                median(toFrame), moves, median(fromCommand));
}

// A drag over a window that fills the screen, from it onto a control of the same size and back:
// each change of target makes the frame anew for the new window, until it is on the screen.
void benchFrameChange(int runs) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    TestWindow window(0, 0, w, h, solid, nullptr, "Kelvora bench: full screen", 0);
    const HWND control = window.addChild(window.hwnd(), 0, 0, w, h, RGB(128, 0, 128));
    FrameWindow frame;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const HWND target = i % 2 ? window.hwnd() : control;
        RECT bounds{};
        GetWindowRect(target, &bounds);
        const double start = nowMs();
        frame.show(target, bounds);
        GdiFlush();
        times.push_back(nowMs() - start);
    }
    frame.hide(false);
    std::printf("frame, change of target over a %dx%d window  median %7.1f ms, slowest %7.1f ms (%d changes)\n", w, h,
                median(times), *std::max_element(times.begin(), times.end()), runs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--controls") == 0) return hostControls();
    const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::printf("screen %dx%d\n", GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    benchHitTest();
    benchMoveToFrame(moves);
    benchFrameChange(moves);
    return 0;
}
