#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "../settings/Settings.h"

// One of the six hotkeys of the handler window: its id, the setting it reads, what it does and
// its name in a notice. The three user hotkeys register the user's combination and do a fixed
// action; the three Print keys register Print with a fixed modifier and do the action chosen for
// them.
struct HotkeySlot {
    struct Combination {
        UINT modifiers;  // MOD_*
        UINT key;
    };

    int id;
    Hotkey Settings::*hotkey;        // a user hotkey's combination; null for a Print key
    std::int32_t Settings::*action;  // a Print key's chosen action; null for a user hotkey
    std::int32_t fixedAction;        // a user hotkey's action
    UINT printModifiers;             // a Print key's modifier
    UINT printName;                  // a Print key's name in the string table

    // What the slot registers; none where it takes no key.
    std::optional<Combination> combinationIn(const Settings& settings) const;
    // What its WM_HOTKEY does (a CaptureAction value).
    std::int32_t actionIn(const Settings& settings) const;
    // "Strg+Umschalt+S", "Alt+Druck".
    std::string nameIn(const Settings& settings) const;
};

// The six, in id order.
extern const HotkeySlot hotkeySlots[6];

// The slot of that id; null for another.
const HotkeySlot* hotkeySlot(int id);
