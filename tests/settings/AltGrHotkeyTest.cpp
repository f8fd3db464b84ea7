// The real settings dialog in this test's own process, typed into with real keys, with the
// keyboard layout's answer played by a German one: Wine 8 keeps the US layout whatever the X
// keymap says, cannot load another (LoadKeyboardLayoutA("00000407") gives back the US one), and
// its ToUnicodeEx types nothing while Ctrl is down, AltGr included.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "resources/resource.h"
#include "settings/AltGrCharacter.h"
#include "settings/LayoutHotkeyName.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "tests/e2e/E2eFixture.h"

namespace {

const char* const kCaption = "Kelvora - Einstellungen";

// What the stand-in was asked, for checking how the program asks.
std::atomic<int> asked{0}, askedWithoutKeepingState{0}, askedWithoutCtrlAlt{0};

// The German layout's AltGr characters (Ctrl+Alt, without Shift); every other key types none then.
int WINAPI germanLayout(UINT key, UINT, const BYTE* state, LPWSTR text, int size, UINT flags, HKL) {
    ++asked;
    if ((flags & 4) == 0) ++askedWithoutKeepingState;
    const bool ctrlAlt = (state[VK_CONTROL] & 0x80) && (state[VK_MENU] & 0x80);
    if (!ctrlAlt) ++askedWithoutCtrlAlt;
    const struct {
        UINT key;
        wchar_t character;
    } altGr[] = {{'Q', L'@'}, {'E', L'\u20AC'}, {'M', L'\u00B5'},  {'2', L'\u00B2'},    {'7', L'{'},       {'8', L'['},
                 {'9', L']'}, {'0', L'}'},      {VK_OEM_4, L'\\'}, {VK_OEM_PLUS, L'~'}, {VK_OEM_102, L'|'}};
    if (!ctrlAlt || (state[VK_SHIFT] & 0x80) || size < 1) return 0;
    for (const auto& entry : altGr)
        if (entry.key == key) {
            text[0] = entry.character;
            return 1;
        }
    return 0;
}

class AltGrHotkey : public E2e {
protected:
    void SetUp() override {
        E2e::SetUp();
        setKeyTranslation(germanLayout);
    }
    void TearDown() override {
        if (m_dialog && IsWindow(m_dialog)) PostMessageA(m_dialog, WM_COMMAND, IDCANCEL, 0);
        if (m_thread.joinable()) m_thread.join();
        setKeyTranslation(nullptr);
        E2e::TearDown();
    }

    // The dialog on a thread of its own, as the program's message thread runs it, once in front.
    void open() {
        m_ok = false;
        m_settings = Settings{};
        m_thread = std::thread([this] { m_ok = showSettingsDialog(m_settings); });
        WindowQuery dialog;
        dialog.processId = GetCurrentProcessId();
        dialog.title = kCaption;
        ASSERT_TRUE(waitFor([&] { return (m_dialog = findWindow(dialog)) != nullptr; }));
        SetForegroundWindow(m_dialog);
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == m_dialog; }));
    }
    void closed() {
        ASSERT_TRUE(waitFor([&] { return !IsWindow(m_dialog); }));
        m_thread.join();
    }
    HWND item(int id) const { return GetDlgItem(m_dialog, id); }
    WORD hotkey(int id) const { return static_cast<WORD>(SendMessageA(item(id), HKM_GETHOTKEY, 0, 0)); }

    // A warning of the dialog's own after OK, closed with Enter; its text, or "" when none came.
    std::string warningAfterOk() {
        EXPECT_TRUE(clickOn(item(IDOK)));
        WindowQuery owned;
        owned.processId = GetCurrentProcessId();
        owned.title = kCaption;
        owned.owner = m_dialog;
        HWND box = nullptr;
        if (!waitFor([&] { return (box = findWindow(owned)) != nullptr || !IsWindow(m_dialog); }) || !box) return "";
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == box; }));
        pressKeys({VK_RETURN});
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
        return text;
    }

    std::thread m_thread;
    std::atomic<bool> m_ok{false};
    Settings m_settings;
    HWND m_dialog = nullptr;
};

TEST_F(AltGrHotkey, CtrlAltOnAKeyThatTypesACharacterWithAltGrIsRefused) {
    struct Case {
        std::initializer_list<WORD> keys;
        WORD value;             // as the hotkey control holds it
        const char* character;  // in the warning, Windows-1252; null: allowed
    };
    const Case cases[] = {
        {{VK_CONTROL, VK_MENU, 'Q'}, 0x0651, "@"},
        {{VK_CONTROL, VK_MENU, 'E'}, 0x0645, "\x80"},  // the euro sign
        {{VK_CONTROL, VK_MENU, 'M'}, 0x064D, "\xB5"},
        {{VK_CONTROL, VK_MENU, '2'}, 0x0632, "\xB2"},
        {{VK_CONTROL, VK_MENU, '7'}, 0x0637, "{"},
        {{VK_CONTROL, VK_MENU, '8'}, 0x0638, "["},
        {{VK_CONTROL, VK_MENU, '9'}, 0x0639, "]"},
        {{VK_CONTROL, VK_MENU, '0'}, 0x0630, "}"},
        {{VK_CONTROL, VK_MENU, VK_OEM_4}, 0x06DB, "\\"},  // the key of ß
        {{VK_CONTROL, VK_MENU, VK_OEM_PLUS}, 0x06BB, "~"},
        {{VK_CONTROL, VK_MENU, VK_OEM_102}, 0x06E2, "|"},  // the key of <
        {{VK_CONTROL, VK_MENU, VK_F5}, 0x0674, nullptr},
        {{VK_CONTROL, VK_MENU, 'P'}, 0x0650, nullptr},
        {{VK_CONTROL, VK_MENU, VK_SHIFT, 'Q'}, 0x0751, nullptr},  // with Shift it is no AltGr character
        {{VK_MENU, 'Q'}, 0x0451, nullptr},
        {{VK_CONTROL, 'Q'}, 0x0251, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(clickOn(item(IDC_SCREEN_HOTKEY)));
        ASSERT_TRUE(waitFor([&] { return focusOf(m_dialog) == item(IDC_SCREEN_HOTKEY); }));
        pressKeys(c.keys);
        ASSERT_TRUE(waitFor([&] { return hotkey(IDC_SCREEN_HOTKEY) == c.value; }))
            << std::hex << hotkey(IDC_SCREEN_HOTKEY);
        Hotkey typed;
        typed.fromControlValue(c.value);
        const std::string warning = warningAfterOk();
        if (!c.character) {
            EXPECT_EQ(warning, "");
            ASSERT_NO_FATAL_FAILURE(closed());
            EXPECT_TRUE(m_ok);
            EXPECT_EQ(m_settings.m_captureScreenHotkey, typed);
            continue;
        }
        // The name as the dialog names keys on this machine's layout.
        EXPECT_EQ(warning, "Dieses Tastenk\xFCrzel w\xFCrde in allen anderen Programmen das Zeichen \x84" +
                               std::string(c.character) + "\x93 sperren, das " + layoutHotkeyName(typed) +
                               " auf dieser Tastatur schreibt (Strg+Alt wirkt hier wie Alt Gr).\nBitte eine "
                               "andere Taste w\xE4hlen oder Umschalt hinzunehmen.");
        // The dialog stays, with the field focused, and nothing is stored.
        EXPECT_TRUE(waitFor([&] { return focusOf(m_dialog) == item(IDC_SCREEN_HOTKEY); }));
        EXPECT_TRUE(IsWindowVisible(m_dialog));
        EXPECT_EQ(hotkey(IDC_SCREEN_HOTKEY), c.value);
        ASSERT_TRUE(clickOn(item(IDCANCEL)));
        ASSERT_NO_FATAL_FAILURE(closed());
        EXPECT_FALSE(m_ok);
        EXPECT_EQ(m_settings.m_captureScreenHotkey, Settings{}.m_captureScreenHotkey);
    }
    // Asked only about Ctrl+Alt, always so that the layout keeps its state.
    EXPECT_GE(asked, 13);
    EXPECT_EQ(askedWithoutKeepingState, 0);
    EXPECT_EQ(askedWithoutCtrlAlt, 0);
}

}  // namespace
