#include <gtest/gtest.h>

#include "settings/HotkeyName.h"

namespace {

// As the program's string table gives them (Windows-1252 there).
const KeyNameTexts kTexts{"Win+",
                          "Strg+",
                          "Umschalt+",
                          "Alt+",
                          "Num ",
                          "Taste ",
                          {{0x08,
                            "R\xFC"
                            "cktaste"},
                           {0x21, "Bild auf"},
                           {0x2C, "Druck"},
                           {0x2E, "Entf"}}};

TEST(HotkeyName, WritesModifiersInWindowsOrderAndGermanKeyNames) {
    struct Case {
        const char* text;  // the configuration file's form: Alt, Ctrl, Shift, Win, key code
        char layoutCharacter;
        const char* name;
    };
    const Case cases[] = {
        {"011083", 0, "Strg+Umschalt+S"},
        {"000044", 0, "Druck"},
        {"100044", 0, "Alt+Druck"},
        {"111133", 0, "Win+Strg+Umschalt+Alt+Bild auf"},
        {"0000123", 0, "F12"},
        {"0100135", 0, "Strg+F24"},
        {"001099", 0, "Umschalt+Num 3"},
        {"100055", 0, "Alt+7"},
        {"010046", 0, "Strg+Entf"},
        {"00008", 0,
         "R\xFC"
         "cktaste"},
        // Layout keys: the character the layout gives, else the code.
        {"0100186", '\xDC', "Strg+\xDC"},
        {"0100186", 0, "Strg+Taste 186"},
        {"0000256", 0, "Taste 256"},
        // Modifiers without a key.
        {"01100", 0, "Strg+Umschalt"},
        {"00000", 0, ""},
    };
    for (const Case& c : cases) {
        Hotkey hotkey;
        ASSERT_TRUE(hotkey.fromText(c.text));
        EXPECT_EQ(hotkeyName(hotkey, kTexts, c.layoutCharacter), c.name) << c.text;
    }
}

}  // namespace
