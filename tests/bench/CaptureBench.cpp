// Times whole-screen capture paths against the floor of a direct BitBlt + GetDIBits, and the
// save path against that floor plus FreeImage_Save alone. Prints medians in milliseconds and
// the ratios; run: tools/bench (see README).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture/FileNaming.h"
#include "capture/FileSystem.h"
#include "capture/ImageFile.h"
#include "capture/ImageMask.h"
#include "capture/OutputOptions.h"
#include "capture/OutputPipeline.h"
#include "capture/PackedRows.h"
#include "capture/Resolution.h"
#include "capture/ScreenCapture.h"
#include "handles/FreeImageHandle.h"

#include "Timing.h"

namespace {

// Runs every step once per round, so that drift of the machine touches all of them alike.
std::vector<double> interleaved(int runs, const std::vector<std::function<void()>>& steps) {
    // One list of times per step, in the order of the steps. The medians come back in that same
    // order, so callers pick results by position.
    std::vector<std::vector<double>> times(steps.size());
    for (const auto& step : steps) step();  // warm up
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < steps.size(); ++k) {
            const double start = nowMs();
            steps[k]();
            times[k].push_back(nowMs() - start);
        }
    // The median keeps a single slow round, such as one hit by other disk work, from shifting the
    // result as a mean would.
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(median(t));
    return medians;
}

// Takes the screen with bare GDI calls into a 32-bit FreeImage image. Every device context, bitmap
// and image is created and freed inside the call, so their cost is part of the floor.
void floorGrab() {
    // The virtual screen spans all monitors, and its origin is negative when a monitor lies left
    // of or above the primary one, so it can't be taken as (0, 0).
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // CAPTUREBLT brings layered windows into the copy as well.
    BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
    FIBITMAP* image = FreeImage_Allocate(w, h, 32, 0, 0, 0);
    GetDIBits(memory, bitmap, 0, h, FreeImage_GetBits(image), FreeImage_GetInfo(image), DIB_RGB_COLORS);
    FreeImage_Unload(image);
    // The bitmap has to leave the device context before it is deleted, as GDI doesn't delete a
    // bitmap that is still selected.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Ties together the names one format goes by: the value for OutputOptions, the label in the
// printout, the file extension and FreeImage's own constant.
struct Format {
    ImageFormat imageFormat;
    const char* name;
    const char* extension;
    FREE_IMAGE_FORMAT format;
};
// The position in this table is also the index into the options and full folders built in main,
// and it fixes where each format's medians stand.
const Format kFormats[] = {{ImageFormat::Png, "PNG", "png", FIF_PNG},
                           {ImageFormat::Jpeg, "JPEG", "jpg", FIF_JPEG},
                           {ImageFormat::Bmp, "BMP", "bmp", FIF_BMP}};

// `count` files numbered from 1, as earlier captures of the same stem would have left them.
void fillFolder(const std::string& folder, int count, const char* extension) {
    // The files stay empty, since only their names matter here. numberedPath builds them, so they
    // follow the same naming as the files main expects a save to write.
    for (int n = 1; n <= count; ++n)
        CloseHandle(CreateFileA(numberedPath(folder, "", n, extension).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
}

// Each step returns the milliseconds of its own part; what it prepares or clears up is not counted.
std::vector<double> timedParts(int runs, const std::vector<std::function<double()>>& steps) {
    // Unlike interleaved, this keeps the number a step returns rather than timing the call, so a
    // step can create and delete files around its measured part.
    std::vector<std::vector<double>> times(steps.size());
    for (const auto& step : steps) step();  // warm up
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < steps.size(); ++k) times[k].push_back(steps[k]());
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(median(t));
    return medians;
}

template <typename Step>
double timed(Step step) {
    const double start = nowMs();
    step();
    return nowMs() - start;
}

// One BMP save of the whole screen taken apart into the steps the save takes, each timed alone,
// against FreeImage_Save of a ready 24-bit copy: where a save's time beyond the library's goes.
void printSaveSteps(int runs, FIBITMAP* image, FIBITMAP* rgb, const std::string& folder) {
    // The base name is left empty, which matches the empty stem passed to numberedPath below. The
    // folder must hold no file number 1 when this starts.
    OutputOptions options;
    options.save = true;
    options.format = ImageFormat::Bmp;
    options.folder = folder;
    const std::string target = numberedPath(folder, "", 1, "bmp"), alone = folder + "alone.bmp";
    // RECT wants edges, not sizes: an origin of -1920 and a width of 3840 give a right edge of
    // 1920.
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    PackedRows packed;
    // The first five steps stand in the order of the names printed below. The whole saveImage call
    // and the library's save follow as m[5] and m[6].
    const std::vector<std::function<double()>> steps = {
        [&] { return timed([&] { nextCapturePath(options, nullptr); }); },
        [&] {
            // Declared outside the timed part so that the file outlives it. It is closed before
            // removal, because an open handle can keep Windows from deleting a file.
            TemporaryFile temporary;
            const double ms = timed([&] { temporary = createTemporaryBeside(target); });
            temporary.file.close();
            removeFile(temporary.path);
            return ms;
        },
        [&] {
            // Creating the file is not timed here. The open file is moved into the writer, so this
            // step has no handle of its own left to close.
            TemporaryFile temporary = createTemporaryBeside(target);
            const double ms = timed([&] { writeBmpFrom32(image, std::move(temporary.file)); });
            removeFile(temporary.path);
            return ms;
        },
        [&] {
            // The temporary file gets a full picture first, untimed, so the move handles a file of
            // real size. Removing the target afterwards leaves the name free for the next round.
            TemporaryFile temporary = createTemporaryBeside(target);
            writeImageFile(FIF_BMP, rgb, std::move(temporary.file));
            const double ms = timed([&] { moveFile(temporary.path, target, false); });
            removeFile(target);
            return ms;
        },
        [&] { return timed([&] { captureDpi(nullptr, screen); }); },
        [&] {
            const double ms = timed([&] { saveImage(image, false, target, ImageFormat::Bmp, packed); });
            removeFile(target);
            return ms;
        },
        [&] {
            const double ms = timed([&] { FreeImage_Save(FIF_BMP, rgb, alone.c_str(), 0); });
            removeFile(alone);
            return ms;
        },
    };
    const std::vector<double> m = timedParts(runs, steps);
    const char* names[] = {"name search", "temporary file created", "write + checked close", "move onto the name",
                           "DPI lookup"};
    double sum = 0;
    // Runs over the five names only, so the whole save and the library's save stay out of the sum
    // they are compared with.
    for (size_t i = 0; i < std::size(names); ++i) {
        std::printf("BMP save step: %-32s %8.3f ms\n", names[i], m[i]);
        sum += m[i];
    }
    std::printf("BMP save steps together %32.3f ms; saveImage %.3f ms; FreeImage_Save alone %.3f ms\n", sum, m[5],
                m[6]);
}

// Deletes the files directly in the folder, then the folder itself. A subfolder would stay, and
// RemoveDirectoryA would then fail, since it removes only empty directories.
void emptyFolder(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        // FindFirstFileA already delivers an entry, hence the do loop. The entries "." and ".."
        // come up too; DeleteFileA fails on them and the loop goes on.
        do DeleteFileA((folder + data.cFileName).c_str());
        while (FindNextFileA(find, &data));
        // The search handle is closed first, as an open one can hold the directory and keep it
        // from being removed.
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument there are 20 rounds. Text that is no number, or a value below 1, becomes
    // 1, so each median has at least one time to work on.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    FreeImage_Initialise(FALSE);
    // A window that is never shown, needed as clipboard owner: after EmptyClipboard under a null
    // owner, SetClipboardData fails.
    HWND owner = CreateWindowExA(0, "STATIC", "bench", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // A 40-byte bitmap header plus four bytes per pixel: 1920x1080 gives 8,294,440. The cast makes
    // the product size_t before it can overflow an int.
    const size_t size = 40 + size_t(w) * h * 4;
    std::printf("screen %dx%d, medians of %d runs\n", w, h, runs);

    // The save path, with the clipboard left alone: the first screen read after the clipboard
    // has let go of its previous block is slower, whoever reads.
    const auto captureStep = [] {
        ScreenCapture capture;
        capture.captureScreen();
    };
    // These two must stay first, since their medians are read as m[0] and m[1].
    std::vector<std::function<void()>> saveSteps = {floorGrab, captureStep};
    ScreenCapture captured;
    captured.captureScreen();
    FiBitmapPtr rgb(FreeImage_ConvertTo24Bits(captured.image()));  // what a screen capture writes
    const std::string empty = "kv_bench\\";
    CreateDirectoryA(empty.c_str(), nullptr);
    std::vector<OutputOptions> options;
    std::vector<std::string> fullFolders;
    for (const Format& f : kFormats) {
        // A folder of its own per format: 1,000 files of the stem, nothing else.
        fullFolders.push_back(std::string("kv_bench1000_") + f.extension + "\\");
        CreateDirectoryA(fullFolders.back().c_str(), nullptr);
        fillFolder(fullFolders.back(), 1000, f.extension);
        OutputOptions o;
        o.save = true;
        o.copy = false;
        o.format = f.imageFormat;
        options.push_back(o);
    }
    // Adds three steps per format: the library alone, a save into the empty folder and a save
    // beside 1,000 files. The printout below relies on this order.
    for (size_t i = 0; i < std::size(kFormats); ++i) {
        const Format& f = kFormats[i];
        const std::string alone = empty + "alone." + f.extension;
        // f and alone are captured by value because they end with this loop pass, long before the
        // step runs.
        saveSteps.push_back([&, f, alone] {
            FreeImage_Save(f.format, rgb.get(), alone.c_str(), librarySaveFlags(f.imageFormat));  // as a save asks
            DeleteFileA(alone.c_str());
        });
        const std::string* folders[] = {&empty, &fullFolders[i]};
        for (const std::string* folder : folders) {
            // The name the save is expected to take: number 1 in the empty folder, 1001 beside the
            // files 1 to 1000. Deleting it puts the folder back for the next round.
            const std::string written = numberedPath(*folder, "", folder == &empty ? 1 : 1001, f.extension);
            // The folder pointer is copied, and the string behind it lives in main. fullFolders
            // must not grow from here on, or the pointers into it could dangle.
            saveSteps.push_back([&, i, folder, written] {
                OutputOptions o = options[i];
                o.folder = *folder;
                ScreenCapture capture;
                capture.captureScreen();
                deliverCapture(owner, nullptr, o, capture);
                DeleteFileA(written.c_str());
            });
        }
    }
    // What packing in place saves: the 24-bit copy it stands in for, against packing the rows and
    // (on the rare later read) unpacking them again.
    PackedRows packed;
    // The last three steps share the captured image, so their order counts: copy it, pack its
    // rows, then restore them before the next round and printSaveSteps read it again.
    saveSteps.push_back([&] { FiBitmapPtr copy(FreeImage_ConvertTo24Bits(captured.image())); });
    saveSteps.push_back([&] { packed.pack(captured.image()); });
    saveSteps.push_back([&] { packed.restore(); });
    const std::vector<double> m = interleaved(runs, saveSteps);
    // Has to run before the folder is emptied and removed, because it writes its own files there.
    printSaveSteps(runs, captured.image(), rgb.get(), empty);
    emptyFolder(empty);
    for (const std::string& folder : fullFolders) emptyFolder(folder);
    const double floor = m[0], captureOnly = m[1];
    std::printf("floor: BitBlt + GetDIBits                      %8.2f ms\n", floor);
    std::printf("captureScreen                                  %8.2f ms  %.3f x floor (target 1.05)\n", captureOnly,
                captureOnly / floor);
    for (size_t i = 0; i < std::size(kFormats); ++i) {
        // JPEG, at i = 1, has its medians at 5, 6 and 7. With a floor of 10 ms, a save of 40 and a
        // first file of 54, the ratio is 54 / 50 = 1.08.
        const double save = m[2 + 3 * i], first = m[3 + 3 * i], after1000 = m[4 + 3 * i];
        std::printf("%-4s FreeImage_Save alone (24 bits)            %8.2f ms\n", kFormats[i].name, save);
        std::printf("%-4s captureScreen + deliverCapture, first file %7.2f ms  %.3f x (floor + save) (target 1.1)\n",
                    kFormats[i].name, first, first / (floor + save));
        std::printf("%-4s the same beside 1,000 numbered files     %8.2f ms  %.3f x first file (target 1.2)\n",
                    kFormats[i].name, after1000, after1000 / first);
    }
    const double converted = m[m.size() - 3], packOnly = m[m.size() - 2], unpack = m[m.size() - 1];
    std::printf("24 bits: converted copy %.2f ms, packed in place %.2f ms (%.2f x), unpacked again %.2f ms\n",
                converted, packOnly, packOnly / converted, unpack);

    // The clipboard path. Every capture here follows a clipboard hand-over, the floor too.
    std::vector<char> rows(size, 1);
    // There is no GlobalFree here: once SetClipboardData succeeds, the system owns the block, and
    // the next EmptyClipboard releases it.
    const auto handOverStep = [&] {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(g), rows.data(), size);
        GlobalUnlock(g);
        OpenClipboard(owner);
        EmptyClipboard();
        SetClipboardData(CF_DIB, g);
        CloseClipboard();
    };
    // The same allocation and copy without the clipboard calls, so the block is freed here.
    const auto blockStep = [&] {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(g), rows.data(), size);
        GlobalUnlock(g);
        GlobalFree(g);
    };
    // The clipboard block's alpha pass: the copy that sets every alpha byte opaque, against the plain copy.
    const auto opaqueBlockStep = [&] {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        BYTE* block = static_cast<BYTE*>(GlobalLock(g));
        std::memcpy(block, rows.data(), 40);
        // The header is copied unchanged above. The count is in pixels, not bytes: (size - 40) / 4
        // is w * h.
        copyOpaque(block + 40, reinterpret_cast<const BYTE*>(rows.data()) + 40, (size - 40) / 4);
        GlobalUnlock(g);
        GlobalFree(g);
    };
    const auto clipboardStep = [&] {
        ScreenCapture capture;
        capture.captureScreen();
        capture.copyToClipboard(owner);
    };
    // The opaque copy comes last and leaves the clipboard alone, so the floor of each round still
    // follows the hand-over of clipboardStep; the warm-up provides it for the first round.
    const std::vector<double> c =
        interleaved(runs, {floorGrab, blockStep, handOverStep, clipboardStep, opaqueBlockStep});
    const double clipFloor = c[0], blockCopy = c[1], handOver = c[2], clipboard = c[3], opaqueCopy = c[4];
    // Only the grab gets the 15 percent margin. A floor of 10 ms and a hand-over of 4 give a
    // target of 15.5 ms, while the ratio printed below divides by 14.
    const double target = 1.15 * clipFloor + handOver;
    std::printf("floor, after a clipboard hand-over             %8.2f ms\n", clipFloor);
    std::printf("block: alloc + copy of %9zu bytes            %8.2f ms\n", size, blockCopy);
    std::printf("block: alloc + opaque copy (alpha set to 255)  %8.2f ms\n", opaqueCopy);
    // A difference of two medians, so noise can make it negative. Copies of 3.0 and 3.2 ms over a
    // floor of 10 ms print 2.0 %.
    std::printf("alpha pass: opaque copy - plain copy           %8.2f ms  %.1f %% of the floor (target 2 %%)\n",
                opaqueCopy - blockCopy, 100.0 * (opaqueCopy - blockCopy) / clipFloor);
    std::printf("block + hand-over (Open/Empty/Set/Close)       %8.2f ms\n", handOver);
    std::printf("captureScreen + copyToClipboard                %8.2f ms  %.3f x (floor + block hand-over)\n",
                clipboard, clipboard / (clipFloor + handOver));
    std::printf("target 1.15 x floor + block hand-over = %.2f ms: %s\n", target,
                clipboard <= target ? "met" : "missed");
    DestroyWindow(owner);
    FreeImage_DeInitialise();
    // A missed target shows only in the printed text; the exit code is 0 either way.
    return 0;
}
