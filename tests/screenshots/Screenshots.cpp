// screenshots.exe FOLDER: the pictures of the README, taken of the real program under Wine (make
// screenshots). One entry per picture: a function that brings the feature on screen and names
// the part of the screen to keep.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "capture/ScreenCapture.h"
#include "resources/Language.h"
#include "resources/resource.h"
#include "tests/e2e/KelvoraProcess.h"
#include "tests/e2e/RegionSelectorDriver.h"
#include "tests/e2e/WindowSelectorDriver.h"
#include "tests/support/TestWindow.h"

namespace {

// A text of the program as it shows it to this user: from kelvora.exe's string table in the language
// of this process's display language, which the program, started from here, has too.
std::string kelvoraText(UINT id) {
    std::string text;
    const WORD language = resourceLanguage(languageFor(GetUserDefaultUILanguage(), LanguageChoice::Automatic));
    HMODULE exe = LoadLibraryExA(kelvoraExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = exe ? FindResourceExA(exe, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), language) : nullptr;
    const auto* at = found ? static_cast<const WCHAR*>(LockResource(LoadResource(exe, found))) : nullptr;
    const WCHAR* end = at ? at + SizeofResource(exe, found) / sizeof(WCHAR) : nullptr;
    for (UINT entry = 0; at && at < end; ++entry) {
        const int length = *at++;
        if (entry == id % 16) {
            char ansi[1024] = {};
            const int made = WideCharToMultiByte(CP_ACP, 0, at, length, ansi, sizeof ansi, nullptr, nullptr);
            text.assign(ansi, made > 0 ? size_t(made) : 0);
            break;
        }
        at += length;
    }
    if (exe) FreeLibrary(exe);
    return text;
}

// A margin round the feature, so that it does not touch the picture's edge (unless the screen's).
constexpr int kMargin = 8;

// Grown by the margin, but kept on the screen.
RECT grown(RECT r, int by) {
    InflateRect(&r, by, by);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&r, &r, &screen);
    return r;
}

RECT unite(const RECT& a, const RECT& b) {
    RECT both;
    UnionRect(&both, &a, &b);
    return both;
}

// What one picture shows: the running program, a window of another program if the picture needs
// one, and the part of the screen to keep.
struct Scene {
    KelvoraProcess& kelvora;
    std::unique_ptr<TestWindow> window;
    RECT area;
};

bool rightClickTrayIcon() {
    const POINT icon = trayIconCentre();
    return xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3");
}

// The tray menu, opened by a right click on the icon, with the end of the taskbar below it.
bool trayMenu(Scene& scene) {
    HWND menu = nullptr;
    const KelvoraProcess& kelvora = scene.kelvora;
    if (!rightClickTrayIcon() || !waitFor([&] { return (menu = kelvora.visibleWindow("#32768")) != nullptr; }))
        return false;
    RECT menuRect, bar{};
    GetWindowRect(menu, &menuRect);
    const POINT icon = trayIconCentre();
    if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) GetWindowRect(tray, &bar);
    const RECT iconEnd{icon.x - 40, bar.top, bar.right, bar.bottom};
    scene.area = grown(unite(menuRect, iconEnd), kMargin);
    // Off the icon, so that its tooltip goes, and off the menu, so that no item lights up.
    xdotool("mousemove " + std::to_string(menuRect.left - 2 * kMargin) + " " + std::to_string(menuRect.top));
    return true;
}

// The About box, chosen from the tray menu.
bool aboutBox(Scene& scene) {
    const KelvoraProcess& kelvora = scene.kelvora;
    if (!rightClickTrayIcon() || !waitFor([&] { return kelvora.visibleWindow("#32768") != nullptr; })) return false;
    for (int i = 0; i < 7; ++i) pressKeys({VK_DOWN});  // to "About Kelvora..." past three separators
    pressKeys({VK_RETURN});
    HWND box = nullptr;
    if (!waitFor(
            [&] { return (box = kelvora.visibleWindow("#32770", kelvoraText(IDS_ABOUT_CAPTION).c_str())) != nullptr; }))
        return false;
    GetWindowRect(box, &scene.area);
    scene.area = grown(scene.area, kMargin);
    return true;
}

// The reticle dragged from the window selector's button onto another program's window, which
// carries the inverted frame.
bool windowSelectorFrame(Scene& scene) {
    // Light, ruled like a page, so that the inverted frame comes out dark.
    scene.window = std::make_unique<TestWindow>(110, 90, 280, 170, [](int x, int y) {
        return y % 24 == 12 && x > 16 && x < 264 ? RGB(170, 190, 215) : RGB(250, 250, 246);
    });
    HWND button = selectorButton(scene.kelvora);
    if (!button || !IsWindowVisible(button) || !scene.window->waitShown(10, 10)) return false;
    const RECT target = windowRect(scene.window->hwnd());
    const POINT middle{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
    if (!dragReticle(scene.kelvora, {POINT{middle.x - 40, middle.y - 20}, middle}, false)) return false;
    scene.area = grown(unite(windowRect(button), target), 3 * kMargin);
    return true;
}

// The settings dialog, opened by a double click on the icon.
bool settingsDialog(Scene& scene) {
    HWND dialog = nullptr;
    if (!clickAt(trayIconCentre(), 2) || !waitFor([&] {
            return (dialog = scene.kelvora.visibleWindow("#32770", kelvoraText(IDS_SETTINGS_CAPTION).c_str())) !=
                   nullptr;
        }))
        return false;
    GetWindowRect(dialog, &scene.area);
    scene.area = grown(scene.area, kMargin);
    return true;
}

// The same with "In Datei:" ("Save to file:") checked by a click: the output controls enabled.
bool settingsDialogSaving(Scene& scene) {
    if (!settingsDialog(scene)) return false;
    HWND dialog = scene.kelvora.visibleWindow("#32770", kelvoraText(IDS_SETTINGS_CAPTION).c_str());
    HWND saveToFile = GetDlgItem(dialog, 1003);
    if (!clickOn(saveToFile) || !waitFor([&] { return IsDlgButtonChecked(dialog, 1003) == BST_CHECKED; })) return false;
    // Off the dialog, so that no control lights up under the pointer.
    xdotool("mousemove 5 5");
    return true;
}

// The balloon that names the keys another program holds, above the end of the taskbar.
bool busyKeysBalloon(Scene& scene) {
    // Off the icon, so that its own tooltip does not cover the balloon.
    xdotool("mousemove 200 200");
    HWND balloon = nullptr;
    if (!waitFor([&] { return (balloon = shownBalloon()) != nullptr; }, 8000)) return false;
    RECT balloonRect, bar{};
    GetWindowRect(balloon, &balloonRect);
    if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) GetWindowRect(tray, &bar);
    const RECT iconEnd{trayIconCentre().x - 40, bar.top, bar.right, bar.bottom};
    scene.area = grown(unite(balloonRect, iconEnd), kMargin);
    return true;
}

// A length at 96 DPI on this display: the magnifier grows with the DPI.
int atDpi(int length) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return MulDiv(length, dpi > 0 ? dpi : 96, 96);
}

// A region half dragged out (Ctrl+Print) over the frozen screen, across another program's window.
bool regionDrag(Scene& scene) {
    scene.window = std::make_unique<TestWindow>(200, 150, 300, 200,
                                                [](int x, int y) { return RGB(90 + x / 2, 140 + y / 2, 220 - x / 3); });
    if (!scene.window->waitShown(10, 10) || !openRegionSelector(scene.kelvora)) return false;
    const POINT from{290, 210}, to{590, 400};
    if (!xdotool("mousemove " + xPoint(from.x, from.y) + " mousedown 1 sleep 0.2 mousemove " + xPoint(to.x, to.y)))
        return false;
    // The magnifier beside the end corner included.
    const RECT magnifier{to.x, to.y, to.x + atDpi(160), to.y + atDpi(190)};
    scene.area = grown(unite(RECT{from.x, from.y, to.x, to.y}, magnifier), 40);
    return waitFor([&] {
        POINT cursor{};
        GetCursorPos(&cursor);
        return cursor.x == to.x && cursor.y == to.y;
    });
}

// The magnifier at the corner of a drag that aims at a framed box's lower right pixel: the
// enlarged pixels with their grid, the pointer's pixel outlined, the size and the colour below.
bool regionMagnifier(Scene& scene) {
    scene.window = std::make_unique<TestWindow>(200, 150, 300, 200, [](int x, int y) {
        const bool box = x >= 60 && x < 240 && y >= 50 && y < 150;
        const bool edge = box && (x == 60 || x == 239 || y == 50 || y == 149);
        if (edge) return RGB(0, 90, 180);
        if (box) return ((x + y) / 3) % 2 ? RGB(220, 235, 250) : RGB(200, 220, 245);
        return RGB(250, 250, 246);
    });
    if (!scene.window->waitShown(10, 10) || !openRegionSelector(scene.kelvora)) return false;
    const POINT from{260, 200}, to{439, 299};
    if (!xdotool("mousemove " + xPoint(from.x, from.y) + " mousedown 1 sleep 0.2 mousemove " + xPoint(to.x, to.y)))
        return false;
    scene.area = RECT{to.x - 120, to.y - 80, to.x + atDpi(160), to.y + atDpi(190)};
    return waitFor([&] {
        POINT cursor{};
        GetCursorPos(&cursor);
        return cursor.x == to.x && cursor.y == to.y;
    });
}

// The window selector's floating button, idle where it starts.
bool selectorButtonIdle(Scene& scene) {
    HWND button = nullptr;
    if (!waitFor([&] { return (button = selectorButton(scene.kelvora)) != nullptr && IsWindowVisible(button); }))
        return false;
    scene.area = grown(windowRect(button), 10);  // it starts 10 pixels from the screen's corner
    return true;
}

// A small form, drawn here and put on the clipboard as a CF_DIB, as a capture of it would be.
bool putFormOnClipboard(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap) return false;
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height}, title{0, 0, width, 30};
    HBRUSH page = CreateSolidBrush(RGB(246, 247, 250)), band = CreateSolidBrush(RGB(52, 101, 164));
    FillRect(dc, &all, page);
    FillRect(dc, &title, band);
    SetBkMode(dc, TRANSPARENT);
    HFONT font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 12, 7, "Kundenkonto", 11);
    SetTextColor(dc, RGB(40, 40, 40));
    const char* lines[] = {"Name:", "Erika Mustermann", "Kundennummer:", "4711-0815", "Status:", "Zahlung offen"};
    for (int i = 0; i < 6; i += 2) {
        TextOutA(dc, 20, 50 + i * 22, lines[i], int(strlen(lines[i])));
        TextOutA(dc, 150, 50 + i * 22, lines[i + 1], int(strlen(lines[i + 1])));
    }
    RECT button{300, 200, 420, 232};
    HBRUSH face = CreateSolidBrush(RGB(225, 228, 235));
    FillRect(dc, &button, face);
    FrameRect(dc, &button, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    DrawTextA(dc, "Bezahlen", 8, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    GdiFlush();
    const size_t size = size_t(width) * size_t(height) * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof info.bmiHeader + size);
    auto* data = static_cast<unsigned char*>(GlobalLock(block));
    memcpy(data, &info.bmiHeader, sizeof info.bmiHeader);
    memcpy(data + sizeof info.bmiHeader, bits, size);
    for (size_t i = 3; i < size; i += 4) data[sizeof info.bmiHeader + i] = 0xFF;
    GlobalUnlock(block);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteObject(page);
    DeleteObject(band);
    DeleteObject(face);
    DeleteDC(dc);
    HWND owner = CreateWindowExA(0, "STATIC", "clipboard owner", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const bool set = OpenClipboard(owner) && EmptyClipboard() && SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
    DestroyWindow(owner);
    return set;
}

// A real drag from one client point of the window to another, waited for until its release is in.
bool dragIn(HWND window, POINT from, POINT to) {
    ClientToScreen(window, &from);
    ClientToScreen(window, &to);
    if (!xdotool("mousemove " + xPoint(from.x, from.y) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                 xPoint((from.x + to.x) / 2, (from.y + to.y) / 2) + " sleep 0.1 mousemove " + xPoint(to.x, to.y) +
                 " sleep 0.1 mouseup 1"))
        return false;
    bool pressed = false;
    return waitFor([&] {
        pressed = pressed || (GetAsyncKeyState(VK_LBUTTON) & 0x8000);
        POINT now{};
        GetCursorPos(&now);
        return pressed && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && now.x == to.x && now.y == to.y;
    });
}

// The editor ("Bearbeiten" in the tray menu) over a form from the clipboard, with each tool used
// once: a frame round the button, an arrow at it, two numbered steps, a marker over the status, a
// text, and the customer's name blacked out.
bool editor(Scene& scene) {
    const KelvoraProcess& kelvora = scene.kelvora;
    if (!putFormOnClipboard(440, 250) || !rightClickTrayIcon() ||
        !waitFor([&] { return kelvora.visibleWindow("#32768") != nullptr; }))
        return false;
    for (int i = 0; i < 5; ++i) pressKeys({VK_DOWN});  // to "Bearbeiten" past a separator
    pressKeys({VK_RETURN});
    HWND window = nullptr;
    if (!waitFor([&] { return (window = kelvora.visibleWindow("KelvoraEditorClass")) != nullptr; })) return false;
    const int top = atDpi(34);
    const auto at = [&](int x, int y) { return POINT{x, y + top}; };
    pressKeys({'B'});
    if (!dragIn(window, at(146, 48), at(290, 70))) return false;
    pressKeys({'H'});
    if (!dragIn(window, at(146, 136), at(262, 158))) return false;
    pressKeys({'R'});
    if (!dragIn(window, at(294, 194), at(426, 238))) return false;
    pressKeys({'A'});
    if (!dragIn(window, at(200, 230), at(294, 216))) return false;
    pressKeys({'N'});
    if (!dragIn(window, at(250, 110), at(250, 110)) || !dragIn(window, at(330, 180), at(330, 180))) return false;
    pressKeys({'T'});
    if (!dragIn(window, at(40, 200), at(40, 200))) return false;
    typeText(
        "Erst pr\xFC"
        "fen, dann bezahlen");
    pressKeys({VK_ESCAPE});
    xdotool("mousemove 5 5");
    GetWindowRect(window, &scene.area);
    scene.area = grown(scene.area, kMargin);
    return true;
}

struct Shot {
    const char* file;
    bool (*show)(Scene&);
    bool printTaken = false;  // by this program before Kelvora starts, with Windows' snipping switch on
};

const Shot kShots[] = {
    {"tray-menu.png", trayMenu},
    {"about-box.png", aboutBox},
    {"region-drag.png", regionDrag},
    {"region-magnifier.png", regionMagnifier},
    {"window-selector-button.png", selectorButtonIdle},
    {"window-selector.png", windowSelectorFrame},
    {"settings-dialog.png", settingsDialog},
    {"settings-dialog-saving.png", settingsDialogSaving},
    {"busy-keys-balloon.png", busyKeysBalloon, true},
    {"editor.png", editor},
};

// Print and Ctrl+Print held here, as another program (or the system's snipping) would hold them.
class PrintTaken {
public:
    explicit PrintTaken(bool take) : m_taken(take) {
        if (!m_taken) return;
        RegisterHotKey(nullptr, 1, 0, VK_SNAPSHOT);
        RegisterHotKey(nullptr, 2, MOD_CONTROL, VK_SNAPSHOT);
        setSnippingSwitch(true);
    }
    ~PrintTaken() {
        if (!m_taken) return;
        UnregisterHotKey(nullptr, 1);
        UnregisterHotKey(nullptr, 2);
        setSnippingSwitch(false);
    }
    PrintTaken(const PrintTaken&) = delete;
    PrintTaken& operator=(const PrintTaken&) = delete;

private:
    static void setSnippingSwitch(bool on) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Keyboard", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        const DWORD one = 1;
        if (on)
            RegSetValueExA(key, "PrintScreenKeyForSnippingEnabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                           sizeof one);
        else RegDeleteValueA(key, "PrintScreenKeyForSnippingEnabled");
        RegCloseKey(key);
    }
    bool m_taken;
};

// Captures the area once it shows something (not one plain colour, as before the first paint)
// that stays the same over three captures in a row (windows still painting, tooltips fading).
bool steadyCapture(ScreenCapture& capture, const RECT& area) {
    std::string previous;
    int same = 0;
    return waitFor(
        [&] {
            capture.captureScreen(&area);
            FIBITMAP* image = capture.image();
            if (!image) return false;
            std::string pixels(reinterpret_cast<const char*>(FreeImage_GetBits(image)),
                               FreeImage_GetPitch(image) * FreeImage_GetHeight(image));
            // 32-bit rows have no padding: every pixel equals the one before it.
            const bool plain = std::equal(pixels.begin() + 4, pixels.end(), pixels.begin());
            same = pixels == previous && !plain ? same + 1 : 0;
            previous.swap(pixels);
            if (same < 2) Sleep(150);
            return same >= 2;
        },
        10000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots.exe FOLDER\n");
        return 2;
    }
    FreeImage_Initialise(FALSE);
    killStrayKelvoras();
    int failed = 0;
    for (const Shot& shot : kShots) {
        const std::string path = std::string(argv[1]) + "\\" + shot.file;
        const PrintTaken taken(shot.printTaken);
        KelvoraProcess kelvora(".");
        Scene scene{kelvora, nullptr, RECT{}};
        ScreenCapture capture;
        const bool ok = kelvora.waitReady() && waitFor([&] { return trayIconShown(kelvora.handler(), 1); }) &&
                        shot.show(scene) && steadyCapture(capture, scene.area) &&
                        capture.saveToFile(path, ImageFormat::Png);
        std::printf("%s %s (%ldx%ld)\n", ok ? "wrote" : "FAILED", path.c_str(), scene.area.right - scene.area.left,
                    scene.area.bottom - scene.area.top);
        if (!ok) ++failed;
        // Let go of whatever the picture held: a menu, a box, a mouse button.
        pressKeys({VK_ESCAPE});
        xdotool("mouseup 1");
    }
    killStrayKelvoras();
    FreeImage_DeInitialise();
    return failed ? 1 : 0;
}
