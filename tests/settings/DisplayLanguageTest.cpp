// The program's language in this test's own process, with the program's resources, the display
// language answered by a stand-in: Wine takes it from the locale and cannot split it from the
// regional format (this process runs with German formats), nor give a Swiss or a French Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "handles/Win32Handles.h"
#include "resources/Texts.h"
#include "settings/Hotkey.h"
#include "settings/LayoutHotkeyName.h"
#include "tests/support/SystemCallOverride.h"

namespace {

LANGID answered = 0;
LANGID WINAPI displayLanguageStandIn() { return answered; }

// What the program would show now: the settings' caption, Ctrl+Print's name and the menu's first item.
struct Shown {
    std::string caption, ctrlPrint, firstItem;
};

Shown shownNow() {
    Shown shown{loadText(IDS_SETTINGS_CAPTION), {}, {}};
    Hotkey ctrlPrint;
    ctrlPrint.m_ctrl = true;
    ctrlPrint.m_keyCode = VK_SNAPSHOT;
    shown.ctrlPrint = layoutHotkeyName(ctrlPrint);
    MenuHandle menu(loadMenuOf(IDR_CONTEXT_MENU));
    char item[64] = {};
    if (HMENU popup = menu ? GetSubMenu(menu.get(), 0) : nullptr)
        GetMenuStringA(popup, 0, item, sizeof item, MF_BYPOSITION);
    shown.firstItem = item;
    return shown;
}

const Shown kGermanShown{"Kelvora - Einstellungen", "Strg+Druck", "Einstellungen..."};
const Shown kEnglishShown{"Kelvora - Settings", "Ctrl+Print", "Settings..."};

class DisplayLanguage : public ::testing::Test {
protected:
    // Back to what this process's own display language says, for the tests after.
    void TearDown() override { useLanguageOf(LanguageChoice::Automatic); }
};

TEST_F(DisplayLanguage, TheTextsTheMenuAndTheKeyNamesFollowItOrTheChoice) {
    const SystemCallOverride<decltype(SystemCalls::getUserDefaultUILanguage)> standIn(
        &SystemCalls::getUserDefaultUILanguage, displayLanguageStandIn);
    const struct {
        LANGID display;
        LanguageChoice choice;
        const Shown& shown;
    } cases[] = {
        {0x0407, LanguageChoice::Automatic, kGermanShown},   // German (Germany)
        {0x0807, LanguageChoice::Automatic, kGermanShown},   // German (Switzerland)
        {0x0C07, LanguageChoice::Automatic, kGermanShown},   // German (Austria)
        {0x1007, LanguageChoice::Automatic, kGermanShown},   // German (Luxembourg)
        {0x1407, LanguageChoice::Automatic, kGermanShown},   // German (Liechtenstein)
        {0x0409, LanguageChoice::Automatic, kEnglishShown},  // English with this process's German formats
        {0x0809, LanguageChoice::Automatic, kEnglishShown},  // English (United Kingdom)
        {0x040C, LanguageChoice::Automatic, kEnglishShown},  // French: a language the program does not speak
        {0x0407, LanguageChoice::English, kEnglishShown},   {0x040C, LanguageChoice::German, kGermanShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.display << " choice " << int(c.choice));
        answered = c.display;
        useLanguageOf(c.choice);
        const Shown shown = shownNow();
        EXPECT_EQ(shown.caption, c.shown.caption);
        EXPECT_EQ(shown.ctrlPrint, c.shown.ctrlPrint);
        EXPECT_EQ(shown.firstItem, c.shown.firstItem);
    }
}

// Where the system cannot tell (no such call), the program speaks English, as to most of the world.
TEST_F(DisplayLanguage, WithoutTheCallItIsEnglish) {
    const SystemCallOverride<decltype(SystemCalls::getUserDefaultUILanguage)> none(
        &SystemCalls::getUserDefaultUILanguage, nullptr);
    useLanguageOf(LanguageChoice::Automatic);
    EXPECT_EQ(shownNow().caption, kEnglishShown.caption);
}

}  // namespace
