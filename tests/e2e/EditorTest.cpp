// The editor of the real program: opened by Ctrl+Print set to "Bereich wählen und bearbeiten",
// driven by real X pointer drags and key taps (xdotool), its results read back from the clipboard
// and from the numbered files it delivers.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Dib.h"
#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "Shell.h"
#include "editor/EditorToolbar.h"
#include "resources/WindowNames.h"
#include "tests/support/TestWindow.h"

namespace {

constexpr int kWindowX = 50, kWindowY = 50;
constexpr COLORREF kRed = RGB(0xE0, 0x10, 0x10), kBlack = RGB(0, 0, 0);
constexpr const char* kEditorTitle = "Kelvora \x96 Bearbeiten";

COLORREF firstText(int x, int y) { return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, 70); }
// Another "text" under the same region: other pixels everywhere.
COLORREF secondText(int x, int y) { return ((x / 4 + y / 6) & 1) ? RGB(250, 250, 240) : RGB(30, 60, 200); }

struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> values;
    COLORREF at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

Pixels pixelsOf(const std::vector<unsigned char>& dib) {
    Pixels pixels;
    if (dib.size() < 40) return pixels;
    pixels.width = dibWidth(dib);
    pixels.height = dibHeight(dib);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) pixels.values.push_back(dibPixel(dib, x, y));
    return pixels;
}

// A 24-bit bottom-up BMP file as the program writes it.
Pixels pixelsOfBmp(const std::string& bytes) {
    Pixels pixels;
    if (bytes.size() < 54 || bytes.substr(0, 2) != "BM") return pixels;
    const auto word = [&](size_t at) { return *reinterpret_cast<const LONG*>(bytes.data() + at); };
    pixels.width = word(18);
    pixels.height = word(22);
    const size_t offset = size_t(word(10)), stride = (size_t(pixels.width) * 3 + 3) & ~size_t(3);
    if (bytes.size() < offset + stride * size_t(pixels.height)) return Pixels{};
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset +
                            stride * size_t(pixels.height - 1 - y) + size_t(x) * 3;
            pixels.values.push_back(RGB(p[2], p[1], p[0]));
        }
    return pixels;
}

// A picture for the clipboard whose every pixel says where it is.
COLORREF placed(int x, int y) { return RGB(x & 0xFF, y & 0xFF, (x / 256 + y / 256 * 16) & 0xFF); }

// A CF_DIB block of that picture: 24 bits bottom-up, or 32 bits BI_BITFIELDS top-down.
std::vector<unsigned char> dibBlock(int width, int height, bool bitfields) {
    const int bits = bitfields ? 32 : 24;
    const size_t stride = (size_t(width) * size_t(bits) / 8 + 3) & ~size_t(3);
    const size_t header = 40 + (bitfields ? 12 : 0);
    std::vector<unsigned char> block(header + stride * size_t(height));
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = bitfields ? -height : height;
    info.biPlanes = 1;
    info.biBitCount = WORD(bits);
    info.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    memcpy(block.data(), &info, sizeof info);
    if (bitfields) {
        const DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        memcpy(block.data() + 40, masks, sizeof masks);
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* row = block.data() + header + stride * size_t(bitfields ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = placed(x, y);
            unsigned char* p = row + size_t(x) * size_t(bits / 8);
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    }
    return block;
}

bool putOnClipboard(HWND owner, const std::vector<unsigned char>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return false;
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    if (!set) GlobalFree(block);
    return set;
}

double privateMiB(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, &counters, sizeof counters);
    // Wine gives PrivateUsage as 0 for another process: the commit charge stands for it.
    return double(counters.PagefileUsage) / (1024.0 * 1024.0);
}

bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Editor : public RunningKelvora {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        m_window =
            std::make_unique<TestWindow>(kWindowX, kWindowY, 400, 300, firstText, nullptr, "Under the region", 0);
        ASSERT_TRUE(m_window->waitShown(399, 299));
        m_out = m_scratch + "\\out";
        CreateDirectoryA(m_out.c_str(), nullptr);
        writeUserConfig(
            "CtrlPrintAction=7\r\nSaveToFile=1\r\nCopyToClipboard=1\r\nFileType=3\r\nBaseName=shot\r\nSavePath=" +
            m_out + "\\\r\n");
        ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
    }
    void TearDown() override {
        m_kelvora.reset();
        m_window.reset();
        RunningKelvora::TearDown();
    }
    bool paint(Pattern pattern) {
        m_window->m_paint = std::move(pattern);
        InvalidateRect(m_window->hwnd(), nullptr, FALSE);
        return m_window->waitShown(10, 10) && m_window->waitShown(399, 299);
    }
    HWND editor() const { return m_kelvora->visibleWindow(EDITOR_WINDOW_CLASS, kEditorTitle); }
    // Ctrl+Print, a drag over the region of the test window, and the editor once it shows the
    // region's top-left pixel.
    void openEditor(RECT region) {
        SetForegroundWindow(m_window->hwnd());
        ASSERT_TRUE(openRegionSelector(*m_kelvora));
        ASSERT_TRUE(dragRegion(*m_kelvora, POINT{region.left, region.top}, POINT{region.right, region.bottom}));
        ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
        m_region = region;
        const COLORREF corner = screenPixel(region.left, region.top);
        ASSERT_TRUE(waitFor([&] {
            const POINT at = onPicture(0, 0);
            return screenPixel(at.x, at.y) == corner;
        }));
    }
    // The screen point of a picture pixel, at 100 %.
    POINT onPicture(int x, int y) const {
        POINT at{x, y + EditorToolbar::heightFor(96)};
        ClientToScreen(editor(), &at);
        return at;
    }
    // Key taps through SendInput, which reach the window in front as a keyboard's do.
    static bool key(std::initializer_list<WORD> keys) {
        pressKeys(keys);
        return true;
    }
    static bool keyTimes(std::initializer_list<WORD> keys, int times) {
        for (int i = 0; i < times; ++i) pressKeys(keys);
        return true;
    }
    // A real drag, and the wait until its release is in: keys tapped after it come after it.
    bool drag(POINT from, POINT to) const {
        const POINT a = onPicture(from.x, from.y), b = onPicture(to.x, to.y);
        const POINT middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        return xdotool("mousemove " + xPoint(a.x, a.y) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                       xPoint(middle.x, middle.y) + " sleep 0.1 mousemove " + xPoint(b.x, b.y) +
                       " sleep 0.1 mouseup 1") &&
               released(b);
    }
    bool click(POINT at) const {
        const POINT p = onPicture(at.x, at.y);
        return xdotool("mousemove " + xPoint(p.x, p.y) + " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1") && released(p);
    }
    static bool released(POINT at) {
        bool pressed = false;
        // The press first, then its release, with the pointer where it ended.
        return waitFor([&] {
            pressed = pressed || (GetAsyncKeyState(VK_LBUTTON) & 0x8000);
            POINT now{};
            GetCursorPos(&now);
            return pressed && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && now.x == at.x && now.y == at.y;
        });
    }
    // Waits until the editor shows that colour at the picture pixel (or another one, with `not`).
    bool shows(POINT at, COLORREF colour, bool is = true) const {
        return waitFor([&] {
            const POINT p = onPicture(at.x, at.y);
            return (screenPixel(p.x, p.y) == colour) == is;
        });
    }
    // Ctrl+C in the editor and the picture it put on the clipboard.
    Pixels copied() {
        const DWORD before = m_clip.sequence();
        if (!key({VK_CONTROL, 'C'}) || m_clip.settledDelta(before) != m_oneCopy) return Pixels{};
        return pixelsOf(m_clip.dib());
    }
    HWND question() const {
        HWND box = nullptr;
        waitFor([&] {
            box = FindWindowA("#32770", kEditorTitle);
            return box && IsWindowVisible(box);
        });
        return box;
    }

    // "Bearbeiten" in the tray icon's menu, through a real right click and the menu's keys.
    bool chooseEditInTrayMenu() const {
        const POINT icon = trayIconCentre();
        if (!xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3") ||
            !waitFor([&] { return m_kelvora->visibleWindow("#32768") != nullptr; }))
            return false;
        for (int i = 0; i < 5; ++i) pressKeys({VK_DOWN});  // past the separator after the second item
        pressKeys({VK_RETURN});
        return waitFor([&] { return m_kelvora->visibleWindow("#32768") == nullptr; });
    }

    std::unique_ptr<TestWindow> m_window;
    std::string m_out;
    RECT m_region{};
};

struct Mark {
    const char* what;
    RECT bounds;  // in picture pixels, with room for an arrow's head and a step's circle
};

TEST_F(Editor, EachToolUndoRedoCropAndTheQuestionBeforeDiscarding) {
    ASSERT_NO_FATAL_FAILURE(openEditor(RECT{60, 60, 360, 260}));
    const Pixels captured = copied();
    ASSERT_EQ(captured.width, 300);
    ASSERT_EQ(captured.height, 200);
    EXPECT_EQ(captured.at(0, 0), firstText(10, 10));
    EXPECT_EQ(captured.at(299, 199), firstText(309, 209));

    // Each tool through its key and a drag (or a click, for the steps).
    ASSERT_TRUE(key({'R'}) && drag({20, 20}, {80, 60}));
    ASSERT_TRUE(shows({20, 40}, kRed));
    ASSERT_TRUE(key({'A'}) && drag({100, 180}, {200, 110}));
    ASSERT_TRUE(shows({200, 110}, kRed));
    ASSERT_TRUE(key({'N'}) && click({240, 40}));
    ASSERT_TRUE(shows({240, 30}, kRed));
    ASSERT_TRUE(click({275, 40}));
    ASSERT_TRUE(shows({275, 30}, kRed));
    ASSERT_TRUE(key({'H'}) && drag({20, 120}, {90, 170}));
    ASSERT_TRUE(shows({50, 150}, firstText(60, 160), false));
    ASSERT_TRUE(key({'B'}) && drag({150, 20}, {200, 60}));
    ASSERT_TRUE(shows({170, 40}, kBlack));
    const Pixels edited = copied();
    ASSERT_EQ(edited.width, 300);
    EXPECT_EQ(edited.at(20, 40), kRed);                 // the rectangle's left side
    EXPECT_EQ(edited.at(80, 40), kRed);                 // its right side
    EXPECT_EQ(edited.at(50, 40), captured.at(50, 40));  // its inside untouched
    EXPECT_EQ(edited.at(200, 110), kRed);               // the arrow's head at the release point
    EXPECT_EQ(edited.at(195, 118), kRed);               // wider than its line
    for (int y = 20; y <= 60; ++y)
        for (int x = 150; x <= 200; ++x) ASSERT_EQ(edited.at(x, y), kBlack) << x << "," << y;
    const COLORREF marker = edited.at(50, 150);
    EXPECT_NE(marker, captured.at(50, 150));
    EXPECT_LE(GetBValue(marker), GetBValue(captured.at(50, 150)));  // a marker darkens, never lightens
    // The steps: red circles with white numbers, "1" and "2", which differ.
    int white1 = 0, white2 = 0, differ = 0;
    for (int y = -8; y <= 8; ++y)
        for (int x = -8; x <= 8; ++x) {
            const bool a = edited.at(240 + x, 40 + y) == RGB(255, 255, 255),
                       b = edited.at(275 + x, 40 + y) == RGB(255, 255, 255);
            white1 += a;
            white2 += b;
            differ += a != b;
        }
    EXPECT_GT(white1, 5);
    EXPECT_GT(white2, white1);  // a "2" has more ink than a "1"
    EXPECT_GT(differ, 5);
    // Nothing outside the marks changed.
    const Mark marks[] = {{"rectangle", {20, 20, 81, 61}},     {"arrow", {86, 96, 215, 195}},
                          {"step 1", {225, 25, 256, 56}},      {"step 2", {260, 25, 291, 56}},
                          {"highlighter", {20, 120, 91, 171}}, {"blackening", {150, 20, 201, 61}}};
    int changedOutside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            bool inside = false;
            for (const Mark& mark : marks) {
                const POINT p{x, y};
                inside = inside || PtInRect(&mark.bounds, p);
            }
            changedOutside += !inside && edited.at(x, y) != captured.at(x, y);
        }
    EXPECT_EQ(changedOutside, 0);

    // Undo all: exactly the captured picture; redo all: exactly the edited one.
    ASSERT_TRUE(keyTimes({VK_CONTROL, 'Z'}, 6));
    ASSERT_TRUE(shows({20, 40}, captured.at(20, 40)));
    EXPECT_EQ(copied().values, captured.values);
    ASSERT_TRUE(keyTimes({VK_CONTROL, 'Y'}, 6));
    ASSERT_TRUE(shows({170, 40}, kBlack));
    EXPECT_EQ(copied().values, edited.values);

    // A placed shape is selected by a click on it, moved by a drag and deleted with Del.
    ASSERT_TRUE(key({'R'}) && drag({20, 40}, {30, 50}));
    ASSERT_TRUE(shows({30, 50}, kRed));
    ASSERT_TRUE(shows({20, 40}, captured.at(20, 40)));
    ASSERT_TRUE(key({VK_DELETE}));
    ASSERT_TRUE(shows({30, 50}, captured.at(30, 50)));
    ASSERT_TRUE(keyTimes({VK_CONTROL, 'Z'}, 2));
    ASSERT_TRUE(shows({20, 40}, kRed));
    EXPECT_EQ(copied().values, edited.values);

    // A crop keeps its box's pixels.
    ASSERT_TRUE(key({'C'}) && drag({10, 10}, {109, 89}));
    ASSERT_TRUE(shows({0, 0}, edited.at(10, 10)));
    const Pixels cropped = copied();
    ASSERT_EQ(cropped.width, 100);
    ASSERT_EQ(cropped.height, 80);
    int wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) wrong += cropped.at(x, y) != edited.at(x + 10, y + 10);
    EXPECT_EQ(wrong, 0);

    // Escape with edits asks; "Nein" keeps the editor.
    ASSERT_TRUE(key({VK_ESCAPE}));
    HWND box = question();
    ASSERT_TRUE(box);
    char text[128] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_STREQ(text, "\xC4nderungen verwerfen?");
    PostMessageA(box, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
    EXPECT_TRUE(editor());

    // Enter delivers (a numbered file and the clipboard) and closes.
    const DWORD before = m_clip.sequence();
    ASSERT_TRUE(key({VK_RETURN}));
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return fileExists(m_out + "\\shot001.bmp"); }));
    EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
    EXPECT_EQ(pixelsOf(m_clip.dib()).values, cropped.values);
    Pixels file;
    waitFor([&] { return (file = pixelsOfBmp(readFile(m_out + "\\shot001.bmp"))).width == 100; });
    EXPECT_EQ(file.values, cropped.values);
    EXPECT_FALSE(fileExists(m_out + "\\shot002.bmp"));
}

// The same rectangle blackened over two different texts, a marker and a crop over it: the same
// pixels inside it, in the file and on the clipboard.
TEST_F(Editor, BlackeningGivesTheSamePixelsWhateverWasUnderIt) {
    const RECT region{70, 70, 330, 250};
    const RECT hidden{40, 30, 161, 91};  // picture pixels, right and bottom exclusive
    Pixels fromClipboard[2], fromFile[2];
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(paint(session == 0 ? firstText : secondText));
        ASSERT_NO_FATAL_FAILURE(openEditor(region));
        ASSERT_TRUE(key({'B'}) && drag({hidden.left, hidden.top}, {hidden.right - 1, hidden.bottom - 1}));
        ASSERT_TRUE(shows({100, 60}, kBlack));
        ASSERT_TRUE(key({'H'}) && drag({20, 20}, {200, 120}));
        ASSERT_TRUE(shows({25, 25}, screenPixel(region.left + 25, region.top + 25), false));
        ASSERT_TRUE(key({'C'}) && drag({30, 20}, {220, 140}));
        ASSERT_TRUE(shows({0, 0}, screenPixel(region.left + 30, region.top + 20), false));
        const DWORD before = m_clip.sequence();
        ASSERT_TRUE(key({VK_RETURN}));
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
        // The foreground goes back to the window that was in front before the capture.
        EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == m_window->hwnd(); }));
        ASSERT_EQ(m_clip.settledDelta(before), m_oneCopy);
        fromClipboard[session] = pixelsOf(m_clip.dib());
        const std::string file = m_out + (session == 0 ? "\\shot001.bmp" : "\\shot002.bmp");
        waitFor([&] { return (fromFile[session] = pixelsOfBmp(readFile(file))).width > 0; });
        ASSERT_EQ(fromClipboard[session].width, 191);
        ASSERT_EQ(fromClipboard[session].height, 121);
        EXPECT_EQ(fromFile[session].values, fromClipboard[session].values);
    }
    const RECT inCrop{hidden.left - 30, hidden.top - 20, hidden.right - 30, hidden.bottom - 20};
    int different = 0, notBlack = 0;
    for (int y = inCrop.top; y < inCrop.bottom; ++y)
        for (int x = inCrop.left; x < inCrop.right; ++x) {
            different += fromClipboard[0].at(x, y) != fromClipboard[1].at(x, y);
            different += fromFile[0].at(x, y) != fromFile[1].at(x, y);
            notBlack += fromFile[0].at(x, y) != kBlack;
        }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(notBlack, 0);
    // And outside it the two texts still differ: the pictures are not simply black.
    EXPECT_NE(fromClipboard[0].at(2, 2), fromClipboard[1].at(2, 2));
}

struct TextInk {
    int lines = 0;
    int firstLineWidth = 0;
};

// The bands of rows where the picture differs from the captured one near the text's place, and
// how wide the first one's ink is.
TextInk inkOf(const Pixels& typed, const Pixels& captured) {
    TextInk ink;
    if (typed.width != captured.width) return ink;
    int lastRow = -2, left = 1000, right = -1;
    for (int y = 15; y < 80; ++y) {
        bool inRow = false;
        for (int x = 15; x < 120; ++x) {
            if (typed.at(x, y) == captured.at(x, y)) continue;
            inRow = true;
            if (ink.lines <= 1 && (lastRow < 0 || y == lastRow + 1)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (!inRow) continue;
        if (y != lastRow + 1) ++ink.lines;
        lastRow = y;
    }
    ink.firstLineWidth = right - left + 1;
    return ink;
}

// Typed text, Escape that ends it, Ctrl+S twice, one editor at a time, the capture keys over it.
TEST_F(Editor, TextSavesTheCaptureKeysAndOneEditorAtATime) {
    ASSERT_NO_FATAL_FAILURE(openEditor(RECT{60, 60, 360, 260}));
    // Without edits Escape just closes.
    ASSERT_TRUE(key({VK_ESCAPE}));
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    EXPECT_FALSE(FindWindowA("#32770", kEditorTitle));

    ASSERT_NO_FATAL_FAILURE(openEditor(RECT{60, 60, 360, 260}));
    const Pixels captured = copied();
    // Tool keys type while a text is typed; Enter breaks the line; Escape ends the text.
    ASSERT_TRUE(key({'T'}) && click({20, 20}));
    // Real key taps: R and B are tool keys when no text is typed.
    ASSERT_TRUE(key({'R'}) && key({'B'}) && key({VK_SHIFT, 'H'}) && key({'A'}));
    ASSERT_TRUE(key({VK_RETURN}));
    ASSERT_TRUE(key({'C'}) && key({'D'}));
    // While the text is typed Ctrl+Z takes back its last step: the "d".
    ASSERT_TRUE(key({VK_CONTROL, 'Z'}));
    ASSERT_TRUE(key({VK_ESCAPE}));
    ASSERT_TRUE(waitFor([&] {
        int red = 0;
        for (int y = 20; y < 70; ++y)
            for (int x = 20; x < 60; ++x) {
                const POINT p = onPicture(x, y);
                red += screenPixel(p.x, p.y) == kRed;
            }
        return red > 10;
    }));
    EXPECT_TRUE(editor());  // Escape ended the text, not the editor
    EXPECT_FALSE(FindWindowA("#32770", kEditorTitle));
    const Pixels withoutD = copied();
    EXPECT_EQ(inkOf(withoutD, captured).lines, 2);
    // Redone, the "d" is back: two lines of red ink, the first as wide as four letters.
    ASSERT_TRUE(key({VK_CONTROL, 'Y'}));
    const Pixels typed = copied();
    EXPECT_NE(typed.values, withoutD.values);
    const TextInk twoLines = inkOf(typed, captured);
    EXPECT_EQ(twoLines.lines, 2);
    EXPECT_GE(twoLines.firstLineWidth, 20);
    // Each character was a step: two undos leave the first line alone.
    ASSERT_TRUE(key({VK_CONTROL, 'Z'}));
    EXPECT_EQ(copied().values, withoutD.values);
    ASSERT_TRUE(key({VK_CONTROL, 'Z'}));
    EXPECT_EQ(inkOf(copied(), captured).lines, 1);
    ASSERT_TRUE(key({VK_CONTROL, 'Y'}) && key({VK_CONTROL, 'Y'}));
    EXPECT_EQ(copied().values, typed.values);
    // Ctrl+S twice: two numbered files, the editor stays.
    ASSERT_TRUE(key({VK_CONTROL, 'S'}));
    ASSERT_TRUE(waitFor([&] { return fileExists(m_out + "\\shot001.bmp"); }));
    ASSERT_TRUE(key({VK_CONTROL, 'S'}));
    ASSERT_TRUE(waitFor([&] { return fileExists(m_out + "\\shot002.bmp"); }));
    EXPECT_TRUE(editor());

    // A second "Bereich wählen und bearbeiten" brings the open editor forward, no selector opens.
    SetForegroundWindow(m_window->hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == m_window->hwnd(); }));
    ASSERT_TRUE(pressHotkey({VK_CONTROL, VK_SNAPSHOT}));
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == editor(); }));
    EXPECT_EQ(regionSelectorCount(*m_kelvora), 0);

    // Alt+Print takes the editor, the window in front.
    RECT frame{};
    GetWindowRect(editor(), &frame);
    const DWORD before = m_clip.sequence();
    ASSERT_TRUE(pressHotkey({VK_MENU, VK_SNAPSHOT}));
    ASSERT_EQ(m_clip.settledDelta(before), m_oneCopy);
    const std::vector<unsigned char> window = m_clip.dib();
    EXPECT_EQ(dibWidth(window), frame.right - frame.left);
    EXPECT_EQ(dibHeight(window), frame.bottom - frame.top);

    // Delivered edits ask nothing at Escape.
    ASSERT_TRUE(key({VK_ESCAPE}));
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
}

// "Bearbeiten" opens the clipboard's picture, 24 or 32 bits, either row order; twenty sessions
// at 4K leave the program's private bytes where the first left them; an 8K picture opens and goes
// out, or is refused with a message.
TEST_F(Editor, TrayEditOpensTheClipboardPictureAndKeepsNothingAfterClosing) {
    ASSERT_TRUE(waitFor([&] { return trayIconShown(m_kelvora->handler(), 1); }));
    const struct {
        const char* what;
        int width, height;
        bool bitfields;
    } kinds[] = {{"24 bits, bottom-up", 320, 200, false}, {"32 bits, bitfields, top-down", 257, 130, true}};
    for (const auto& kind : kinds) {
        ASSERT_TRUE(putOnClipboard(m_clip.window(), dibBlock(kind.width, kind.height, kind.bitfields))) << kind.what;
        ASSERT_TRUE(chooseEditInTrayMenu()) << kind.what;
        ASSERT_TRUE(waitFor([&] { return editor() != nullptr; })) << kind.what;
        ASSERT_TRUE(shows({kind.width - 1, kind.height - 1}, placed(kind.width - 1, kind.height - 1))) << kind.what;
        const Pixels shown = copied();
        ASSERT_EQ(shown.width, kind.width) << kind.what;
        ASSERT_EQ(shown.height, kind.height) << kind.what;
        int wrong = 0;
        for (int y = 0; y < kind.height; ++y)
            for (int x = 0; x < kind.width; ++x) wrong += shown.at(x, y) != placed(x, y);
        EXPECT_EQ(wrong, 0) << kind.what;
        ASSERT_TRUE(key({VK_ESCAPE}));
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; })) << kind.what;
    }

    // Twenty sessions at 4K, each with a shape and the question answered "Ja".
    ASSERT_TRUE(putOnClipboard(m_clip.window(), dibBlock(3840, 2160, false)));
    double afterFirst = 0;
    for (int session = 1; session <= 20; ++session) {
        ASSERT_TRUE(chooseEditInTrayMenu()) << session;
        ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }, 10000)) << session;
        ASSERT_TRUE(shows({5, 5}, placed(5, 5))) << session;
        ASSERT_TRUE(drag({20, 20}, {120, 90})) << session;
        ASSERT_TRUE(shows({20, 50}, kRed)) << session;
        ASSERT_TRUE(key({VK_ESCAPE}));
        HWND box = question();
        ASSERT_TRUE(box) << session;
        PostMessageA(box, WM_COMMAND, IDYES, 0);
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; })) << session;
        // The program's thread has gone on past the close.
        ASSERT_TRUE(SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr)) << session;
        if (session == 1) afterFirst = privateMiB(m_kelvora->handle());
    }
    const double afterAll = privateMiB(m_kelvora->handle());
    EXPECT_LT(afterAll - afterFirst, 1.0) << afterFirst << " MiB after the first, " << afterAll << " after twenty";

    // 7680 x 4320: opens and goes out as a file, or is refused with a message; never a crash.
    ASSERT_TRUE(putOnClipboard(m_clip.window(), dibBlock(7680, 4320, false)));
    ASSERT_TRUE(chooseEditInTrayMenu());
    HWND refusal = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return editor() != nullptr || (refusal = FindWindowA("#32770", kEditorTitle)) != nullptr; }, 20000));
    if (refusal) {
        char text[256] = {};
        GetDlgItemTextA(refusal, 0xFFFF, text, sizeof text);
        EXPECT_NE(std::string(text).find("Speicher"), std::string::npos) << text;
        PostMessageA(refusal, WM_COMMAND, IDOK, 0);
    } else {
        ASSERT_TRUE(shows({7, 7}, placed(7, 7)));
        ASSERT_TRUE(key({VK_RETURN}));
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
        std::string bytes;
        ASSERT_TRUE(waitFor([&] { return (bytes = readFile(m_out + "\\shot001.bmp")).size() > 54; }, 30000));
        EXPECT_EQ(*reinterpret_cast<const LONG*>(bytes.data() + 18), 7680);
        EXPECT_EQ(*reinterpret_cast<const LONG*>(bytes.data() + 22), 4320);
    }
    EXPECT_EQ(WaitForSingleObject(m_kelvora->handle(), 0), WAIT_TIMEOUT);  // still running
}

}  // namespace
