#pragma once
#include <string>

#include "Hotkey.h"

// The combination as German Windows writes it, e.g. "Strg+Umschalt+S". A key whose name depends
// on the keyboard layout (punctuation, umlauts) is written as the character the layout gives it,
// when there is one.
std::string hotkeyName(const Hotkey& hotkey, char layoutCharacter = 0);
