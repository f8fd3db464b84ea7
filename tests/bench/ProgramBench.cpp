// The real program from outside: start-up time, Print-to-clipboard latency and its idle memory
// after 1, 10 and 200 captures; then, saving PNG files and copying, a lone Print's latency, a
// burst of five Prints and how long the message loop takes to answer while their files are
// still being written. Prints its figures; run: make bench (see README).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "handles/FreeImageHandle.h"
#include "handles/Win32Handles.h"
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
void printPeakDuring(HANDLE process, const char* what, Work work, const char* beside = "") {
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
    std::printf("peak private bytes during %-22s %7.1f MiB%s\n", what, peak / 1048576.0, beside);
}

double pictureMiB() {
    return GetSystemMetrics(SM_CXVIRTUALSCREEN) * double(GetSystemMetrics(SM_CYVIRTUALSCREEN)) * 4 / 1048576.0;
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

// The PNG part: files go to a folder of the bench's own inside the prefix, bench001.png on.
constexpr int kBurst = 5;

std::string saveFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "kelvora_program_bench\\";
}

std::string savedFile(const std::string& folder, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "bench%03d.png", n);
    return folder + name;
}

void writeUserConfig(const std::string& text) {
    CreateDirectoryA(userConfigFolder().c_str(), nullptr);
    FileHandle file(
        CreateFileA((userConfigFolder() + "\\klv.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file) WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// True once the file has its name, nobody writes it any more (a writer's handle refuses this share
// mode) and it ends with PNG's closing chunk: cheap enough to ask every 10 ms.
bool pngClosed(const std::string& path) {
    static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file || SetFilePointer(file.get(), -12, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) return false;
    unsigned char tail[12];
    DWORD read = 0;
    return ReadFile(file.get(), tail, sizeof tail, &read, nullptr) && read == sizeof tail &&
           std::memcmp(tail, kEnd, sizeof tail) == 0;
}

bool burstClosed(const std::string& folder) {
    for (int n = 1; n <= kBurst; ++n)
        if (!pngClosed(savedFile(folder, n))) return false;
    return true;
}

// Decodes in full, at the screen's size.
bool pngComplete(const std::string& path) {
    FiBitmapPtr image(FreeImage_Load(FIF_PNG, path.c_str(), 0));
    return image && LONG(FreeImage_GetWidth(image.get())) == GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
           LONG(FreeImage_GetHeight(image.get())) == GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

// Every file of the folder, by name, with the time it was last written.
std::map<std::string, ULONGLONG> filesIn(const std::string& folder) {
    std::map<std::string, ULONGLONG> written;
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((folder + "*").c_str(), &data));
    if (!find) return written;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            written[folder + data.cFileName] =
                ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    while (FindNextFileA(find.get(), &data));
    return written;
}

// Each file with the milliseconds from the first write to its own.
void printFilesIn(const std::string& folder) {
    const std::map<std::string, ULONGLONG> written = filesIn(folder);
    ULONGLONG first = ~0ULL;
    for (const auto& file : written) first = std::min(first, file.second);
    std::printf("  the folder holds:");
    for (const auto& [path, time] : written)
        std::printf(" %s (+%llu ms)", path.substr(folder.size()).c_str(), (time - first) / 10000);
    std::printf("\n");
}

// The folder holds the burst's five files and nothing else, each last written no earlier than the
// one numbered before it.
bool numberedInOrder(const std::string& folder) {
    std::map<std::string, ULONGLONG> written = filesIn(folder);
    if (written.size() != kBurst) return false;
    for (int n = 1; n <= kBurst; ++n) {
        const auto at = written.find(savedFile(folder, n));
        if (at == written.end() || (n > 1 && at->second < written[savedFile(folder, n - 1)])) return false;
    }
    return true;
}

void emptyFolder(const std::string& folder) {
    removeFolder(folder.substr(0, folder.size() - 1));  // its long form takes no doubled backslash
    CreateDirectoryA(folder.c_str(), nullptr);
}

struct Burst {
    double latency[kBurst] = {-1, -1, -1, -1, -1};  // -1: that copy never came
    double longestAnswer = -1;                      // -1: the loop never answered
    int answers = 0;
    bool closed = false;
};

// Five Prints `spacing` ms apart. Copies come in the order of their presses, so the k-th copy to
// arrive (the sequence k copies' deltas on) is the k-th press's, however far it lags. Once the
// last copy is there, a WM_NULL to the handler window every 10 ms until the five files are closed:
// the loop's answers while saves may still run.
Burst printBurst(const KelvoraProcess& kelvora, ClipboardWatch& clip, DWORD oneCopy, double spacing,
                 const std::string& folder) {
    Burst burst;
    double pressed[kBurst];
    int presses = 0, copies = 0;
    const DWORD base = clip.sequence();
    const double start = nowMs();
    while (copies < kBurst && nowMs() - start < kBurst * spacing + 30000) {
        if (presses < kBurst && nowMs() - start >= presses * spacing) {
            pressed[presses++] = nowMs();
            pressKeys({VK_SNAPSHOT});
        }
        const int arrived = std::min<int>(presses, (clip.sequence() - base) / oneCopy);
        const double seen = nowMs();
        for (; copies < arrived; ++copies) burst.latency[copies] = seen - pressed[copies];
        answerSentMessages();
        Sleep(0);
    }
    const HWND handler = kelvora.handler();
    const double end = nowMs() + 60000;
    do {
        const double sent = nowMs();
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(handler, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &answer)) {
            burst.longestAnswer = std::max(burst.longestAnswer, nowMs() - sent);
            ++burst.answers;
        }
        burst.closed = burstClosed(folder);
        while (!burst.closed && nowMs() - sent < 10) Sleep(1);
    } while (!burst.closed && nowMs() < end);
    return burst;
}

// With PNG saving and copying on: a lone Print's time to its copy, then bursts of five Prints
// 1.2 lone times apart, each press's time to its own copy, the loop's answers while the files are
// still written, and the files themselves.
void printSavingFigures(const std::string& scratch, int runs, int bursts) {
    const std::string folder = saveFolder();
    emptyFolder(folder);
    writeUserConfig("SaveToFile=1\r\nCopyToClipboard=1\r\nFileType=1\r\nUseWndTitle=0\r\nBaseName=bench\r\nSavePath=" +
                    folder + "\r\n");
    KelvoraProcess kelvora(scratch);
    if (!kelvora.waitReady() || !waitFor([&] { return hotkeyHeldElsewhere(0, VK_SNAPSHOT); }, 15000)) {
        std::printf("PNG+copy: the program did not come up\n");
        return;
    }
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    if (oneCopy == 0) {
        std::printf("PNG+copy: a copy of the bench's own did not move the clipboard's sequence\n");
        return;
    }
    printMemory(kelvora.handle(), "PNG+copy after start");

    const std::string first = savedFile(folder, 1);
    std::vector<double> lone;
    for (int i = 0; i < runs; ++i) {
        lone.push_back(printToClipboard(clip, oneCopy));
        // Lone: the next press only once this one's file is written, and gone again.
        if (!waitFor([&] { return pngClosed(first); }, 30000)) {
            std::printf("PNG+copy: lone Print %d saved no file\n", i + 1);
            printFilesIn(folder);
        }
        DeleteFileA(first.c_str());
    }
    const double loneMs = median(lone);
    std::printf("PNG+copy: Print to new CF_DIB     median %7.1f ms, min %7.1f, max %7.1f of %d lone presses\n", loneMs,
                *std::min_element(lone.begin(), lone.end()), *std::max_element(lone.begin(), lone.end()), runs);

    const double spacing = 1.2 * loneMs;
    std::vector<Burst> done;
    char picture[64];
    std::snprintf(picture, sizeof picture, " (one picture %.1f MiB)", pictureMiB());
    printPeakDuring(
        kelvora.handle(), "the PNG+copy bursts",
        [&] {
            for (int b = 0; b < bursts; ++b) {
                emptyFolder(folder);
                done.push_back(printBurst(kelvora, clip, oneCopy, spacing, folder));
                const Burst& burst = done.back();
                std::printf("PNG+copy burst %d, presses %.1f ms apart, press to its CF_DIB:", b + 1, spacing);
                for (double ms : burst.latency) std::printf(" %7.1f", ms);
                std::printf(" ms (lone %.1f)\n", loneMs);
                std::printf(
                    "  after its last copy until its files were closed: longest WM_NULL answer %7.1f ms of %d\n",
                    burst.longestAnswer, burst.answers);
                const bool inOrder = burst.closed && numberedInOrder(folder);
                if (!inOrder) printFilesIn(folder);
                std::printf("  files bench001..005.png alone and in order: %s; complete:", inOrder ? "yes" : "no");
                for (int n = 1; n <= kBurst; ++n)
                    std::printf(" %d %s", n, pngComplete(savedFile(folder, n)) ? "yes" : "no");
                std::printf("\n");
            }
        },
        picture);
    if (bursts > 1) {
        std::printf("PNG+copy burst press to its CF_DIB, median of %d bursts:", bursts);
        for (int k = 0; k < kBurst; ++k) {
            std::vector<double> press;
            for (const Burst& burst : done) press.push_back(burst.latency[k]);
            std::printf(" %7.1f", median(press));
        }
        double longest = -1;
        for (const Burst& burst : done) longest = std::max(longest, burst.longestAnswer);
        std::printf(" ms; longest WM_NULL answer after a last copy %.1f ms\n", longest);
    }
    kelvora.close();
    removeFolder(folder.substr(0, folder.size() - 1));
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
    std::printf("one picture of the screen         %7.1f MiB\n", pictureMiB());
    kelvora.close();
    removeFolder(userConfigFolder());

    printSavingFigures(scratch, runs, runs >= 10 ? 3 : 2);
    removeFolder(userConfigFolder());
    return 0;
}
