#include "ConfigFile.h"

#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "Settings.h"

namespace {

[[noreturn]] void invalidConversion() { throw std::runtime_error("Invalid conversion!"); }

// The classic-locale white space of formatted input, independent of the current locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class Kind { Bool, Int, Text, Key };

struct Entry {
    const char* key;
    Kind kind;
    bool Settings::*flag;
    std::int32_t Settings::*number;
    std::string Settings::*text;
    Hotkey Settings::*hotkey;
};

constexpr Entry flag(const char* key, bool Settings::*m) { return {key, Kind::Bool, m, nullptr, nullptr, nullptr}; }
constexpr Entry number(const char* key, std::int32_t Settings::*m) { return {key, Kind::Int, nullptr, m, nullptr, nullptr}; }
constexpr Entry text(const char* key, std::string Settings::*m) { return {key, Kind::Text, nullptr, nullptr, m, nullptr}; }
constexpr Entry hotkey(const char* key, Hotkey Settings::*m) { return {key, Kind::Key, nullptr, nullptr, nullptr, m}; }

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
    hotkey("SelectAreaHotkey", &Settings::m_selectAreaHotkey),
};

void apply(const Entry& e, const std::string& value, Settings& s) {
    switch (e.kind) {
        case Kind::Bool: s.*e.flag = stringToBool(value); break;
        case Kind::Int: s.*e.number = stringToInt(value); break;
        case Kind::Text: s.*e.text = value; break;
        case Kind::Key: (s.*e.hotkey).fromText(value); break;
    }
}

std::string encoded(const Entry& e, const Settings& s) {
    switch (e.kind) {
        case Kind::Bool: return s.*e.flag ? "1" : "0";
        case Kind::Int: return std::to_string(s.*e.number);
        case Kind::Text: return s.*e.text;
        case Kind::Key: return (s.*e.hotkey).toText();
    }
    return {};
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
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        for (const Entry& e : kEntries) {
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
    for (const Entry& e : kEntries) out << e.key << '=' << encoded(e, settings) << "\r\n";
}
