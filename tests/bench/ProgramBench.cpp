// The real program from outside: start-up time, Print-to-clipboard latency and memory over
// 200 captures. Prints its figures; run: make bench (see README).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/e2e/KelvoraProcess.h"

#include "Timing.h"

namespace {

void printMemory(HANDLE process, const char* when) {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m))
        std::printf("memory %-22s working set %7.1f MiB, private bytes (commit) %7.1f MiB\n", when,
                    m.WorkingSetSize / 1048576.0, m.PagefileUsage / 1048576.0);
    else
        std::printf("memory %-22s not readable (error %lu)\n", when, GetLastError());
}

// Presses Print and returns the milliseconds until the clipboard holds the new capture (its
// sequence number moved as far as one whole copy moves it), or -1.
double printToClipboard(ClipboardWatch& clip, DWORD oneCopy) {
    const DWORD before = clip.sequence();
    const double start = nowMs();
    pressKeys({VK_SNAPSHOT});
    while (clip.sequence() - before < oneCopy) {
        if (nowMs() - start > 10000) return -1;
        Sleep(0);
    }
    return nowMs() - start;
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
    std::vector<double> latency;
    for (int i = 0; i < runs; ++i) {
        latency.push_back(printToClipboard(clip, oneCopy));
        Sleep(50);
    }
    std::printf("Print pressed to new CF_DIB       median %7.1f ms of %d presses\n", median(latency), runs);
    for (int i = 1; i <= captures; ++i) {
        printToClipboard(clip, oneCopy);
        if (i % 50 == 0) {
            char when[32];
            std::snprintf(when, sizeof when, "after %d captures", i + runs);
            printMemory(kelvora.handle(), when);
        }
    }
    kelvora.close();
    removeFolder(userConfigFolder());
    return 0;
}
