// A long run of the real program, driven from outside with real input: 1,000 captures in a row,
// mixed (whole screen, foreground window, region, selected window), saved as PNG, JPEG and BMP
// (switched through the settings dialog every 100 captures) and copied; then region passes
// ended by Escape and window-selector drags dropped back on the button. Prints the program's
// memory and GUI objects and checks the files. Run: make soak.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "handles/FreeImageHandle.h"
#include "tests/e2e/KelvoraProcess.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/e2e/WindowSelectorDriver.h"
#include "tests/support/TestWindow.h"

#include "Timing.h"

namespace {

const char* const kDialogCaption = "Kelvora - Einstellungen";
constexpr int kTypeIds[] = {1008, 1009, 1010};  // the dialog's PNG, JPEG and BMP buttons
const char* const kExtensions[] = {"png", "jpg", "bmp"};

COLORREF gradient(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 70); }

struct Figures {
    double commitMiB, workingSetMiB;
    GuiObjects objects;
};

// The idle program's figures, read once the commit charge has stayed put for 300 ms.
Figures figuresOf(const KelvoraProcess& kelvora) {
    PROCESS_MEMORY_COUNTERS m{}, next{};
    m.cb = next.cb = sizeof m;
    GetProcessMemoryInfo(kelvora.handle(), &m, sizeof m);
    for (int stable = 0, i = 0; stable < 3 && i < 30; ++i) {
        Sleep(100);
        GetProcessMemoryInfo(kelvora.handle(), &next, sizeof next);
        stable = next.PagefileUsage == m.PagefileUsage ? stable + 1 : 0;
        m = next;
    }
    return Figures{m.PagefileUsage / 1048576.0, m.WorkingSetSize / 1048576.0, guiObjects(kelvora)};
}

void print(const char* when, const Figures& f) {
    std::printf("%-34s private bytes (commit) %7.2f MiB, working set %7.2f MiB, GDI %ld, USER %ld\n", when, f.commitMiB,
                f.workingSetMiB, f.objects.gdi, f.objects.user);
    std::fflush(stdout);
}

void writeFile(const std::string& path, const std::string& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string numbered(const std::string& folder, int n, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "soak%03d.%s", n, extension);
    return folder + name;
}

// The file type through the dialog, as a user picks it: a double click on the tray icon, a click on
// the format's button and on OK.
bool chooseFileType(const KelvoraProcess& kelvora, int type) {
    HWND dialog = nullptr;
    if (!clickAt(trayIconCentre(), 2) ||
        !waitFor([&] { return (dialog = kelvora.visibleWindow("#32770", kDialogCaption)) != nullptr; }, 10000))
        return false;
    HWND button = GetDlgItem(dialog, kTypeIds[type]);
    if (!clickOn(button) || !waitFor([&] { return IsDlgButtonChecked(dialog, kTypeIds[type]) == BST_CHECKED; }))
        return false;
    return clickOn(GetDlgItem(dialog, IDOK)) &&
           waitFor([&] { return kelvora.visibleWindow("#32770", kDialogCaption) == nullptr; }, 10000);
}

}  // namespace

int main(int argc, char** argv) {
    const int captures = argc > 1 ? std::max(4, std::atoi(argv[1])) : 1000;
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    killStrayKelvoras();
    removeFolder(userConfigFolder());
    char full[MAX_PATH];
    GetFullPathNameA("kv_soak", MAX_PATH, full, nullptr);
    const std::string scratch = full, out = scratch + "\\out\\";
    removeFolder(scratch);
    CreateDirectoryA(scratch.c_str(), nullptr);
    CreateDirectoryA(out.c_str(), nullptr);
    CreateDirectoryA(userConfigFolder().c_str(), nullptr);
    writeFile(userConfigFolder() + "\\klv.ini",
              "SaveToFile=1\r\nCopyToClipboard=1\r\nBaseName=soak\r\nFileType=1\r\nSavePath=" + out + "\r\n");

    TestWindow window(300, 200, 320, 240, gradient, nullptr, "Soak", 0);
    window.waitShown(319, 239);
    const SIZE screen{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    KelvoraProcess kelvora(scratch);
    if (!kelvora.waitReady() || !waitFor([&] { return selectorButton(kelvora) != nullptr; }, 10000)) {
        std::printf("the program did not come up\n");
        return 1;
    }
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    print("after start", figuresOf(kelvora));

    // Expected image size of every file, by extension and number.
    std::map<std::string, SIZE> expected;
    int next[3] = {1, 1, 1};
    int type = 0, failed = 0;
    const double start = nowMs();
    for (int i = 0; i < captures; ++i) {
        if (i > 0 && i % 100 == 0) {
            type = (type + 1) % 3;
            if (!chooseFileType(kelvora, type)) std::printf("capture %d: the dialog did not take the file type\n", i);
            // The dialog's first showing sets the GDI high-water mark: common controls and fonts.
            if (i == 100) print("after the dialog's first showing", figuresOf(kelvora));
        }
        const DWORD before = clip.sequence();
        SIZE size = screen;
        bool asked = true;
        switch (i % 4) {
            case 0: pressKeys({VK_SNAPSHOT}); break;
            case 1:
                SetForegroundWindow(window.hwnd());
                waitFor([&] { return GetForegroundWindow() == window.hwnd(); });
                pressKeys({VK_MENU, VK_SNAPSHOT});
                size = SIZE{320, 240};
                break;
            case 2: {
                const int w = 40 + i % 200, h = 30 + i % 150;  // sizes vary from pass to pass
                asked = openRegionSelector(kelvora) && dragRegion(kelvora, {320, 220}, {320 + w, 220 + h});
                size = SIZE{w, h};
                break;
            }
            default:
                asked = dragReticle(kelvora, {{460, 320}});
                size = SIZE{320, 240};
                break;
        }
        const std::string path = numbered(out, next[type], kExtensions[type]);
        const bool arrived =
            asked && waitFor([&] { return clip.sequence() - before >= oneCopy; }, 10000) &&
            waitFor([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
        if (!arrived) {
            ++failed;
            std::printf("capture %d (kind %d): %s\n", i, i % 4, asked ? "nothing arrived" : "input not taken");
            continue;
        }
        expected[path] = size;
        ++next[type];
        // Every hundred, so a slow growth shows as a trend rather than one difference.
        if ((i + 1) % 100 == 0) print(("after " + std::to_string(i + 1) + " captures").c_str(), figuresOf(kelvora));
    }
    std::printf("%d captures in %.0f s, %d missed\n", captures, (nowMs() - start) / 1000, failed);
    print("after all captures", figuresOf(kelvora));

    // Selector passes that capture nothing.
    const Figures beforePasses = figuresOf(kelvora);
    int passFailures = 0;
    for (int i = 0; i < passes; ++i) {
        if (!openRegionSelector(kelvora)) {
            ++passFailures;
            continue;
        }
        pressKeys({VK_ESCAPE});
        if (!waitFor([&] { return regionSelector(kelvora) == nullptr; })) ++passFailures;
    }
    const POINT home = reticleSpot(kelvora);
    for (int i = 0; i < passes; ++i)
        if (!dragReticle(kelvora, {{460, 320}, home})) ++passFailures;
    const Figures afterPasses = figuresOf(kelvora);
    std::printf("%d region passes ended by Escape and %d selector drags dropped on the button, %d failed\n", passes,
                passes, passFailures);
    print("before the passes", beforePasses);
    print("after the passes", afterPasses);
    kelvora.close();

    // Every file there once, readable, of its capture's size, and no gap in any numbering.
    FreeImage_Initialise(FALSE);
    int wrong = 0;
    for (const auto& [path, size] : expected) {
        FiBitmapPtr image(FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0));
        if (!image || LONG(FreeImage_GetWidth(image.get())) != size.cx ||
            LONG(FreeImage_GetHeight(image.get())) != size.cy) {
            ++wrong;
            std::printf("%s: %s\n", path.c_str(), image ? "wrong size" : "not readable");
        }
    }
    WIN32_FIND_DATAA data;
    std::set<std::string> present;
    HANDLE find = FindFirstFileA((out + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) present.insert(out + data.cFileName);
        while (FindNextFileA(find, &data));
        FindClose(find);
    }
    std::set<std::string> numberedWithoutGap;
    for (int t = 0; t < 3; ++t)
        for (int n = 1; n < next[t]; ++n) numberedWithoutGap.insert(numbered(out, n, kExtensions[t]));
    std::printf("files: %zu present, %zu expected, %d wrong; numbering without gap: %s (png %d, jpg %d, bmp %d)\n",
                present.size(), expected.size(), wrong, present == numberedWithoutGap ? "yes" : "no", next[0] - 1,
                next[1] - 1, next[2] - 1);
    FreeImage_DeInitialise();
    removeFolder(scratch);
    removeFolder(userConfigFolder());
    return failed || wrong || passFailures || present != numberedWithoutGap ? 1 : 0;
}
