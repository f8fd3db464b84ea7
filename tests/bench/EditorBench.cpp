// Times the editor on the screen's size: from a region's release (the whole screen, taken from the
// region selector's frozen picture as action 7 takes it) to the editor's first paint; a rectangle
// dragged across the picture and a placed one moved across it, per mouse move up to the end of
// the paint it causes; an undo and a redo; the delivery (the result made and put on the
// clipboard); and the process's private bytes over 20 sessions. Run: tools/bench (see README).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "capture/ScreenCapture.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorWindow.h"
#include "editor/PictureRaster.h"
#include "resources/WindowNames.h"
#include "selectors/RegionSelector.h"

#include "Timing.h"

namespace {

double percentile90(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() * 9 / 10];
}

double privateMiB() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return double(counters.PagefileUsage) / (1024.0 * 1024.0);
}

void setCtrl(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void pressWithCtrl(HWND window, WPARAM key) {
    setCtrl(true);
    SendMessageA(window, WM_KEYDOWN, key, 0);
    setCtrl(false);
}

// The client point of a picture pixel at 100 %, the picture scrolled to its top left.
LPARAM at(int x, int y) { return MAKELPARAM(x, y + EditorToolbar::heightFor(96)); }

struct Session {
    double firstPaint = 0;
    bool opened = false;
};

// The selector's pass over the whole screen, then the editor with the screen as the pass froze it.
Session openFromFrozenScreen(EditorWindow& editor, HWND owner) {
    Session session;
    RegionSelector selector;
    if (!selector.start(owner, WM_APP)) return session;
    HWND pass = FindWindowA(REGION_SELECTOR_CLASS, nullptr);
    UpdateWindow(pass);
    RECT area{};
    const HDC frozen = selector.frozenPicture(area);
    const double start = nowMs();
    ScreenCapture capture;
    if (!capture.captureFrom(frozen, POINT{area.left, area.top}, area)) return session;
    Picture picture = capture.takePicture();
    const unsigned dpi = picture.dpi();
    std::optional<Raster> raster = rasterOf(picture);
    picture.drop();
    ShowWindow(pass, SW_HIDE);
    if (!raster) return session;
    session.opened = editor.open(std::move(*raster), dpi, POINT{area.left + 10, area.top + 10}, nullptr);
    GdiFlush();
    session.firstPaint = nowMs() - start;
    DestroyWindow(pass);
    return session;
}

void drag(HWND window, POINT from, POINT to, int moves, std::vector<double>& times) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at(from.x, from.y));
    for (int i = 1; i <= moves; ++i) {
        const int x = from.x + (to.x - from.x) * i / moves, y = from.y + (to.y - from.y) * i / moves;
        const double start = nowMs();
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, at(x, y));
        UpdateWindow(window);
        GdiFlush();
        times.push_back(nowMs() - start);
    }
    SendMessageA(window, WM_LBUTTONUP, 0, at(to.x, to.y));
    UpdateWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::atoi(argv[1]) : 200;
    const int sessions = argc > 2 ? std::atoi(argv[2]) : 20;
    HWND owner = CreateWindowExA(0, "STATIC", "bench owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    double deliveryMs = 0;
    EditorWindow editor(EditorWindow::Outlet{[&](Picture picture) { picture.copyToClipboard(owner); }, owner});
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);

    const Session first = openFromFrozenScreen(editor, owner);
    if (!first.opened) {
        std::printf("editor: could not open a %dx%d picture\n", w, h);
        return 1;
    }
    HWND window = editor.window();
    RECT client{};
    GetClientRect(window, &client);
    // Within what the window shows of the picture: the moves repaint what they change there.
    const int right = std::min<int>(w, client.right) - 20,
              bottom = std::min<int>(h, client.bottom - EditorToolbar::heightFor(96)) - 20;
    std::vector<double> drawing, moving;
    drag(window, POINT{20, 20}, POINT{right, bottom}, moves, drawing);
    // The rectangle just placed, moved across by its left edge.
    SendMessageA(window, WM_KEYDOWN, 'R', 0);
    drag(window, POINT{20, bottom / 2}, POINT{right / 2, bottom / 2 + 40}, moves, moving);
    // A few more shapes, then undo and redo each.
    for (int i = 0; i < 8; ++i) {
        std::vector<double> ignored;
        drag(window, POINT{40 + i * 30, 40}, POINT{200 + i * 30, 200}, 2, ignored);
    }
    const auto timed = [&](WPARAM key) {
        std::vector<double> times;
        for (int i = 0; i < 10; ++i) {
            const double start = nowMs();
            pressWithCtrl(window, key);
            UpdateWindow(window);
            GdiFlush();
            times.push_back(nowMs() - start);
        }
        return times;
    };
    const std::vector<double> undos = timed('Z'), redos = timed('Y');
    {
        const double start = nowMs();
        pressWithCtrl(window, 'S');
        deliveryMs = nowMs() - start;
    }
    SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);

    std::printf("editor %dx%d: release to first paint %.1f ms (target %d ms)\n", w, h, first.firstPaint,
                w * h > 1920 * 1080 ? 300 : 150);
    std::printf(
        "editor %dx%d: rectangle drawn, per move: median %.2f ms, 90%% %.2f ms (target at 4K 8 / 16 ms, %d moves)\n", w,
        h, median(drawing), percentile90(drawing), moves);
    std::printf("editor %dx%d: rectangle moved, per move: median %.2f ms, 90%% %.2f ms\n", w, h, median(moving),
                percentile90(moving));
    std::printf("editor %dx%d: undo median %.2f ms, max %.2f ms; redo median %.2f ms (target 16 ms)\n", w, h,
                median(undos), *std::max_element(undos.begin(), undos.end()), median(redos));
    std::printf("editor %dx%d: delivery (result made, on the clipboard) %.1f ms\n", w, h, deliveryMs);

    // Sessions: open, a shape, delivered, closed; private bytes after each against after the first.
    double afterFirst = 0, last = 0, before = privateMiB();
    for (int i = 0; i < sessions; ++i) {
        const Session session = openFromFrozenScreen(editor, owner);
        if (!session.opened) {
            std::printf("editor: session %d did not open\n", i + 1);
            return 1;
        }
        std::vector<double> ignored;
        drag(editor.window(), POINT{30, 30}, POINT{300, 200}, 4, ignored);
        pressWithCtrl(editor.window(), 'S');
        SendMessageA(editor.window(), WM_KEYDOWN, VK_ESCAPE, 0);
        last = privateMiB();
        if (i == 0) afterFirst = last;
    }
    std::printf(
        "editor %dx%d: private bytes before %.1f MiB, after the first session %.1f MiB, after %d sessions %.1f MiB "
        "(%+.2f MiB, target within 1 MiB)\n",
        w, h, before, afterFirst, sessions, last, last - afterFirst);
    DestroyWindow(owner);
    return 0;
}
