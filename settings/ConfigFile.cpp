#include "ConfigFile.h"

#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "Settings.h"

namespace {

// Being marked noreturn, it can end a branch of a function that must return a value, as in
// stringToBool.
[[noreturn]] void invalidConversion() { throw std::runtime_error("Invalid conversion!"); }

// The classic-locale white space of formatted input, independent of the current locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class Kind { Bool, Int, Text, Key, Region, Language };

using OptionalRect = std::optional<ScreenRect>;

struct Entry {
    const char* key;
    Kind kind;
    // Written only when it differs from a new record's value.
    bool onlyWhenChanged = false;
    bool Settings::*flag = nullptr;
    std::int32_t Settings::*number = nullptr;
    std::string Settings::*text = nullptr;
    Hotkey Settings::*hotkey = nullptr;
    OptionalRect Settings::*region = nullptr;
    LanguageChoice Settings::*language = nullptr;
};

constexpr Entry flag(const char* key, bool Settings::*m) {
    Entry e{key, Kind::Bool};
    e.flag = m;
    return e;
}
constexpr Entry number(const char* key, std::int32_t Settings::*m) {
    Entry e{key, Kind::Int};
    e.number = m;
    return e;
}
constexpr Entry text(const char* key, std::string Settings::*m) {
    Entry e{key, Kind::Text};
    e.text = m;
    return e;
}
constexpr Entry changedFlag(const char* key, bool Settings::*m) {
    Entry e = flag(key, m);
    e.onlyWhenChanged = true;
    return e;
}
constexpr Entry hotkey(const char* key, Hotkey Settings::*m) {
    Entry e{key, Kind::Key};
    e.hotkey = m;
    return e;
}
constexpr Entry region(const char* key, OptionalRect Settings::*m) {
    Entry e{key, Kind::Region};
    e.region = m;
    return e;
}

constexpr Entry language(const char* key, LanguageChoice Settings::*m) {
    Entry e{key, Kind::Language};
    e.onlyWhenChanged = true;
    e.language = m;
    return e;
}

// In the order the file is written.
const Entry kEntries[] = {
    flag("SaveToFile", &Settings::m_saveToFile),
    flag("UseWndTitle", &Settings::m_useWndTitle),
    flag("CopyToClipboard", &Settings::m_copyToClipboard),
    flag("UsePrintWindow", &Settings::m_usePrintWindow),
    flag("WindowSelectorVisible", &Settings::m_windowSelectorVisible),
    number("WindowSelectorXPos", &Settings::m_windowSelectorXPos),
    number("WindowSelectorYPos", &Settings::m_windowSelectorYPos),
    text("SavePath", &Settings::m_savePath),
    text("BaseName", &Settings::m_baseName),
    number("PrintAction", &Settings::m_printAction),
    number("AltPrintAction", &Settings::m_altPrintAction),
    number("CtrlPrintAction", &Settings::m_ctrlPrintAction),
    number("FileType", &Settings::m_fileType),
    hotkey("CaptureScreenHotkey", &Settings::m_captureScreenHotkey),
    hotkey("CaptureWindowHotkey", &Settings::m_captureWindowHotkey),
    // The key keeps its older name: the files already stored use it.
    hotkey("SelectAreaHotkey", &Settings::m_selectRegionHotkey),
    // Only written once there is a rectangle: the file of a user who never chose one stays as it was.
    region("LastRegion", &Settings::m_lastRegion),
    // Likewise only once switched off.
    changedFlag("RegionMagnifier", &Settings::m_regionMagnifier),
    // Both off by default, and written only when on.
    changedFlag("CaptureCursor", &Settings::m_captureCursor),
    changedFlag("NotifySaved", &Settings::m_notifySaved),
    // Only once chosen: an older Kelvora ignores the key, and the file of a user who never chose stays as it was.
    language("Language", &Settings::m_language),
};

// One number of a rectangle: blanks around it allowed, nothing else.
std::optional<std::int32_t> wholeNumber(const std::string& field) {
    // Trailing blanks are cut off here, so that the digit test below can insist on digits up to
    // the end.
    size_t end = field.size();
    while (end > 0 && isBlank(field[end - 1])) --end;
    size_t i = 0;
    while (i < end && isBlank(field[i])) ++i;
    if (i < end && (field[i] == '+' || field[i] == '-')) ++i;
    // stringToInt alone would read "12a" as 12; this test makes it no number.
    for (size_t digit = i; digit < end; ++digit)
        if (field[digit] < '0' || field[digit] > '9') return std::nullopt;
    // Nothing but blanks, or a sign alone.
    if (i == end) return std::nullopt;
    try {
        return stringToInt(field.substr(0, end));
    } catch (const std::runtime_error&) {
        return std::nullopt;  // out of range
    }
}

void apply(const Entry& e, const std::string& value, Settings& s) {
    switch (e.kind) {
        case Kind::Bool: s.*e.flag = stringToBool(value); break;
        case Kind::Int: s.*e.number = stringToInt(value); break;
        case Kind::Text: s.*e.text = value; break;
        case Kind::Key: (s.*e.hotkey).fromText(value); break;
        case Kind::Region: s.*e.region = regionFromText(value); break;
        case Kind::Language: s.*e.language = languageChoiceFromText(value); break;
    }
}

std::string encoded(const Entry& e, const Settings& s) {
    switch (e.kind) {
        case Kind::Bool: return s.*e.flag ? "1" : "0";
        case Kind::Int: return std::to_string(s.*e.number);
        case Kind::Text: return s.*e.text;
        case Kind::Key: return (s.*e.hotkey).toText();
        case Kind::Region: return regionToText(*(s.*e.region));
        case Kind::Language: return languageChoiceToText(s.*e.language);
    }
    return {};
}

// A region is decided by whether it has a value, before encoded could touch it. For the other
// entries the comparison with a fresh record takes the default from Settings itself, so it is not
// repeated here.
bool present(const Entry& e, const Settings& s) {
    if (e.kind == Kind::Region) return (s.*e.region).has_value();
    return !e.onlyWhenChanged || encoded(e, s) != encoded(e, Settings());
}

}  // namespace

std::int32_t stringToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') invalidConversion();
    // Accumulate the magnitude; the limit for a negative number is one larger.
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Testing after each digit keeps the magnitude far below the 64-bit limit, however long
        // the text is. 2147483648 passes with a minus sign and throws without one.
        if (magnitude > limit) invalidConversion();
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool stringToBool(const std::string& text) {
    switch (stringToInt(text)) {
        case 0: return false;
        case 1: return true;
        default: invalidConversion();
    }
}

void readConfig(std::istream& in, Settings& settings) {
    std::string line;
    while (std::getline(in, line)) {
        // Lines end in CR LF or LF alike; a CR anywhere else belongs to the line.
        if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
        // The first equals sign splits the line; later ones belong to the value, so
        // "SavePath=C:\a=b" stores C:\a=b.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        for (const Entry& e : kEntries) {
            // The key must match exactly, including case and blanks. When a key occurs twice, the
            // later line is applied over the earlier one.
            if (key != e.key) continue;
            try {
                apply(e, line.substr(equals + 1), settings);
            } catch (const std::runtime_error&) {
                // A malformed value costs only its own line.
            }
            break;
        }
    }
}

void writeConfig(std::ostream& out, const Settings& settings) {
    // The CR LF is written out in full, so the stream should be binary: on Windows a text-mode
    // stream would turn it into CR CR LF.
    for (const Entry& e : kEntries)
        if (present(e, settings)) out << e.key << '=' << encoded(e, settings) << "\r\n";
}

std::optional<ScreenRect> regionFromText(const std::string& text) {
    std::int32_t corners[4];
    size_t begin = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', begin);
        // A comma must be missing at the fourth number and only there: "1,2,3" has none at i = 2,
        // "1,2,3,4,5" still has one at i = 3.
        if ((comma == std::string::npos) != (i == 3)) return std::nullopt;  // too few or too many numbers
        // For the last number comma is npos; the count is then huge, and substr stops at the end
        // of the text.
        const std::optional<std::int32_t> n = wholeNumber(text.substr(begin, comma - begin));
        if (!n) return std::nullopt;
        corners[i] = *n;
        begin = comma + 1;
    }
    const ScreenRect rect{corners[0], corners[1], corners[2], corners[3]};
    // Width and height must be pixels that can be had: positive, and within 32 bits.
    const std::int64_t width = std::int64_t{rect.right} - rect.left, height = std::int64_t{rect.bottom} - rect.top;
    // Corners that fit 32 bits can still lie too far apart: from -2000000000 to 2000000000 the
    // width is 4000000000, hence the 64-bit differences and this limit.
    const std::int64_t most = std::numeric_limits<std::int32_t>::max();
    if (rect.isEmpty() || width > most || height > most) return std::nullopt;
    return rect;
}

std::string regionToText(const ScreenRect& rect) {
    return std::to_string(rect.left) + ',' + std::to_string(rect.top) + ',' + std::to_string(rect.right) + ',' +
           std::to_string(rect.bottom);
}
