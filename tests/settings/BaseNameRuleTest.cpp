/*
 * Runs a table of base names through baseNameFault() and compares all that it reports: the kind of
 * fault, the offending character and the device name. A name with two faults shows which of them
 * is reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/BaseNameRule.h"

namespace {

// The device is looked for before the first dot, in upper or lower case, and blanks ahead of that
// dot do not count: "nul .x" is a device, "Bild.CON" is not. COM0, COM10 and LPT alone pass, as
// one digit from 1 to 9 has to follow. An empty name has no fault.
TEST(BaseNameRule, RefusesWhatWindowsRefusesInFileNames) {
    using K = BaseNameFault;
    struct Case {
        std::string name;
        BaseNameFault::Kind kind;
        // Zero unless the kind is Character, just as deviceName is empty unless the kind is
        // DeviceName; the loop compares both in every row.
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
        {"con.", K::DeviceName, 0, "con"},      // a device before a dot comes before the dot at the end
        {"CON", K::DeviceName, 0, "CON"},
        {"con", K::DeviceName, 0, "con"},
        {"Prn.bild", K::DeviceName, 0, "Prn"},
        {"aux", K::DeviceName, 0, "aux"},
        {"NUL.tar.gz", K::DeviceName, 0, "NUL"},
        {"nul .x", K::DeviceName, 0, "nul"},
        {"COM1", K::DeviceName, 0, "COM1"},
        {"com9.x", K::DeviceName, 0, "com9"},
        {"LPT5", K::DeviceName, 0, "LPT5"},
        {"lpt9", K::DeviceName, 0, "lpt9"},
        {"COM0", K::None, 0, ""},
        {"COM10", K::None, 0, ""},
        {"LPT", K::None, 0, ""},
        {"CONSOLE", K::None, 0, ""},
        {"Bild.CON", K::None, 0, ""},
        {"xCON", K::None, 0, ""},
        {"Bild.", K::TrailingDotOrSpace, 0, ""},
        {"Bild ", K::TrailingDotOrSpace, 0, ""},
        {"...", K::TrailingDotOrSpace, 0, ""},
        {" ", K::TrailingDotOrSpace, 0, ""},
        {".Bild", K::None, 0, ""},
        {" Bild", K::None, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BaseNameFault fault = baseNameFault(c.name);
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_EQ(fault.character, c.character);
        // Reported as spelled in the name: "Prn.bild" gives "Prn".
        EXPECT_EQ(fault.deviceName, c.deviceName);
    }
}

}  // namespace
