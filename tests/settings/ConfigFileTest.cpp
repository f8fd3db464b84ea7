#include "settings/ConfigFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "settings/Settings.h"

namespace {

using namespace std::string_literals;

// What a default record is written as, and the base to which later tests append the two optional
// lines. A hotkey is four flags followed by the key code, so 00000 is no modifier and code 0.
const std::string kDefaultFile =
    "SaveToFile=0\r\n"
    "UseWndTitle=0\r\n"
    "CopyToClipboard=1\r\n"
    "UsePrintWindow=0\r\n"
    "WindowSelectorVisible=1\r\n"
    "WindowSelectorXPos=10\r\n"
    "WindowSelectorYPos=10\r\n"
    "SavePath=\r\n"
    "BaseName=\r\n"
    "PrintAction=2\r\n"
    "AltPrintAction=1\r\n"
    "CtrlPrintAction=3\r\n"
    "FileType=1\r\n"
    "CaptureScreenHotkey=00000\r\n"
    "CaptureWindowHotkey=00000\r\n"
    "SelectAreaHotkey=00000\r\n";

// The arguments stand in the order of the file's digits: key(false, true, true, false, 83) is
// 011083.
Hotkey key(bool alt, bool ctrl, bool shift, bool win, std::uint32_t code) {
    Hotkey h;
    h.m_alt = alt;
    h.m_ctrl = ctrl;
    h.m_shift = shift;
    h.m_win = win;
    h.m_keyCode = code;
    return h;
}

// A string stream translates no line ends, so each CR LF in the result was put there by
// writeConfig().
std::string written(const Settings& s) {
    std::ostringstream out;
    writeConfig(out, s);
    return out.str();
}

// Takes the starting record by value and returns the changed copy, so the caller's record stays as
// it was. What the bytes do not mention shows through from s.
Settings read(const std::string& bytes, Settings s = Settings()) {
    std::istringstream in(bytes);
    readConfig(in, s);
    return s;
}

// Every stored member; m_portable is never part of the file.
void expectSameRecord(const Settings& actual, const Settings& expected) {
    EXPECT_EQ(actual.m_saveToFile, expected.m_saveToFile);
    EXPECT_EQ(actual.m_useWndTitle, expected.m_useWndTitle);
    EXPECT_EQ(actual.m_copyToClipboard, expected.m_copyToClipboard);
    EXPECT_EQ(actual.m_usePrintWindow, expected.m_usePrintWindow);
    EXPECT_EQ(actual.m_windowSelectorVisible, expected.m_windowSelectorVisible);
    EXPECT_EQ(actual.m_windowSelectorXPos, expected.m_windowSelectorXPos);
    EXPECT_EQ(actual.m_windowSelectorYPos, expected.m_windowSelectorYPos);
    EXPECT_EQ(actual.m_savePath, expected.m_savePath);
    EXPECT_EQ(actual.m_baseName, expected.m_baseName);
    EXPECT_EQ(actual.m_printAction, expected.m_printAction);
    EXPECT_EQ(actual.m_altPrintAction, expected.m_altPrintAction);
    EXPECT_EQ(actual.m_ctrlPrintAction, expected.m_ctrlPrintAction);
    EXPECT_EQ(actual.m_fileType, expected.m_fileType);
    EXPECT_EQ(actual.m_captureScreenHotkey, expected.m_captureScreenHotkey);
    EXPECT_EQ(actual.m_captureWindowHotkey, expected.m_captureWindowHotkey);
    EXPECT_EQ(actual.m_selectRegionHotkey, expected.m_selectRegionHotkey);
    EXPECT_EQ(actual.m_lastRegion, expected.m_lastRegion);
    EXPECT_EQ(actual.m_regionMagnifier, expected.m_regionMagnifier);
    EXPECT_EQ(actual.m_captureCursor, expected.m_captureCursor);
    EXPECT_EQ(actual.m_notifySaved, expected.m_notifySaved);
}

// A record in which every stored member differs from its default.
Settings everythingChanged() {
    Settings s;
    s.m_saveToFile = true;
    s.m_useWndTitle = true;
    s.m_copyToClipboard = false;
    s.m_usePrintWindow = true;
    s.m_windowSelectorVisible = false;
    s.m_windowSelectorXPos = -1920;
    s.m_windowSelectorYPos = 1079;
    s.m_savePath = "C:\\Bilder=alt\\Schnappsch\xFCsse\\";
    s.m_baseName = "  shot ";
    s.m_printAction = 0;
    s.m_altPrintAction = -1;
    s.m_ctrlPrintAction = 7;
    s.m_fileType = FileType::Jpeg;
    s.m_captureScreenHotkey = key(false, true, true, false, 83);
    s.m_captureWindowHotkey = key(true, false, false, true, 0);
    s.m_selectRegionHotkey = key(false, false, false, false, 44);
    s.m_lastRegion = ScreenRect{-800, -20, 1024, 768};
    s.m_regionMagnifier = false;
    s.m_captureCursor = true;
    s.m_notifySaved = true;
    return s;
}

// Passes only for a std::runtime_error with this very text. std::out_of_range and
// std::invalid_argument, which the standard conversions throw, are logic errors: they are not
// caught here and fail the test. ADD_FAILURE() only records, so it does not end up in the catch
// either.
template <typename Convert>
void expectInvalidConversion(Convert convert) {
    try {
        convert();
        ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid conversion!");
    }
}

// Blanks and one sign may lead, then decimal digits are read up to the first other character: 12px
// gives 12, and 0x10 gives 0 because it stops at the x. At least one digit is needed. A number
// beyond 32 bits fails instead of being cut to the limit, while leading zeros do not count towards
// its length.
TEST(ConfigConversion, Values) {
    struct Case {
        std::string text;
        bool converts;
        // Not looked at where the text does not convert.
        std::int32_t number;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"1", true, 1},
        {"-3", true, -3},
        {"+7", true, 7},
        {" \t12", true, 12},
        {"12px", true, 12},
        {"0x10", true, 0},
        {"1 ", true, 1},
        {"01", true, 1},
        {"0000000000000000000042", true, 42},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"x", false, 0},
        {"-", false, 0},
        {"- 1", false, 0},
        {"px12", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        if (c.converts) EXPECT_EQ(stringToInt(c.text), c.number);
        else expectInvalidConversion([&] { stringToInt(c.text); });
    }
}

// The same reading as for numbers, with only 0 and 1 accepted as the result: 0abc is 0 and 01 is
// 1, but 10 is ten and fails, as does the word true.
TEST(ConfigConversion, BooleansAreZeroOrOne) {
    struct Case {
        std::string text;
        int expected;
    };  // -1: fails
    const Case cases[] = {
        {"0", 0},  {"1", 1},   {"01", 1},  {"1 ", 1}, {" 1", 1}, {"0abc", 0},  {"1\r", 1},
        {"2", -1}, {"-1", -1}, {"10", -1}, {"x", -1}, {"", -1},  {"true", -1}, {"99999999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        if (c.expected >= 0) EXPECT_EQ(stringToBool(c.text), c.expected == 1);
        else expectInvalidConversion([&] { stringToBool(c.text); });
    }
}

TEST(ConfigWriter, DefaultRecordByteForByte) { EXPECT_EQ(written(Settings()), kDefaultFile); }

TEST(ConfigWriter, ChangedRecordByteForByte) {
    Settings s = everythingChanged();
    s.m_portable = true;
    EXPECT_EQ(written(s),
              "SaveToFile=1\r\n"
              "UseWndTitle=1\r\n"
              "CopyToClipboard=0\r\n"
              "UsePrintWindow=1\r\n"
              "WindowSelectorVisible=0\r\n"
              "WindowSelectorXPos=-1920\r\n"
              "WindowSelectorYPos=1079\r\n"
              "SavePath=C:\\Bilder=alt\\Schnappsch\xFCsse\\\r\n"
              "BaseName=  shot \r\n"
              "PrintAction=0\r\n"
              "AltPrintAction=-1\r\n"
              "CtrlPrintAction=7\r\n"
              "FileType=2\r\n"
              "CaptureScreenHotkey=011083\r\n"
              "CaptureWindowHotkey=10010\r\n"
              "SelectAreaHotkey=000044\r\n"
              "LastRegion=-800,-20,1024,768\r\n"
              "RegionMagnifier=0\r\n"
              "CaptureCursor=1\r\n"
              "NotifySaved=1\r\n");
}

TEST(ConfigFile, RecordsRoundTrip) {
    Settings extremes;
    extremes.m_windowSelectorXPos = INT_MIN;
    extremes.m_windowSelectorYPos = INT_MAX;
    extremes.m_fileType = -2147483647;
    extremes.m_savePath = "a\rb\r";  // a CR is not a line break
    extremes.m_baseName = std::string(5000, 'n') + "\0tail"s;
    extremes.m_captureScreenHotkey = key(true, true, true, true, 4294967295u);
    extremes.m_selectRegionHotkey = key(true, false, true, false, 0);
    extremes.m_lastRegion = ScreenRect{INT_MIN, INT_MIN, -1, -1};  // as wide and high as 32 bits hold
    const Settings records[] = {Settings(), everythingChanged(), extremes};
    for (const Settings& original : records) {
        const std::string text = written(original);
        SCOPED_TRACE(text.substr(0, 300));
        // Read over a record that differs everywhere, so that nothing passes by staying put.
        Settings base = original.m_saveToFile ? Settings() : everythingChanged();
        // Without a last region the file has no line for it, and a key not in the file leaves its member.
        if (!original.m_lastRegion) base.m_lastRegion.reset();
        if (original.m_regionMagnifier) base.m_regionMagnifier = true;
        if (!original.m_captureCursor) base.m_captureCursor = false;
        if (!original.m_notifySaved) base.m_notifySaved = false;
        const Settings back = read(text, base);
        expectSameRecord(back, original);
        EXPECT_EQ(written(back), text);
    }
}

// The file is a std::string because some cases contain NUL bytes.
struct ReadCase {
    const char* name;
    std::string file;
    std::function<void(Settings&)> expect;  // applied to a default record
};

// Every case starts from a fresh default record, so no case depends on the one before it and their
// order is free.
void checkReads(const ReadCase* begin, const ReadCase* end) {
    for (const ReadCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        Settings expected;
        c->expect(expected);
        expectSameRecord(read(c->file), expected);
    }
}

// For files that must leave the record at its defaults.
auto nothing = [](Settings&) {};

// A line ends at LF, and its key is everything before the first equals sign, compared exactly,
// blanks and case included. An empty text is a value like any other: the second SavePath line
// clears the path set by the first, which brings the record back to its default.
TEST(ConfigReader, LayoutOfLines) {
    const ReadCase cases[] = {
        {"empty file", "", nothing},
        {"blank lines only", "\r\n\r\n\n\r\n", nothing},
        {"last line without a line break", "UseWndTitle=1\r\nSaveToFile=1",
         [](Settings& s) { s.m_saveToFile = s.m_useWndTitle = true; }},
        {"LF alone ends a line too", "SaveToFile=1\nFileType=3\n",
         [](Settings& s) {
             s.m_saveToFile = true;
             s.m_fileType = 3;
         }},
        {"blank before the equals sign makes another key", "SaveToFile =1\r\nFileType\t=3\r\n", nothing},
        {"blanks after the equals sign are skipped by the conversions", "SaveToFile= 1\r\nFileType= \t3\r\n",
         [](Settings& s) {
             s.m_saveToFile = true;
             s.m_fileType = 3;
         }},
        {"split at the first equals sign", "SavePath=C:\\Bilder=alt\\\r\nBaseName==x=\r\n",
         [](Settings& s) {
             // Only the first equals sign separates, so BaseName==x= is the key BaseName with the
             // value =x=.
             s.m_savePath = "C:\\Bilder=alt\\";
             s.m_baseName = "=x=";
         }},
        {"empty SavePath", "SavePath=C:\\x\\\r\nSavePath=\r\n", nothing},
        {"blanks around a text stay", "SavePath=  C:\\x\\ \r\nBaseName=  \r\n",
         [](Settings& s) {
             s.m_savePath = "  C:\\x\\ ";
             s.m_baseName = "  ";
         }},
        {"one CR before the LF is dropped, others stay", "SavePath=a\r\r\nBaseName=b\rc\r\n",
         [](Settings& s) {
             // Cut at the LF, the line still ends in two CRs and loses one of them, which leaves
             // "a" and a CR.
             s.m_savePath = "a\r";
             s.m_baseName = "b\rc";
         }},
        {"a CR at the very end stays", "BaseName=shot\r", [](Settings& s) { s.m_baseName = "shot\r"; }},
        {"line without an equals sign", "SaveToFile\r\nSaveToFile1\r\n", nothing},
        {"duplicated key: the last wins", "FileType=2\r\nBaseName=a\r\nFileType=3\r\nBaseName=b",
         [](Settings& s) {
             s.m_fileType = 3;
             s.m_baseName = "b";
         }},
        {"unknown and case-different keys", "Foo=1\r\nsavetofile=1\r\nSAVETOFILE=1\r\nPortable=1\r\n=1\r\n", nothing},
        {"a key never stored", "m_portable=1\r\nPortable=1\r\n", nothing},
    };
    checkReads(std::begin(cases), std::end(cases));
}

TEST(ConfigReader, Hotkeys) {
    const ReadCase cases[] = {
        {"Ctrl+Shift+S", "CaptureScreenHotkey=011083\r\n",
         [](Settings& s) { s.m_captureScreenHotkey = key(false, true, true, false, 83); }},
        {"bare key", "SelectAreaHotkey=000044", [](Settings& s) { s.m_selectRegionHotkey = key(0, 0, 0, 0, 44); }},
        {"four characters leave it as it was", "CaptureScreenHotkey=011083\r\nCaptureScreenHotkey=0110\r\n",
         [](Settings& s) { s.m_captureScreenHotkey = key(false, true, true, false, 83); }},
        {"no key code keeps the previous one", "CaptureWindowHotkey=111165\r\nCaptureWindowHotkey=0100x\r\n",
         [](Settings& s) { s.m_captureWindowHotkey = key(false, true, false, false, 65); }},
        {"all three", "SelectAreaHotkey=0010116\r\nCaptureWindowHotkey=110080\r\nCaptureScreenHotkey=00000\r\n",
         [](Settings& s) {
             s.m_selectRegionHotkey = key(false, false, true, false, 116);
             s.m_captureWindowHotkey = key(true, true, false, false, 80);
         }},
    };
    checkReads(std::begin(cases), std::end(cases));
}

// A value that does not convert costs its own line only: the lines around it still apply.
TEST(ConfigReader, MalformedValuesSkipTheirLine) {
    // The expected change is again applied to a default record, so nothing stands for a member
    // left at its default, not set to 0: a PrintAction that does not convert would stay 2.
    struct Case {
        std::string key, value;
        std::function<void(Settings&)> expect;
    };
    const Case cases[] = {
        {"SaveToFile", "2", nothing},
        {"SaveToFile", "x", nothing},
        {"SaveToFile", "", nothing},
        {"SaveToFile", "-1", nothing},
        {"SaveToFile", "01", [](Settings& s) { s.m_saveToFile = true; }},
        {"SaveToFile", "1 ", [](Settings& s) { s.m_saveToFile = true; }},
        {"WindowSelectorVisible", "2", nothing},
        {"FileType", "12px", [](Settings& s) { s.m_fileType = 12; }},
        {"FileType", "0x10", [](Settings& s) { s.m_fileType = 0; }},
        {"PrintAction", "-3", [](Settings& s) { s.m_printAction = -3; }},
        {"WindowSelectorXPos", "2147483648", nothing},
        {"WindowSelectorYPos", "-2147483649", nothing},
        {"WindowSelectorYPos", "-2147483648", [](Settings& s) { s.m_windowSelectorYPos = INT_MIN; }},
        {"AltPrintAction", "", nothing},
        {"CtrlPrintAction", "px", nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.value);
        // Both neighbours set something other than the default. The first shows that lines before
        // the bad one are kept, the second that reading goes on after it.
        const Settings s = read("CopyToClipboard=0\r\n" + c.key + "=" + c.value + "\r\nBaseName=after\r\n");
        Settings expected;
        expected.m_copyToClipboard = false;
        expected.m_baseName = "after";
        c.expect(expected);
        expectSameRecord(s, expected);
    }
}

// The last region comes after the sixteen keys, only when there is one; a file without it, as
// every older file is, reads as no last region.
TEST(ConfigLastRegion, WrittenLastAndOnlyWhenThere) {
    Settings s;
    EXPECT_EQ(written(s), kDefaultFile);
    s.m_lastRegion = ScreenRect{100, 100, 300, 250};
    EXPECT_EQ(written(s), kDefaultFile + "LastRegion=100,100,300,250\r\n");
    // Read from anywhere in the file, written back at the end.
    const Settings back = read("LastRegion=100,100,300,250\r\n" + kDefaultFile, everythingChanged());
    // everythingChanged() has a region of its own, so equality shows that the line replaced it.
    EXPECT_EQ(back.m_lastRegion, s.m_lastRegion);
    EXPECT_FALSE(read(kDefaultFile).m_lastRegion.has_value());
}

// The magnifier's choice comes last, and only once it is off: a file of a user who never pressed
// Z stays byte for byte as it was.
TEST(ConfigRegionMagnifier, WrittenLastAndOnlyWhenOff) {
    Settings s;
    // The rest of this test relies on this default: it is why the default file has no such line,
    // and why a line that is skipped reads as on.
    EXPECT_TRUE(s.m_regionMagnifier);
    s.m_regionMagnifier = false;
    EXPECT_EQ(written(s), kDefaultFile + "RegionMagnifier=0\r\n");
    s.m_lastRegion = ScreenRect{100, 100, 300, 250};
    // With both optional lines present the region comes first.
    EXPECT_EQ(written(s), kDefaultFile + "LastRegion=100,100,300,250\r\nRegionMagnifier=0\r\n");
    const struct {
        std::string line;
        bool on;
    } reads[] = {
        {"RegionMagnifier=0\r\n", false},
        {"RegionMagnifier=1\r\n", true},
        {"RegionMagnifier= 0\r\n", false},
        {"RegionMagnifier=2\r\n", true},  // no boolean: the line costs nothing
        {"RegionMagnifier=\r\n", true},
        {"regionmagnifier=0\r\n", true},  // not the key
        {"", true},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.line);
        // The line stands between the complete default file and one more key, so a value that
        // fails must neither disturb the record nor stop the reading.
        const Settings back = read(kDefaultFile + r.line + "BaseName=after\r\n");
        EXPECT_EQ(back.m_regionMagnifier, r.on);
        EXPECT_EQ(back.m_baseName, "after");
    }
}

// The pointer and the notice after saving are off in a new record and written, after the other
// keys, only when on: the file of a user who never switched them on stays byte for byte as it was.
TEST(ConfigOffByDefault, CaptureCursorAndNotifySavedAreWrittenOnlyWhenOn) {
    const struct {
        const char* key;
        bool Settings::*member;
    } flags[] = {{"CaptureCursor", &Settings::m_captureCursor}, {"NotifySaved", &Settings::m_notifySaved}};
    for (const auto& f : flags) {
        SCOPED_TRACE(f.key);
        Settings s;
        EXPECT_FALSE(s.*f.member);
        EXPECT_EQ(written(s), kDefaultFile);
        s.*f.member = true;
        EXPECT_EQ(written(s), kDefaultFile + f.key + "=1\r\n");
        const struct {
            std::string line;
            bool on;
        } reads[] = {
            {std::string(f.key) + "=1\r\n", true},
            {std::string(f.key) + "=0\r\n", false},
            {std::string(f.key) + "=yes\r\n", false},  // no boolean: the line costs nothing
            {"", false},
        };
        for (const auto& r : reads) {
            SCOPED_TRACE(r.line);
            const Settings back = read(kDefaultFile + r.line + "BaseName=after\r\n");
            EXPECT_EQ(back.*f.member, r.on);
            EXPECT_EQ(back.m_baseName, "after");
        }
    }
}

// The language comes last, and only once chosen: an older Kelvora reads the file as before, and a
// file of a user who kept the automatic choice stays byte for byte as it was.
TEST(ConfigLanguage, WrittenLastAndOnlyWhenChosen) {
    Settings s;
    EXPECT_EQ(s.m_language, LanguageChoice::Automatic);
    EXPECT_EQ(written(s), kDefaultFile);
    s.m_language = LanguageChoice::English;
    EXPECT_EQ(written(s), kDefaultFile + "Language=en\r\n");
    s.m_language = LanguageChoice::German;
    s.m_regionMagnifier = false;
    EXPECT_EQ(written(s), kDefaultFile + "RegionMagnifier=0\r\nLanguage=de\r\n");
    const struct {
        std::string line;
        LanguageChoice choice;
    } reads[] = {
        {"Language=de\r\n", LanguageChoice::German},
        {"Language=en\r\n", LanguageChoice::English},
        {"Language=\r\n", LanguageChoice::Automatic},
        {"Language=fr\r\n", LanguageChoice::Automatic},  // a language it does not speak
        {"language=en\r\n", LanguageChoice::Automatic},  // not the key
        {"", LanguageChoice::Automatic},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.line);
        const Settings back = read(kDefaultFile + r.line + "BaseName=after\r\n");
        EXPECT_EQ(back.m_language, r.choice);
        EXPECT_EQ(back.m_baseName, "after");
    }
}

// Here a bad value clears the member, where other keys keep what they had. The value must be four
// whole numbers between commas, with blanks allowed only around each number. That is stricter than
// stringToInt(): 250px and 0x10 are refused instead of being read up to the first odd character.
TEST(ConfigLastRegion, MalformedValuesGiveNoRegionAndCostNothingElse) {
    struct Case {
        std::string value;
        std::optional<ScreenRect> expected;
    };
    // Right and bottom must be greater than left and top, and the difference must fit 32 bits too:
    // from -2147483648 to -1 is 2147483647 and just fits, while up to 2147483647 it would be
    // 4294967295.
    const Case cases[] = {
        {"100,100,300,250", ScreenRect{100, 100, 300, 250}},
        {"-800,0,-600,200", ScreenRect{-800, 0, -600, 200}},
        {" 100, +100 ,300 ,250 ", ScreenRect{100, 100, 300, 250}},
        {"-2147483648,0,-1,1", ScreenRect{INT_MIN, 0, -1, 1}},
        {"", std::nullopt},
        {"100,100,300", std::nullopt},
        {"100,100,300,", std::nullopt},
        {"100,,300,250", std::nullopt},
        {"100,100,300,250,7", std::nullopt},
        {",,,", std::nullopt},
        {"links,oben,rechts,unten", std::nullopt},
        {"100,100,300,250px", std::nullopt},
        {"0x10,0,20,20", std::nullopt},
        {"100;100;300;250", std::nullopt},
        {"100 100 300 250", std::nullopt},
        {"1 00,100,300,250", std::nullopt},
        {"+,100,300,250", std::nullopt},
        {"100,100,300,2147483648", std::nullopt},
        {"100,-2147483649,300,250", std::nullopt},
        {"100,100,99999999999999999999,250", std::nullopt},
        {"-2147483648,0,2147483647,10", std::nullopt},  // wider than 32 bits hold
        {"300,100,100,250", std::nullopt},              // right of its left edge
        {"100,250,300,100", std::nullopt},
        {"100,100,100,250", std::nullopt},  // no width
        {"100,100,300,100", std::nullopt},  // no height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LastRegion=" + c.value);
        // Over a record that has a last region: a malformed value leaves none.
        Settings base;
        base.m_lastRegion = ScreenRect{1, 2, 3, 4};
        const Settings s = read("CopyToClipboard=0\r\nLastRegion=" + c.value + "\r\nBaseName=after\r\n", base);
        Settings expected;
        expected.m_copyToClipboard = false;
        expected.m_baseName = "after";
        expected.m_lastRegion = c.expected;
        expectSameRecord(s, expected);
        // The conversion called directly must agree with the reader, which tells a fault in
        // parsing from one in storing the result.
        EXPECT_EQ(regionFromText(c.value), c.expected);
    }
}

// Size and content must not matter: texts are kept whole, numbers are judged by value. A hundred
// thousand zeros before a 3 are still 3, while as many nines overflow and leave PrintAction at its
// default.
TEST(ConfigReader, OddContent) {
    std::string binary;
    // 37 is odd, so b * 37 modulo 256 runs through all byte values once per round, LF, NUL and the
    // equals sign among them; round shifts the start. The result is 768 bytes in a fixed order,
    // the same on every run.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) binary += static_cast<char>((b * 37 + round) & 0xFF);
    const std::string longPath(200000, 'p');
    const ReadCase cases[] = {
        {"very long text value", "SavePath=" + longPath + "\r\nFileType=3\r\n",
         [&](Settings& s) {
             s.m_savePath = longPath;
             s.m_fileType = 3;
         }},
        {"very long line without a key", std::string(1 << 20, '=') + "\r\nFileType=2",
         [](Settings& s) { s.m_fileType = 2; }},
        {"very long number", "FileType=" + std::string(100000, '0') + "3\r\nPrintAction=" + std::string(100000, '9'),
         [](Settings& s) { s.m_fileType = 3; }},
        {"NUL in a key", "Save\0ToFile=1\r\nSaveToFile\0=1\r\n"s, nothing},
        {"NUL in values", "SavePath=a\0b\r\nFileType=2\0junk\r\nUseWndTitle=1\0\r\n"s,
         [](Settings& s) {
             // A NUL is an ordinary character in a text, so the path keeps all three bytes. A
             // number ends at it like at any other non-digit: 2, NUL, junk gives 2. In a key it
             // makes another key.
             s.m_savePath = "a\0b"s;
             s.m_fileType = 2;
             s.m_useWndTitle = true;
         }},
        {"binary bytes", binary, nothing},
        {"image header", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0=SaveToFile=1\r\n"s, nothing},
        {"binary with a good line after it", binary + "\nBaseName=ok\n", [](Settings& s) { s.m_baseName = "ok"; }},
    };
    checkReads(std::begin(cases), std::end(cases));
}

}  // namespace
