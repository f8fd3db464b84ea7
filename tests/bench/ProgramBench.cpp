// The real program from outside: start-up time, Print-to-clipboard latency and its idle memory
// after 1, 10 and 200 captures. Prints its figures; run: make bench (see README).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/e2e/KelvoraProcess.h"
#include "tests/e2e/RegionSelectorDriver.h"

#include "Timing.h"

namespace {

PROCESS_MEMORY_COUNTERS_EX memoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
    return m;
}

// The figures of the idle program: read once the commit charge has stayed put for 300 ms, so
// that a capture still being released is not counted.
void printMemory(HANDLE process, const char* when) {
    PROCESS_MEMORY_COUNTERS_EX m = memoryOf(process);
    for (int stable = 0, i = 0; stable < 3 && i < 30; ++i) {
        Sleep(100);
        const PROCESS_MEMORY_COUNTERS_EX next = memoryOf(process);
        stable = next.PagefileUsage == m.PagefileUsage ? stable + 1 : 0;
        m = next;
    }
    std::printf("memory %-22s working set %7.1f MiB, private bytes (commit) %7.1f MiB\n", when,
                m.WorkingSetSize / 1048576.0, m.PagefileUsage / 1048576.0);
}

// The highest commit charge of the program while the work runs, sampled every 5 ms: Wine keeps no
// peak for another process (its PeakPagefileUsage is the current figure).
template <typename Work>
void printPeakDuring(HANDLE process, const char* what, Work work) {
    std::atomic<bool> done{false};
    SIZE_T peak = 0;
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak, memoryOf(process).PagefileUsage);
            Sleep(5);
        }
    });
    work();
    done = true;
    sampler.join();
    std::printf("peak private bytes during %-22s %7.1f MiB\n", what, peak / 1048576.0);
}

// The bench's clipboard watch owns the clipboard after its own copy, and the program's
// EmptyClipboard sends it WM_DESTROYCLIPBOARD, which Wine waits up to 5 s for: a wait on the
// clipboard answers it.
void answerSentMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Presses Print and returns the milliseconds until the clipboard holds the new capture (its
// sequence number moved as far as one whole copy moves it), or -1.
double printToClipboard(ClipboardWatch& clip, DWORD oneCopy) {
    const DWORD before = clip.sequence();
    const double start = nowMs();
    pressKeys({VK_SNAPSHOT});
    while (clip.sequence() - before < oneCopy) {
        if (nowMs() - start > 10000) return -1;
        answerSentMessages();
        Sleep(0);
    }
    return nowMs() - start;
}

// Presses Ctrl+Print and returns the milliseconds until the region selector is on the screen
// (visible, its first paint done and its thread free for input), or -1; the pass is then left
// with Escape.
double ctrlPrintToSelector(const KelvoraProcess& kelvora) {
    const double start = nowMs();
    if (!pressHotkey({VK_CONTROL, VK_SNAPSHOT})) return -1;
    HWND selector = nullptr;
    bool shown = waitFor(
        [&] {
            selector = regionSelector(kelvora);
            return selector && !GetUpdateRect(selector, nullptr, FALSE);
        },
        10000);
    // The update region is gone as the paint begins; the selector answers once the paint is done.
    DWORD_PTR answer = 0;
    shown = shown && SendMessageTimeoutA(selector, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &answer);
    const double ms = nowMs() - start;
    pressKeys({VK_ESCAPE});
    waitFor([&] { return regionSelectorCount(kelvora) == 0; });
    return shown ? ms : -1;
}

// Region passes that capture: Ctrl+Print, a drag over a third of the screen, the capture delivered.
void regionPasses(const KelvoraProcess& kelvora, ClipboardWatch& clip, DWORD oneCopy, int passes) {
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    for (int i = 0; i < passes; ++i) {
        const DWORD before = clip.sequence();
        if (!openRegionSelector(kelvora) ||
            !dragRegion(kelvora, {left + w / 3, top + h / 3}, {left + 2 * w / 3, top + 2 * h / 3}) ||
            !waitFor([&] { return clip.sequence() - before >= oneCopy; }, 10000))
            std::printf("region pass %d failed\n", i + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int captures = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    killStrayKelvoras();
    removeFolder(userConfigFolder());
    char scratch[MAX_PATH];
    GetFullPathNameA(".", MAX_PATH, scratch, nullptr);

    std::vector<double> toWindow, toHotkeys;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        KelvoraProcess kelvora(scratch);
        waitFor([&] { return kelvora.handler() != nullptr; }, 15000);
        toWindow.push_back(nowMs() - start);
        waitFor([&] { return hotkeyHeldElsewhere(0, VK_SNAPSHOT); }, 15000);
        toHotkeys.push_back(nowMs() - start);
        kelvora.close();
    }
    std::printf("screen %dx%d\n", GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    std::printf("start-up to handler window        median %7.1f ms of %d starts\n", median(toWindow), runs);
    std::printf("start-up to hotkeys registered    median %7.1f ms\n", median(toHotkeys));

    KelvoraProcess kelvora(scratch);
    kelvora.waitReady();
    waitFor([&] { return hotkeyHeldElsewhere(0, VK_SNAPSHOT); }, 15000);
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    Sleep(500);
    printMemory(kelvora.handle(), "after start");
    // Idle figures after 1, 10 and `captures` captures; the latency presses count among them.
    int done = 0;
    const auto capture = [&] {
        const double ms = printToClipboard(clip, oneCopy);
        ++done;
        if (done == 1 || done == 10 || done == captures) {
            char when[32];
            std::snprintf(when, sizeof when, "after %d capture%s", done, done == 1 ? "" : "s");
            printMemory(kelvora.handle(), when);
        }
        return ms;
    };
    std::vector<double> latency;
    for (int i = 0; i < runs; ++i) {
        latency.push_back(capture());
        Sleep(50);
    }
    std::printf("Print pressed to new CF_DIB       median %7.1f ms of %d presses\n", median(latency), runs);
    printPeakDuring(kelvora.handle(), "the other Prints", [&] {
        while (done < captures) capture();
    });

    std::vector<double> toSelector;
    for (int i = 0; i < runs; ++i) {
        toSelector.push_back(ctrlPrintToSelector(kelvora));
        Sleep(100);
    }
    std::printf("Ctrl+Print to selector on screen  median %7.1f ms of %d passes\n", median(toSelector), runs);
    printPeakDuring(kelvora.handle(), "3 region passes", [&] { regionPasses(kelvora, clip, oneCopy, 3); });
    printMemory(kelvora.handle(), "after 3 region passes");
    std::printf("one picture of the screen         %7.1f MiB\n",
                GetSystemMetrics(SM_CXVIRTUALSCREEN) * double(GetSystemMetrics(SM_CYVIRTUALSCREEN)) * 4 / 1048576.0);
    kelvora.close();
    removeFolder(userConfigFolder());
    return 0;
}
