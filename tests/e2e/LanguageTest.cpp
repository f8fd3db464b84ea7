// The language of the real program: its tray menu, its settings dialog and its balloons in the
// display language of the locale it runs under (Wine takes it per process), or in the one chosen in
// klv.ini or in the dialog, read back from the running program.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "E2eFixture.h"
#include "WindowSelectorDriver.h"
#include "resources/resource.h"

namespace {

constexpr WORD kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// What each language says where the test looks.
struct Words {
    WORD language;
    const char* caption;      // the settings dialog's
    const char* saveToFile;   // its first check box
    const char* printAction;  // Print's list, at its default (whole screen)
    const char* busy;         // the balloon of a held Ctrl+Print
    const char* selector;     // the window selector's title
};
const Words kGermanWords{kGerman,
                         "Kelvora - Einstellungen",
                         "In Datei:",
                         "Gesamten Bildschirm kopieren",
                         "Diese Tastenk\xFCrzel sind belegt und wirken nicht: Strg+Druck",
                         "Fenster-W\xE4hler"};
const Words kEnglishWords{kEnglish,
                          "Kelvora - Settings",
                          "Save to file:",
                          "Copy whole screen",
                          "These hotkeys are taken by another program and do nothing: Ctrl+Print",
                          "Window selector"};

struct Picture {
    LONG width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

Picture screenPicture(const RECT& r) {
    Picture p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    if (p.width <= 0 || p.height <= 0) return p;
    p.pixels.assign(std::size_t(p.width) * p.height, 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFOHEADER header{sizeof header, p.width, -p.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, p.width, p.height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::memcpy(p.pixels.data(), bits, p.pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (std::uint32_t& pixel : p.pixels) pixel &= 0xFFFFFF;
    return p;
}

// A window's picture once it has stopped changing (drawn whole).
Picture settledPicture(HWND window) {
    Picture last, now;
    waitFor([&] {
        RECT r{};
        GetWindowRect(window, &r);
        last = now;
        now = screenPicture(r);
        return !now.pixels.empty() && now == last;
    });
    return now;
}

// The program's tray menu in that language as this test shows it itself from kelvora.exe's menu
// resource, where the program shows it, with the states the program gives it: the same pixels
// are the same words.
struct OwnMenu {
    Picture picture;
};

LRESULT CALLBACK menuOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
        auto* own = reinterpret_cast<OwnMenu*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (own && own->picture.pixels.empty()) {
            own->picture = settledPicture(reinterpret_cast<HWND>(lParam));
            EndMenu();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

Picture ownMenuPicture(WORD language, POINT at, bool selectorShown) {
    OwnMenu own;
    HMODULE exe = LoadLibraryExA(kelvoraExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = exe ? FindResourceExA(exe, RT_MENU, MAKEINTRESOURCEA(IDR_CONTEXT_MENU), language) : nullptr;
    const void* bytes = found ? LockResource(LoadResource(exe, found)) : nullptr;
    HMENU menu = bytes ? LoadMenuIndirectA(bytes) : nullptr;
    WNDCLASSA type{};
    type.lpfnWndProc = menuOwner;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "LanguageTestMenuOwner";
    RegisterClassA(&type);
    HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, type.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 type.hInstance, nullptr);
    if (menu && owner) {
        SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&own));
        HMENU popup = GetSubMenu(menu, 0);
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        info.fState = selectorShown ? MFS_CHECKED : 0;
        SetMenuItemInfoA(popup, IDM_TOGGLE_WINDOW_SELECTOR, FALSE, &info);
        info.fState = MFS_DEFAULT;
        SetMenuItemInfoA(popup, IDM_SETTINGS, FALSE, &info);
        // As the program's menu shows them here: no picture on the clipboard to edit, no saving.
        info.fState = MFS_GRAYED;
        SetMenuItemInfoA(popup, IDM_EDIT, FALSE, &info);
        SetMenuItemInfoA(popup, IDM_OPEN_FOLDER, FALSE, &info);
        SetForegroundWindow(owner);
        TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, owner, nullptr);
    }
    if (owner) DestroyWindow(owner);
    if (menu) DestroyMenu(menu);
    if (exe) FreeLibrary(exe);
    return own.picture;
}

// Held by this test, so that the program's notice names it in its balloon.
class HeldCtrlPrint {
public:
    HeldCtrlPrint() { m_held = RegisterHotKey(nullptr, 0x3A01, MOD_CONTROL, VK_SNAPSHOT) != FALSE; }
    ~HeldCtrlPrint() {
        if (m_held) UnregisterHotKey(nullptr, 0x3A01);
    }
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

class Languages : public E2e {
protected:
    // The program under that locale, as a user of it starts it.
    void start(const char* locale) {
        m_kelvora.reset();
        m_kelvora = std::make_unique<KelvoraProcess>(KelvoraProcess::ThroughWineLoader{}, kelvoraExePath(),
                                                     std::string("LC_ALL=") + locale);
        ASSERT_TRUE(m_kelvora->started());
        ASSERT_TRUE(m_kelvora->waitReady());
        ASSERT_TRUE(waitFor([&] { return trayIconShown(m_kelvora->handler(), 1); }));
    }

    // The open menu's picture against this test's own of each language: equal to the one, not the other.
    // Saving is off in these settings, and the clipboard is emptied first: "Bearbeiten" and
    // "Aufnahmeordner öffnen" are greyed in both.
    void expectMenuIn(const Words& words) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        const POINT icon = trayIconCentre();
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3"));
        HWND menu = nullptr;
        ASSERT_TRUE(waitFor([&] { return (menu = m_kelvora->visibleWindow("#32768")) != nullptr; }));
        const Picture shown = settledPicture(menu);
        pressKeys({VK_ESCAPE});
        ASSERT_TRUE(waitFor([&] { return m_kelvora->visibleWindow("#32768") == nullptr; }));
        POINT cursor{};
        GetCursorPos(&cursor);
        const Picture same = ownMenuPicture(words.language, cursor, true);
        const Picture other = ownMenuPicture(words.language == kGerman ? kEnglish : kGerman, cursor, true);
        ASSERT_FALSE(shown.pixels.empty());
        ASSERT_FALSE(same.pixels.empty());
        EXPECT_TRUE(shown == same) << shown.width << "x" << shown.height << " against " << same.width << "x"
                                   << same.height;
        EXPECT_FALSE(shown == other);
    }

    // The settings dialog opened by a double click on the icon, found by its caption.
    HWND openDialog(const Words& words) {
        EXPECT_TRUE(clickAt(trayIconCentre(), 2));
        HWND dialog = nullptr;
        EXPECT_TRUE(waitFor([&] { return (dialog = m_kelvora->visibleWindow("#32770", words.caption)) != nullptr; }))
            << words.caption;
        return dialog;
    }

    void expectDialogIn(const Words& words) {
        HWND dialog = openDialog(words);
        ASSERT_TRUE(dialog);
        char text[256] = {};
        GetDlgItemTextA(dialog, IDC_SAVE_TO_FILE, text, sizeof text);
        EXPECT_STREQ(text, words.saveToFile);
        GetDlgItemTextA(dialog, IDC_PRINT_ACTION, text, sizeof text);
        EXPECT_STREQ(text, words.printAction);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    }

    std::string selectorTitle() const {
        char title[64] = {};
        GetWindowTextA(selectorButton(*m_kelvora), title, sizeof title);
        return title;
    }

    void TearDown() override {
        m_kelvora.reset();
        E2e::TearDown();
    }
    std::unique_ptr<KelvoraProcess> m_kelvora;
};

// German for a German display language, English for any other, unless klv.ini says which.
TEST_F(Languages, TheDisplayLanguageOrTheStoredChoiceDecides) {
    const struct {
        const char* locale;
        const char* config;
        const Words& words;
    } cases[] = {
        {"de_DE.UTF-8", "", kGermanWords},
        {"C.UTF-8", "", kEnglishWords},
        {"de_DE.UTF-8", "Language=en\r\n", kEnglishWords},
        {"C.UTF-8", "Language=de\r\n", kGermanWords},
    };
    const HeldCtrlPrint held;
    ASSERT_TRUE(held.held());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.config);
        removeFolder(userConfigFolder());
        if (*c.config) writeUserConfig(c.config);
        ASSERT_NO_FATAL_FAILURE(start(c.locale));
        EXPECT_TRUE(waitFor([&] { return shownBalloonText() == c.words.busy; }, 8000)) << shownBalloonText();
        ASSERT_NO_FATAL_FAILURE(expectMenuIn(c.words));
        ASSERT_NO_FATAL_FAILURE(expectDialogIn(c.words));
        EXPECT_EQ(selectorTitle(), c.words.selector);
        EXPECT_EQ(m_kelvora->close(), 0);
        m_kelvora.reset();
        EXPECT_TRUE(waitFor([] { return shownBalloonText().empty(); }));
    }
}

// The language chosen in the dialog takes effect at OK: the menu, the balloons and the next dialog
// speak it without a restart, and klv.ini keeps it.
TEST_F(Languages, TheChoiceInTheDialogTakesEffectAtOk) {
    const HeldCtrlPrint held;
    ASSERT_TRUE(held.held());
    ASSERT_NO_FATAL_FAILURE(start("de_DE.UTF-8"));
    EXPECT_TRUE(waitFor([&] { return shownBalloonText() == kGermanWords.busy; }, 8000)) << shownBalloonText();
    HWND dialog = openDialog(kGermanWords);
    ASSERT_TRUE(dialog);
    // "English", the last entry of the list, chosen with real keys.
    const HWND list = GetDlgItem(dialog, IDC_LANGUAGE);
    ASSERT_TRUE(clickOn(list));
    ASSERT_TRUE(waitFor([&] { return SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    pressKeys({VK_END});
    pressKeys({VK_RETURN});
    char text[64] = {};
    ASSERT_TRUE(waitFor([&] {
        GetDlgItemTextA(dialog, IDC_LANGUAGE, text, sizeof text);
        return std::string(text) == "English";
    })) << text
        << " selected " << SendMessageA(list, CB_GETCURSEL, 0, 0) << " dropped "
        << SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0);
    ASSERT_TRUE(clickOn(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    // The handler is through with what follows OK (saving) once it answers a message again.
    ASSERT_NE(SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr), 0);
    EXPECT_EQ(configValue("Language"), "en");
    // The hotkeys registered anew after OK: Ctrl+Print is still held, and the balloon says so in English.
    EXPECT_TRUE(waitFor([&] { return shownBalloonText() == kEnglishWords.busy; }, 8000)) << shownBalloonText();
    ASSERT_NO_FATAL_FAILURE(expectMenuIn(kEnglishWords));
    ASSERT_NO_FATAL_FAILURE(expectDialogIn(kEnglishWords));
    EXPECT_EQ(selectorTitle(), kEnglishWords.selector);
}

}  // namespace
