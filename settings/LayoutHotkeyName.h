#pragma once
#include <string>

#include "Hotkey.h"

// The combination's German name, with keys such as Ü or # named by the character of the user's
// keyboard layout.
std::string layoutHotkeyName(const Hotkey& hotkey);
