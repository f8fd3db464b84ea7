#include <windows.h>
#include <psapi.h>

#include "capture/OutputPipeline.h"
#include "capture/ScreenCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "capture/FileNaming.h"
#include "capture/FileSystem.h"
#include "capture/ImageFile.h"
#include "capture/ImageMask.h"
#include "capture/OutputOptions.h"
#include "tests/support/Images.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WinTestMain.h"

namespace {

COLORREF gradient(int x, int y) { return RGB(x & 0xFF, (3 * y) & 0xFF, 140); }

template <typename T>
T field(const std::vector<unsigned char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::strcmp(data.cFileName, ".") && std::strcmp(data.cFileName, "..")) names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// The first bytes of a file; "" when it cannot be read.
std::string contentOf(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return "";
    char content[64];
    const size_t length = std::fread(content, 1, sizeof content, in);
    std::fclose(in);
    return std::string(content, length);
}

// Plays a virus scanner: opens each finished temporary file of a save the moment it is closed, with
// share mode 0 (no one else may open, rename or delete it meanwhile), and lets go after `holdMs`.
class Scanner {
public:
    explicit Scanner(DWORD holdMs) : m_holdMs(holdMs) {
        setClosedFileHook([this](const std::string& path) { hold(path); });
    }
    ~Scanner() { letGo(); }
    int held() const { return m_held; }
    // Opens no more files; back once every file it opened is closed again.
    void letGo() {
        setClosedFileHook({});
        for (std::thread& t : m_holders) t.join();
        m_holders.clear();
    }

private:
    void hold(const std::string& path) {
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        ++m_held;
        m_holders.emplace_back([file, holdMs = m_holdMs] {
            Sleep(holdMs);  // the scanner's own pace
            CloseHandle(file);
        });
    }
    DWORD m_holdMs;
    int m_held = 0;
    std::vector<std::thread> m_holders;
};

class Output : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner = CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        CreateDirectoryA(m_folder.c_str(), nullptr);
        for (const std::string& f : filesIn(m_folder)) DeleteFileA((m_folder + f).c_str());
        m_options.folder = m_folder;
    }
    void TearDown() override {
        for (const std::string& f : filesIn(m_folder)) DeleteFileA((m_folder + f).c_str());
        RemoveDirectoryA(m_folder.c_str());
        DestroyWindow(m_owner);
    }
    static void captureArea(ScreenCapture& capture, int w = 100, int h = 50) {
        const RECT rect{10, 20, 10 + w, 20 + h};
        capture.captureScreen(&rect);
    }
    HWND m_owner = nullptr;
    std::string m_folder = "kv_out\\";
    OutputOptions m_options;
};

TEST_F(Output, ClipboardGetsDibOfTheCapture) {
    TestWindow window(0, 0, 200, 120, gradient);
    ASSERT_TRUE(window.waitShown(100, 60));
    ScreenCapture capture;
    captureArea(capture);
    const DWORD before = GetClipboardSequenceNumber();
    ASSERT_TRUE(capture.copyToClipboard(m_owner));
    EXPECT_NE(GetClipboardSequenceNumber(), before);

    const std::vector<unsigned char> dib = readClipboardElsewhere();
    ASSERT_EQ(dib.size(), 20040u);
    EXPECT_EQ(field<DWORD>(dib, 0), 40u);
    EXPECT_EQ(field<LONG>(dib, 4), 100);
    EXPECT_EQ(field<LONG>(dib, 8), 50);  // positive: bottom-up rows
    EXPECT_EQ(field<WORD>(dib, 12), 1);
    EXPECT_EQ(field<WORD>(dib, 14), 32);
    EXPECT_EQ(field<DWORD>(dib, 16), DWORD(BI_RGB));
    EXPECT_TRUE(field<DWORD>(dib, 20) == 0 || field<DWORD>(dib, 20) == 20000u);
    // The screen's resolution, 96 DPI here: pasted at the size it had on the screen.
    HDC screen = GetDC(nullptr);
    const LONG ppm = pixelsPerMetre(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(ppm, 3780);
    EXPECT_EQ(field<LONG>(dib, 24), ppm);
    EXPECT_EQ(field<LONG>(dib, 28), ppm);
    EXPECT_EQ(field<DWORD>(dib, 32), 0u);
    EXPECT_EQ(field<DWORD>(dib, 36), 0u);
    // The colours as captured, every pixel opaque: without a mask the alpha bytes mean nothing, and
    // programs that honour them would paste a transparent picture.
    const BYTE* bits = FreeImage_GetBits(capture.image());
    int wrong = 0;
    for (size_t i = 0; i < 20000; ++i) wrong += dib[40 + i] != (i % 4 == 3 ? 255 : bits[i]);
    EXPECT_EQ(wrong, 0);
    // Bottom row first: the first pixel is the picture's bottom-left one, screen point (10, 69).
    const COLORREF bottomLeft = gradient(10, 69);
    EXPECT_EQ(dib[40], GetBValue(bottomLeft));
    EXPECT_EQ(dib[41], GetGValue(bottomLeft));
    EXPECT_EQ(dib[42], GetRValue(bottomLeft));
}

// Held for about 2 s: each copy waits its half second for the clipboard, then gives up.
TEST_F(Output, HeldClipboardGivesUpAfterHalfASecondAndLeaksNothing) {
    ScreenCapture capture;
    captureArea(capture, 1200, 1000);  // 4.8 MB a block
    ClipboardHolder holder;
    ASSERT_TRUE(holder.holding());
    const DWORD sequence = GetClipboardSequenceNumber();
    const SIZE_T before = privateBytes();
    for (int i = 0; i < 4; ++i) {
        const DWORD start = GetTickCount();
        ASSERT_FALSE(capture.copyToClipboard(m_owner));
        const DWORD waited = GetTickCount() - start;
        EXPECT_GE(waited, 480u);
        EXPECT_LE(waited, 1000u);
    }
    const SIZE_T after = privateBytes();
    EXPECT_LT(after, before + 8u * 1024 * 1024) << "grew by " << (after - before) / 1024 << " KiB";
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);

    holder.release();
    ASSERT_TRUE(capture.copyToClipboard(m_owner));
    EXPECT_EQ(readClipboardElsewhere().size(), 40u + 1200 * 1000 * 4);
}

TEST_F(Output, SavesRegionWindowAsNumberedRgbaPng) {
    TestWindow window(300, 200, 120, 90, gradient, nullptr, "Bild: a/b");
    SetWindowRgn(window.hwnd(), CreateEllipticRgn(0, 0, 120, 90), TRUE);
    ASSERT_TRUE(window.waitShown(60, 45));
    m_options.save = true;
    m_options.copy = false;
    m_options.useTitle = true;
    for (int i = 0; i < 2; ++i) {
        ScreenCapture capture;
        capture.captureWindow(window.hwnd(), false);
        deliverCapture(m_owner, window.hwnd(), m_options, capture);
    }
    ASSERT_TRUE(fileExists(m_folder + "Bild_ a_b001.png"));
    ASSERT_TRUE(fileExists(m_folder + "Bild_ a_b002.png"));
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, (m_folder + "Bild_ a_b001.png").c_str(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetBPP(back.get()), 32u);
    EXPECT_EQ(pixelAt(back.get(), 0, 0).a, 0);  // corner outside the ellipse
    const Bgra centre = pixelAt(back.get(), 60, 45);
    const COLORREF expected = gradient(60, 45);
    EXPECT_EQ(centre, (Bgra{GetBValue(expected), GetGValue(expected), GetRValue(expected), 255}));

    // The same capture as JPEG drops the mask; a screen capture as PNG has no alpha.
    ScreenCapture capture;
    capture.captureWindow(window.hwnd(), false);
    ASSERT_TRUE(capture.saveToFile(m_folder + "w.bmp", ImageFormat::Jpeg));
    FiBitmapPtr jpeg(FreeImage_Load(FIF_JPEG, (m_folder + "w.jpg").c_str(), 0));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(FreeImage_GetBPP(jpeg.get()), 24u);
    ScreenCapture screen;
    captureArea(screen);
    ASSERT_TRUE(screen.saveToFile(m_folder + "s", ImageFormat::Png));
    FiBitmapPtr png(FreeImage_Load(FIF_PNG, (m_folder + "s.png").c_str(), 0));
    ASSERT_TRUE(png);
    EXPECT_EQ(FreeImage_GetBPP(png.get()), 24u);
    EXPECT_EQ(FreeImage_GetWidth(png.get()), 100u);
}

// A save may leave the rows packed to 24 bits; whoever reads the capture next, the clipboard or
// the caller, gets the very image that was captured, alpha bytes included.
TEST_F(Output, SavedCaptureIsReadBackUnchanged) {
    TestWindow window(0, 0, 200, 120, gradient);
    ASSERT_TRUE(window.waitShown(100, 60));
    m_options.save = true;
    m_options.copy = true;
    m_options.format = ImageFormat::Jpeg;
    ScreenCapture capture;
    captureArea(capture, 101, 50);  // 101: a last group of one pixel
    BYTE* bits = FreeImage_GetBits(capture.image());
    const size_t size = FreeImage_GetPitch(capture.image()) * 50;
    for (size_t i = 3; i < size; i += 4 * 7) bits[i] = BYTE(i);  // alpha as icons on a screen leave it
    const std::vector<BYTE> captured(bits, bits + size);
    deliverCapture(m_owner, nullptr, m_options, capture);
    ASSERT_TRUE(fileExists(m_folder + "001.jpg"));
    const std::vector<unsigned char> dib = readClipboardElsewhere();
    ASSERT_EQ(dib.size(), 40 + size);
    std::vector<BYTE> opaque = captured;
    for (size_t i = 3; i < size; i += 4) opaque[i] = 255;
    EXPECT_TRUE(std::equal(opaque.begin(), opaque.end(), dib.begin() + 40));
    ASSERT_TRUE(capture.saveToFile(m_folder + "again", ImageFormat::Bmp));
    EXPECT_EQ(FreeImage_GetBits(capture.image()), bits);
    EXPECT_TRUE(std::equal(captured.begin(), captured.end(), FreeImage_GetBits(capture.image())));
    FiBitmapPtr back(FreeImage_Load(FIF_BMP, (m_folder + "again.bmp").c_str(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetBPP(back.get()), 24u);
    const COLORREF expected = gradient(60, 40);
    EXPECT_EQ(pixelAt(back.get(), 50, 20), (Bgra{GetBValue(expected), GetGValue(expected), GetRValue(expected), 255}));
}

// With a window region the block's alpha bytes are the mask, as in the files.
TEST_F(Output, ClipboardKeepsTheRegionMask) {
    TestWindow window(300, 200, 120, 90, gradient);
    SetWindowRgn(window.hwnd(), CreateEllipticRgn(0, 0, 120, 90), TRUE);
    ASSERT_TRUE(window.waitShown(60, 45));
    ScreenCapture capture;
    ASSERT_TRUE(capture.captureWindow(window.hwnd(), false));
    ASSERT_TRUE(capture.hasAlpha());
    ASSERT_TRUE(capture.copyToClipboard(m_owner));
    const std::vector<unsigned char> dib = readClipboardElsewhere();
    const size_t size = FreeImage_GetPitch(capture.image()) * FreeImage_GetHeight(capture.image());
    ASSERT_EQ(dib.size(), 40 + size);
    EXPECT_EQ(std::memcmp(dib.data() + 40, FreeImage_GetBits(capture.image()), size), 0);
    EXPECT_EQ(dib[40 + 3], 0);  // the bottom-left corner lies outside the ellipse
    const size_t centre = 40 + 45 * FreeImage_GetPitch(capture.image()) + 60 * 4;
    EXPECT_EQ(dib[centre + 3], 255);
}

TEST_F(Output, LockedFileIsNeverOverwritten) {
    const std::string locked = m_folder + "shot001.png";
    HANDLE file = CreateFileA(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(file, "keep", 4, &written, nullptr);
    ASSERT_FALSE(fileExists(locked));  // exists, but cannot be opened for reading
    m_options.save = true;
    m_options.baseName = "shot";
    ScreenCapture capture;
    captureArea(capture);
    deliverCapture(m_owner, nullptr, m_options, capture);
    CloseHandle(file);
    EXPECT_TRUE(fileExists(m_folder + "shot002.png"));
    EXPECT_EQ(contentOf(locked), "keep");
}

// A script's --file: the name as given, with its own spelling of the extension; a file of that name
// there already (another call's, made meanwhile) stays unless it is to be replaced.
TEST_F(Output, AGivenNameIsReplacedOnlyWhenAsked) {
    const std::string given = m_folder + "given.jpeg";
    std::FILE* out = std::fopen(given.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fputs("keep", out);
    std::fclose(out);
    m_options.save = true;
    m_options.copy = false;
    m_options.exactPath = given;
    m_options.format = ImageFormat::Jpeg;
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "replaced" : "kept");
        m_options.overwrite = overwrite;
        ScreenCapture capture;
        captureArea(capture);
        const Delivery delivery = deliverCapture(m_owner, nullptr, m_options, capture);
        EXPECT_TRUE(delivery.saveAsked);
        EXPECT_EQ(delivery.saved, overwrite);
        EXPECT_EQ(delivery.existed, !overwrite);
        EXPECT_EQ(delivery.path, given);
        EXPECT_EQ(filesIn(m_folder), std::vector<std::string>{"given.jpeg"});
    }
    FiBitmapPtr back(FreeImage_Load(FIF_JPEG, given.c_str(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 100u);
}

// Another program took the name while the capture was written: the capture goes to the next free
// number and the other file stays as it is; no temporary file is left.
TEST_F(Output, ANameTakenMeanwhileGoesToTheNextNumber) {
    ScreenCapture capture;
    captureArea(capture);
    const std::string taken = m_folder + "shot001.png";
    std::FILE* out = std::fopen(taken.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fputs("keep", out);
    std::fclose(out);
    std::string written;
    ASSERT_TRUE(capture.saveToFile(
        taken, ImageFormat::Png, [&] { return m_folder + "shot002.png"; }, &written));
    EXPECT_EQ(written, m_folder + "shot002.png");
    std::vector<std::string> files = filesIn(m_folder);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"shot001.png", "shot002.png"}));
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, written.c_str(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 100u);
    EXPECT_EQ(contentOf(taken), "keep");
}

// A scanner that holds the new file for a moment delays the move onto its name, and the capture
// lands there; nothing is left beside it.
TEST_F(Output, AScannerHoldingTheNewFileForAMomentDelaysTheSave) {
    m_options.save = true;
    m_options.copy = false;
    ScreenCapture capture;
    captureArea(capture);
    Scanner scanner(200);
    const DWORD start = GetTickCount();
    const Delivery delivery = deliverCapture(m_owner, nullptr, m_options, capture);
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(scanner.held(), 1);
    EXPECT_TRUE(delivery.saved);
    EXPECT_EQ(delivery.path, m_folder + "001.png");
    EXPECT_GE(took, 180u);  // it waited for the scanner
    EXPECT_LT(took, 1000u);
    scanner.letGo();
    EXPECT_EQ(filesIn(m_folder), std::vector<std::string>{"001.png"});
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, (m_folder + "001.png").c_str(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 100u);
}

// Held past the second that the save waits: the capture is reported lost (it survives on the
// clipboard), no file has a capture's name, and the temporary file, which no one may delete while
// the scanner holds it, goes with the next save.
TEST_F(Output, AScannerHoldingTheNewFileTooLongIsReportedAndLeavesNothing) {
    m_options.save = true;
    m_options.copy = true;
    const LostCaptureTexts texts{"Nicht gespeichert: ", "In der Zwischenablage.", "Nicht kopiert.", "Gespeichert: "};
    ScreenCapture capture;
    captureArea(capture);
    Scanner scanner(2000);
    const DWORD start = GetTickCount();
    const Delivery delivery = deliverCapture(m_owner, nullptr, m_options, capture);
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(scanner.held(), 1);
    EXPECT_FALSE(delivery.saved);
    EXPECT_TRUE(delivery.copied);
    EXPECT_GE(took, 980u);
    EXPECT_LT(took, 1900u);
    EXPECT_EQ(lostCaptureNotice(delivery, texts), "Nicht gespeichert: " + m_folder + "001.png\nIn der Zwischenablage.");
    EXPECT_FALSE(nameTaken(m_folder + "001.png"));
    scanner.letGo();
    for (const std::string& f : filesIn(m_folder)) EXPECT_EQ(f.substr(0, 3) + f.substr(f.size() - 4), "klv.tmp") << f;

    ScreenCapture next;
    captureArea(next);
    EXPECT_TRUE(deliverCapture(m_owner, nullptr, m_options, next).saved);
    EXPECT_EQ(filesIn(m_folder), std::vector<std::string>{"001.png"});
}

TEST_F(Output, FailedSaveStillCopiesToClipboard) {
    TestWindow window(300, 200, 80, 60, gradient);
    ASSERT_TRUE(window.waitShown(40, 30));
    m_options.save = true;
    m_options.copy = true;
    m_options.folder = "kv_no_such_folder\\";
    ScreenCapture capture;
    capture.captureWindow(window.hwnd(), false);
    const DWORD before = GetClipboardSequenceNumber();
    deliverCapture(m_owner, window.hwnd(), m_options, capture);
    EXPECT_NE(GetClipboardSequenceNumber(), before);
    EXPECT_EQ(readClipboardElsewhere().size(), 40u + 80 * 60 * 4);
    EXPECT_EQ(GetFileAttributesA("kv_no_such_folder"), INVALID_FILE_ATTRIBUTES);
}

// A quote or a tab in the title would make a name Windows refuses; the capture is kept.
TEST_F(Output, TitleWithQuotesAndTabIsSavedUnderTheCleanedName) {
    TestWindow window(300, 200, 80, 60, gradient, nullptr, "say \"cheese\"\tnow");
    ASSERT_TRUE(window.waitShown(40, 30));
    m_options.save = true;
    m_options.copy = false;
    m_options.useTitle = true;
    ScreenCapture capture;
    capture.captureWindow(window.hwnd(), false);
    deliverCapture(m_owner, window.hwnd(), m_options, capture);
    EXPECT_EQ(filesIn(m_folder), std::vector<std::string>{"say _cheese__now001.png"});
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, (m_folder + "say _cheese__now001.png").c_str(), 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 80u);
    EXPECT_EQ(FreeImage_GetHeight(back.get()), 60u);
    const COLORREF expected = gradient(40, 30);
    EXPECT_EQ(pixelAt(back.get(), 40, 30), (Bgra{GetBValue(expected), GetGValue(expected), GetRValue(expected), 255}));
}

TEST_F(Output, NoFormatWritesNothingAndProbesAgain) {
    m_options.save = true;
    m_options.copy = false;
    m_options.format = ImageFormat::None;
    for (int i = 0; i < 2; ++i) {
        ScreenCapture capture;
        captureArea(capture);
        deliverCapture(m_owner, nullptr, m_options, capture);
        EXPECT_EQ(nextCapturePath(m_options, nullptr), m_folder + "001.");
    }
    EXPECT_TRUE(filesIn(m_folder).empty());
}

TEST_F(Output, NothingHappensWithBothOutputsOff) {
    m_options.save = false;
    m_options.copy = false;
    ScreenCapture capture;
    captureArea(capture);
    const DWORD before = GetClipboardSequenceNumber();
    deliverCapture(m_owner, nullptr, m_options, capture);
    EXPECT_EQ(GetClipboardSequenceNumber(), before);
    EXPECT_TRUE(filesIn(m_folder).empty());
}

}  // namespace
