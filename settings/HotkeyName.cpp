#include "HotkeyName.h"

#include <cstdint>

namespace {

struct KeyName {
    std::uint32_t code;
    const char* name;
};

// German key names of the keys that every layout has.
const KeyName kNames[] = {
    {0x08, "Rücktaste"}, {0x09, "Tab"},       {0x0D, "Eingabe"},    {0x13, "Pause"},     {0x14, "Feststell"},
    {0x1B, "Esc"},       {0x20, "Leertaste"}, {0x21, "Bild auf"},   {0x22, "Bild ab"},   {0x23, "Ende"},
    {0x24, "Pos1"},      {0x25, "Nach-links"}, {0x26, "Nach-oben"}, {0x27, "Nach-rechts"}, {0x28, "Nach-unten"},
    {0x2C, "Druck"},     {0x2D, "Einfg"},     {0x2E, "Entf"},       {0x5D, "Anwendung"}, {0x6A, "Num *"},
    {0x6B, "Num +"},     {0x6C, "Num Trenn"}, {0x6D, "Num -"},      {0x6E, "Num ,"},     {0x6F, "Num /"},
    {0x90, "Num"},       {0x91, "Rollen"},
};

std::string keyName(std::uint32_t code, char layoutCharacter) {
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, char(code));
    if (code >= 0x60 && code <= 0x69) return "Num " + std::to_string(code - 0x60);
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    for (const KeyName& k : kNames)
        if (k.code == code) return k.name;
    if (layoutCharacter) return std::string(1, layoutCharacter);
    return "Taste " + std::to_string(code);
}

}  // namespace

std::string hotkeyName(const Hotkey& hotkey, char layoutCharacter) {
    std::string name;
    if (hotkey.m_win) name += "Win+";
    if (hotkey.m_ctrl) name += "Strg+";
    if (hotkey.m_shift) name += "Umschalt+";
    if (hotkey.m_alt) name += "Alt+";
    if (hotkey.m_keyCode == 0) return name.empty() ? name : name.substr(0, name.size() - 1);
    return name + keyName(hotkey.m_keyCode, layoutCharacter);
}
