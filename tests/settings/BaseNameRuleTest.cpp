#include <gtest/gtest.h>

#include <string>

#include "settings/BaseNameRule.h"

namespace {

// The name is refused only where the file name it begins, with the counter after it, is one that
// Windows refuses: "CON" makes "CON001.png", "Bild." makes "Bild.001.png".
TEST(BaseNameRule, RefusesWhatWindowsRefusesInTheNumberedFileName) {
    using K = BaseNameFault;
    struct Case {
        std::string name;
        BaseNameFault::Kind kind;
        char character;
        const char* deviceName;
    };
    const Case cases[] = {
        {"", K::None, 0, ""},
        {"Bild", K::None, 0, ""},
        {"Bild 1.Teil", K::None, 0, ""},
        {"Bildschirm\xE4", K::None, 0, ""},   // a letter of the code page is a letter
        {"Bild:1/2", K::Character, ':', ""},  // the first one
        {"a\\b", K::Character, '\\', ""},
        {"a/b", K::Character, '/', ""},
        {"*", K::Character, '*', ""},
        {"was?", K::Character, '?', ""},
        {"\"x\"", K::Character, '"', ""},
        {"<", K::Character, '<', ""},
        {">", K::Character, '>', ""},
        {"a|b", K::Character, '|', ""},
        {"tab\there", K::Character, '\t', ""},
        {std::string("\x1F"), K::Character, '\x1F', ""},
        {std::string("\x7F"), K::None, 0, ""},  // DEL is allowed
        {"con.", K::DeviceName, 0, "con"},      // "con.001.png"
        {"CON.x", K::DeviceName, 0, "CON"},
        {"Prn.bild", K::DeviceName, 0, "Prn"},
        {"NUL.tar.gz", K::DeviceName, 0, "NUL"},
        {"nul .x", K::DeviceName, 0, "nul"},
        {"aux  .", K::DeviceName, 0, "aux"},
        {"com9.x", K::DeviceName, 0, "com9"},
        {"LPT5.", K::DeviceName, 0, "LPT5"},
        {"CON", K::None, 0, ""},  // "CON001.png"
        {"con", K::None, 0, ""},
        {"aux", K::None, 0, ""},
        {"COM1", K::None, 0, ""},  // "COM1001.png"
        {"lpt9", K::None, 0, ""},
        {"NUL ", K::None, 0, ""},  // "NUL 001.png"
        {"COM0.x", K::None, 0, ""},
        {"COM10.x", K::None, 0, ""},
        {"LPT.x", K::None, 0, ""},
        {"CONSOLE.x", K::None, 0, ""},
        {"Bild.CON", K::None, 0, ""},
        {"xCON.x", K::None, 0, ""},
        {"Bild.", K::None, 0, ""},  // "Bild.001.png"
        {"Bild ", K::None, 0, ""},  // "Bild 001.png"
        {"...", K::None, 0, ""},
        {" ", K::None, 0, ""},
        {".Bild", K::None, 0, ""},
        {" Bild", K::None, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BaseNameFault fault = baseNameFault(c.name);
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_EQ(fault.character, c.character);
        EXPECT_EQ(fault.deviceName, c.deviceName);
    }
}

}  // namespace
