// kelvora.exe --capture KIND as a script calls it, its output redirected to files as a batch file's
// would be: with no copy of the program running (it captures by itself) and with one running (it
// hands the request over and waits for the answer). The files it writes are read back and
// compared with test windows of known pixels.
#include <windows.h>

#include <FreeImage.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "resources/WindowNames.h"
#include "tests/support/TestWindow.h"

namespace {

COLORREF first(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 70); }
COLORREF second(int x, int y) { return ((x / 5 + y / 7) & 1) ? RGB(240, 30, 90) : RGB(20, 180, 250); }

constexpr int kWindowX = 100, kWindowY = 100, kWindowW = 300, kWindowH = 200;
// The last region lies inside the test window: 200 x 100 from its point (20, 30).
const char* const kConfig = "LastRegion=120,130,320,230\r\nBaseName=shot\r\n";

struct Call {
    int code;
    std::string out, err;
};

// The picture of an image file as a CF_DIB block is read: 32-bit rows, bottom-up. Empty when the
// file cannot be read.
std::vector<unsigned char> pictureOf(const std::string& path) {
    FIBITMAP* file = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
    if (!file) return {};
    FIBITMAP* image = FreeImage_ConvertTo32Bits(file);
    FreeImage_Unload(file);
    if (!image) return {};
    const BITMAPINFOHEADER* header = FreeImage_GetInfoHeader(image);
    std::vector<unsigned char> dib(reinterpret_cast<const unsigned char*>(header),
                                   reinterpret_cast<const unsigned char*>(header) + sizeof *header);
    const unsigned char* bits = FreeImage_GetBits(image);
    dib.insert(dib.end(), bits, bits + size_t(FreeImage_GetPitch(image)) * FreeImage_GetHeight(image));
    FreeImage_Unload(image);
    return dib;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of a folder, by name.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// Each test twice: with no copy of the program running, and with one started first (true).
class CommandLine : public RunningKelvora, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        ASSERT_TRUE(m_relay.inFront());
        writeUserConfig(kConfig);
        m_window = std::make_unique<TestWindow>(kWindowX, kWindowY, kWindowW, kWindowH, first, nullptr, "In front", 0);
        ASSERT_TRUE(m_window->waitShown(kWindowW - 1, kWindowH - 1));
        if (GetParam()) {
            ASSERT_NO_FATAL_FAILURE(startKelvora());
            // From now on the file names another last region: a picture of the one above comes
            // from the running copy's memory, not from a copy that read the file.
            writeUserConfig("LastRegion=0,0,10,10\r\nBaseName=shot\r\n");
        }
        SetForegroundWindow(m_window->hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == m_window->hwnd(); }));
    }
    void TearDown() override {
        if (GetParam()) {
            // However many calls it took, the running copy has its one icon, and nothing else runs.
            EXPECT_EQ(m_relay.addedIcons().size(), 1u);
            EXPECT_EQ(countKelvoras(), 1);
            EXPECT_EQ(m_kelvora->close(), 0);
        } else {
            EXPECT_EQ(m_relay.addedIcons().size(), 0u);
            EXPECT_EQ(countKelvoras(), 0);
        }
        m_window.reset();
        RunningKelvora::TearDown();
    }
    Call call(const std::string& arguments, const std::string& folder = "") {
        KelvoraCommand command(folder.empty() ? m_scratch : folder, arguments);
        const int code = command.wait();
        return Call{code, command.out(), command.err()};
    }
    bool paint(Pattern pattern) {
        m_window->m_paint = std::move(pattern);
        InvalidateRect(m_window->hwnd(), nullptr, FALSE);
        return m_window->waitShown(10, 10) && m_window->waitShown(kWindowW - 1, kWindowH - 1);
    }
    // The window a call that is on its way shows itself by: its answer window when a copy runs,
    // else the hidden window of its own capture.
    bool underway(const KelvoraCommand& command) const {
        return waitFor([&] {
            HWND window = GetParam() ? FindWindowExA(HWND_MESSAGE, nullptr, COMMAND_ANSWER_WINDOW_CLASS, nullptr)
                                     : FindWindowA(COMMAND_LINE_WINDOW_CLASS, nullptr);
            DWORD pid = 0;
            if (window) GetWindowThreadProcessId(window, &pid);
            return pid == command.processId();
        });
    }

    TrayRelay m_relay;  // before the program, whose icon it sees added
    std::unique_ptr<TestWindow> m_window;
};

INSTANTIATE_TEST_SUITE_P(Copies, CommandLine, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("WithARunningCopy") : std::string("WithNoCopyRunning");
});

TEST_P(CommandLine, CapturesIntoTheFileAndTellsWhatBecameOfIt) {
    const std::string sub = m_scratch + "\\sub";
    CreateDirectoryA(sub.c_str(), nullptr);
    const LONG screenW = GetSystemMetrics(SM_CXVIRTUALSCREEN), screenH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const struct Case {
        const char* what;
        std::string arguments, folder;
        int code;
        std::string file;  // written, with the path on standard output; or, for a failure, not written
        LONG width, height;
        int dx, dy;                     // where the picture lies in the test window; -1: not compared
        std::vector<std::string> told;  // on standard error
    } cases[] = {
        {"the screen",
         "--capture screen --file screen.png",
         "",
         0,
         m_scratch + "\\screen.png",
         screenW,
         screenH,
         -1,
         -1,
         {}},
        {"the monitor under the pointer",
         "--capture monitor --file monitor.jpeg",
         "",
         0,
         m_scratch + "\\monitor.jpeg",
         GetSystemMetrics(SM_CXSCREEN),
         GetSystemMetrics(SM_CYSCREEN),
         -1,
         -1,
         {}},
        {"the window in front",
         "--capture window --file window.bmp",
         "",
         0,
         m_scratch + "\\window.bmp",
         kWindowW,
         kWindowH,
         0,
         0,
         {}},
        // A relative path names a file in the caller's current directory.
        {"the last region",
         "--capture last-region --file \"last region.png\"",
         sub,
         0,
         sub + "\\last region.png",
         200,
         100,
         20,
         30,
         {}},
        {"a file there already",
         "--capture window --file screen.png",
         "",
         3,
         "",
         0,
         0,
         -1,
         -1,
         {m_scratch + "\\screen.png gibt es schon; --overwrite"}},
        {"a file there replaced",
         "--capture window --file screen.png --overwrite",
         "",
         0,
         m_scratch + "\\screen.png",
         kWindowW,
         kWindowH,
         0,
         0,
         {}},
        {"a folder that is not there",
         "--capture screen --file missing\\x.png",
         "",
         3,
         m_scratch + "\\missing\\x.png",
         0,
         0,
         -1,
         -1,
         {m_scratch + "\\missing\\x.png kann nicht geschrieben werden", "Ordner " + m_scratch + "\\missing"}},
        {"a folder for numbered files that is not there",
         "--capture screen --folder missing",
         "",
         3,
         m_scratch + "\\missing\\shot001.png",
         0,
         0,
         -1,
         -1,
         {m_scratch + "\\missing\\shot001.png kann nicht geschrieben werden", "Ordner " + m_scratch + "\\missing"}},
        {"an unknown kind",
         "--capture desktop --file d.png",
         "",
         1,
         m_scratch + "\\d.png",
         0,
         0,
         -1,
         -1,
         {"Unbekannte Art der Aufnahme: desktop", "Aufruf: kelvora.exe --capture ART", "Rückgabewerte: 0 erledigt"}},
        {"an unknown option",
         "--capture screen --bogus",
         "",
         1,
         "",
         0,
         0,
         -1,
         -1,
         {"Unbekannte Option: --bogus", "Aufruf: kelvora.exe --capture ART"}},
        {"a format it does not write",
         "--capture screen --file d.gif",
         "",
         1,
         m_scratch + "\\d.gif",
         0,
         0,
         -1,
         -1,
         {"d.gif: Der Name muss auf .png, .jpg, .jpeg oder .bmp enden.", "Aufruf:"}},
        {"a delay out of range",
         "--capture screen --delay 61 --file d.png",
         "",
         1,
         m_scratch + "\\d.png",
         0,
         0,
         -1,
         -1,
         {"--delay nimmt eine ganze Zahl", "Aufruf:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Call result = call(c.arguments, c.folder);
        EXPECT_EQ(result.code, c.code);
        for (const std::string& words : c.told) EXPECT_TRUE(contains(result.err, words)) << result.err;
        if (c.code != 0) {
            EXPECT_EQ(result.out, "");
            // A file there already stays as it was; no other is made.
            if (c.width) {
                EXPECT_EQ(dibWidth(pictureOf(c.file)), c.width);
            } else if (!c.file.empty()) {
                EXPECT_FALSE(exists(c.file)) << c.file;
            }
            continue;
        }
        EXPECT_EQ(result.out, c.file + "\r\n");
        EXPECT_EQ(result.err, "");
        const std::vector<unsigned char> picture = pictureOf(c.file);
        ASSERT_FALSE(picture.empty()) << c.file;
        EXPECT_EQ(dibWidth(picture), c.width);
        EXPECT_EQ(dibHeight(picture), c.height);
        if (c.dx >= 0) {
            EXPECT_EQ(mismatches(picture, first, c.dx, c.dy), 0);
        }
    }
    // No temporary file of a save is left anywhere.
    for (const std::string& name : filesIn(m_scratch)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_P(CommandLine, CopiesToTheClipboardWhenNoFileIsAskedForAndBothWhenAsked) {
    const DWORD oneCopy = m_clip.deltaOfOneCopy();
    ASSERT_GT(oneCopy, 0u);
    const struct {
        const char* arguments;
        const char* file;
    } cases[] = {{"--capture window", ""}, {"--capture window --file both.png --clipboard", "both.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const DWORD since = m_clip.sequence();
        const Call result = call(c.arguments);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(m_clip.settledDelta(since), oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        EXPECT_EQ(dibWidth(dib), kWindowW);
        EXPECT_EQ(mismatches(dib, first, 0, 0), 0);
        const std::string file = *c.file ? m_scratch + "\\" + c.file : "";
        EXPECT_EQ(result.out, file.empty() ? "" : file + "\r\n");
        if (!file.empty()) {
            EXPECT_EQ(mismatches(pictureOf(file), first, 0, 0), 0);
        }
    }
}

// The window is repainted once the call is on its way: the picture shows it as it is a second later.
TEST_P(CommandLine, ADelayCapturesWhatTheScreenShowsThatMuchLater) {
    const DWORD start = GetTickCount();
    KelvoraCommand command(m_scratch, "--capture window --delay 1 --file later.png");
    ASSERT_TRUE(underway(command));
    ASSERT_TRUE(paint(second));
    ASSERT_EQ(command.wait(), 0);
    EXPECT_GE(GetTickCount() - start, 1000u);
    EXPECT_EQ(command.out(), m_scratch + "\\later.png\r\n");
    EXPECT_EQ(mismatches(pictureOf(m_scratch + "\\later.png"), second, 0, 0), 0);
}

TEST_P(CommandLine, TwoCallsAtOnceGiveTwoCompleteFiles) {
    const std::string shots = m_scratch + "\\shots";
    CreateDirectoryA(shots.c_str(), nullptr);
    KelvoraCommand one(m_scratch, "--capture screen --folder shots");
    KelvoraCommand other(m_scratch, "--capture screen --folder shots");
    ASSERT_EQ(one.wait(), 0);
    ASSERT_EQ(other.wait(), 0);
    EXPECT_NE(one.out(), other.out());
    std::vector<std::string> names = filesIn(shots);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot001.png", "shot002.png"}));
    for (const std::string& name : names) {
        const std::vector<unsigned char> picture = pictureOf(shots + "\\" + name);
        EXPECT_EQ(dibWidth(picture), GetSystemMetrics(SM_CXVIRTUALSCREEN)) << name;
        EXPECT_EQ(dibHeight(picture), GetSystemMetrics(SM_CYVIRTUALSCREEN)) << name;
        EXPECT_TRUE(contains(one.out() + other.out(), shots + "\\" + name + "\r\n"));
    }
    // Both after the same name: one writes it, the other finds it taken, whichever comes first.
    KelvoraCommand first(m_scratch, "--capture screen --file same.png");
    KelvoraCommand second(m_scratch, "--capture window --file same.png");
    const int firstCode = first.wait(), secondCode = second.wait();
    EXPECT_EQ(std::min(firstCode, secondCode), 0);
    EXPECT_EQ(std::max(firstCode, secondCode), 3);
    EXPECT_TRUE(contains(first.err() + second.err(), m_scratch + "\\same.png gibt es schon"));
    const LONG width = dibWidth(pictureOf(m_scratch + "\\same.png"));
    EXPECT_EQ(width, firstCode == 0 ? GetSystemMetrics(SM_CXVIRTUALSCREEN) : kWindowW);
    for (const std::string& name : filesIn(m_scratch)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// The region is dragged out as ever; a pass ended with Escape captures nothing, and says so. A copy
// of its own keeps the region in the settings file, with nothing else of it changed.
TEST_P(CommandLine, ARegionIsDraggedOutOrCancelled) {
    const POINT from{150, 160}, to{250, 220};
    {
        KelvoraCommand command(m_scratch, "--capture region --file region.png");
        const DWORD selectorOwner = GetParam() ? GetProcessId(m_kelvora->handle()) : command.processId();
        ASSERT_TRUE(shownRegionSelector(selectorOwner));
        ASSERT_TRUE(dragRegion(selectorOwner, from, to));
        ASSERT_EQ(command.wait(), 0);
        EXPECT_EQ(command.out(), m_scratch + "\\region.png\r\n");
        const std::vector<unsigned char> picture = pictureOf(m_scratch + "\\region.png");
        EXPECT_EQ(dibWidth(picture), 100);
        EXPECT_EQ(dibHeight(picture), 60);
        EXPECT_EQ(mismatches(picture, first, from.x - kWindowX, from.y - kWindowY), 0);
        if (!GetParam()) {
            EXPECT_EQ(configValue("LastRegion"), "150,160,250,220");
            EXPECT_EQ(configValue("BaseName"), "shot");
        }
    }
    KelvoraCommand command(m_scratch, "--capture region --file cancelled.png");
    const DWORD selectorOwner = GetParam() ? GetProcessId(m_kelvora->handle()) : command.processId();
    ASSERT_TRUE(shownRegionSelector(selectorOwner));
    pressKeys({VK_ESCAPE});
    EXPECT_EQ(command.wait(), 2);
    EXPECT_EQ(command.out(), "");
    EXPECT_TRUE(contains(command.err(), "Die Bereichsauswahl wurde abgebrochen")) << command.err();
    EXPECT_FALSE(exists(m_scratch + "\\cancelled.png"));
}

// A region pass waits for the user as long as it takes; a running copy that ends meanwhile ends the
// wait too.
TEST_F(RunningKelvora, AScriptWaitingOnARegionPassEndsWithTheRunningCopy) {
    ASSERT_NO_FATAL_FAILURE(startKelvora());
    KelvoraCommand command(m_scratch, "--capture region --file never.png");
    ASSERT_TRUE(shownRegionSelector(*m_kelvora));
    EXPECT_EQ(m_kelvora->close(), 0);
    EXPECT_EQ(command.wait(5000), 2);
    EXPECT_TRUE(contains(command.err(), "Das laufende Kelvora hat nicht geantwortet")) << command.err();
    EXPECT_FALSE(exists(m_scratch + "\\never.png"));
}

// Plays a copy that takes no request: an elevated one, whose WM_COPYDATA from a caller of lower
// rights Windows filters (Wine has no such filter). The caller captures by itself.
LRESULT CALLBACK refusingCopy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
    ++*reinterpret_cast<int*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return FALSE;
}

TEST_F(E2e, ARunningCopyThatTakesNoRequestLeavesTheCaptureToTheCaller) {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, SINGLE_INSTANCE_MUTEX);
    ASSERT_TRUE(mutex);
    int requests = 0;
    WNDCLASSA shape{};
    shape.lpfnWndProc = refusingCopy;
    shape.hInstance = GetModuleHandleA(nullptr);
    shape.lpszClassName = HANDLER_WINDOW_CLASS;
    RegisterClassA(&shape);
    const HWND copy = CreateWindowExA(0, HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE, 0, 0, 0, 1, 1, nullptr, nullptr,
                                      shape.hInstance, nullptr);
    ASSERT_TRUE(copy);
    SetWindowLongPtrA(copy, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&requests));
    KelvoraCommand command(m_scratch, "--capture screen --file alone.png");
    EXPECT_EQ(command.wait(), 0);  // its messages are handled meanwhile
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(command.out(), m_scratch + "\\alone.png\r\n");
    EXPECT_EQ(dibWidth(pictureOf(m_scratch + "\\alone.png")), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    DestroyWindow(copy);
    UnregisterClassA(HANDLER_WINDOW_CLASS, shape.hInstance);
    CloseHandle(mutex);
}

TEST_F(E2e, HelpAndVersionSpeakOnStandardOutput) {
    KelvoraCommand help(m_scratch, "--help");
    EXPECT_EQ(help.wait(), 0);
    EXPECT_TRUE(contains(help.out(), "Aufruf: kelvora.exe --capture ART [Optionen]\r\n")) << help.out();
    EXPECT_TRUE(contains(help.out(), "3 die Datei konnte nicht geschrieben werden")) << help.out();
    EXPECT_EQ(help.err(), "");
    KelvoraCommand version(m_scratch, "--version");
    EXPECT_EQ(version.wait(), 0);
    EXPECT_EQ(version.out(), "Kelvora " KELVORA_VERSION "\r\n");
    EXPECT_EQ(countKelvoras(), 0);
}

}  // namespace
