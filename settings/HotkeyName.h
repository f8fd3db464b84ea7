#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "Hotkey.h"

// The words of a combination's name, from the program's string table.
struct KeyNameTexts {
    std::string win, ctrl, shift, alt;          // each with its "+"
    std::string numpad;                         // before a number-pad digit
    std::string unnamed;                        // before the code of a key that has no name
    std::map<std::uint32_t, std::string> keys;  // the keys that every layout has, by code
};

// The combination as Windows writes it in the texts' language, e.g. "Strg+Umschalt+S". A key whose name depends
// on the keyboard layout (punctuation, umlauts) is written as the character the layout gives it,
// when there is one.
std::string hotkeyName(const Hotkey& hotkey, const KeyNameTexts& texts, char layoutCharacter = 0);
