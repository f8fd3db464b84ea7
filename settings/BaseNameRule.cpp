#include "BaseNameRule.h"

#include <cctype>
#include <cstring>

namespace {

bool refusedCharacter(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // The unsigned value keeps characters above 127 from passing as control characters. A NUL is
    // caught by the first test; strchr would find it too, as the terminator of its list.
    return byte < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

// The second text must be in upper case, because only the first is converted.
bool sameLetters(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

bool isDeviceName(const std::string& stem) {
    for (const char* name : {"CON", "PRN", "AUX", "NUL"})
        if (sameLetters(stem, name)) return true;
    // The length test lets "COM10" through, and the digit test "COM0".
    if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
    const std::string letters = stem.substr(0, 3);
    return sameLetters(letters, "COM") || sameLetters(letters, "LPT");
}

}  // namespace

BaseNameFault baseNameFault(const std::string& name) {
    BaseNameFault fault;
    for (char c : name) {
        if (!refusedCharacter(c)) continue;
        fault.kind = BaseNameFault::Character;
        fault.character = c;
        return fault;
    }
    // The counter follows the name, so only a device name before a dot stays one in the file
    // name; Windows takes "NUL .txt" for the device too: blanks before the dot do not count.
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return fault;
    std::string stem = name.substr(0, dot);
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (isDeviceName(stem)) {
        fault.kind = BaseNameFault::DeviceName;
        fault.deviceName = stem;
    }
    return fault;
}
