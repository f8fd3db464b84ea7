// The idle program's CPU use: Kelvora started while another program (this one) holds Print, so
// that it waits for the key with its watch on the keyboard settings, then left alone. Prints its
// figures; run: make bench, or alone (see README).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/KelvoraProcess.h"

namespace {

// User and kernel time of the process so far, in 100-ns units.
ULONGLONG cpuOf(HANDLE process, ULONGLONG* user = nullptr) {
    FILETIME created, exited, kernel, userTime;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &userTime)) return 0;
    const auto value = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    if (user) *user = value(userTime);
    return value(kernel) + value(userTime);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    killStrayKelvoras();
    removeFolder(userConfigFolder());
    char scratch[MAX_PATH];
    GetFullPathNameA(".", MAX_PATH, scratch, nullptr);
    if (!RegisterHotKey(nullptr, 0x100, 0, VK_SNAPSHOT)) {
        std::printf("idle CPU: Print is held by someone else already, not measured\n");
        return 1;
    }
    KelvoraProcess kelvora(scratch);
    if (!kelvora.waitReady()) return 1;
    // Start-up is over once the CPU time has stayed put for a second (the balloon is asked for).
    ULONGLONG settled = cpuOf(kelvora.handle());
    for (int still = 0, i = 0; still < 10 && i < 100; ++i) {
        Sleep(100);
        const ULONGLONG now = cpuOf(kelvora.handle());
        still = now == settled ? still + 1 : 0;
        settled = now;
    }
    ULONGLONG userBefore = 0, userAfter = 0;
    const ULONGLONG before = cpuOf(kelvora.handle(), &userBefore);
    Sleep(DWORD(seconds) * 1000);
    const ULONGLONG after = cpuOf(kelvora.handle(), &userAfter);
    std::printf("start-up CPU (to check the figure is live)  %8.1f ms\n", before / 1e4);
    std::printf("idle %d s, Print waited for: CPU %.1f ms (user %.1f, kernel %.1f), %llu ticks of 100 ns\n", seconds,
                (after - before) / 1e4, (userAfter - userBefore) / 1e4,
                ((after - userAfter) - (before - userBefore)) / 1e4, after - before);
    kelvora.close();
    UnregisterHotKey(nullptr, 0x100);
    removeFolder(userConfigFolder());
    return 0;
}
