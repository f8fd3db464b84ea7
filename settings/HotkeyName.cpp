/*
 * Joins the words of the held modifiers, in the order Win, Ctrl, Shift, Alt, with the name of the
 * key, taking all words from the caller.
 */
#include "HotkeyName.h"

namespace {

std::string keyName(std::uint32_t code, const KeyNameTexts& texts, char layoutCharacter) {
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, char(code));
    if (code >= 0x60 && code <= 0x69) return texts.numpad + std::to_string(code - 0x60);
    // For example, 0x7B - 0x6F = 12 gives F12.
    if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
    const auto named = texts.keys.find(code);
    // The table comes before the layout's character, so a key listed there keeps its word under
    // every layout.
    if (named != texts.keys.end()) return named->second;
    if (layoutCharacter) return std::string(1, layoutCharacter);
    return texts.unnamed + std::to_string(code);
}

}  // namespace

// Without modifiers and key the result is empty.
std::string hotkeyName(const Hotkey& hotkey, const KeyNameTexts& texts, char layoutCharacter) {
    std::string name;
    if (hotkey.m_win) name += texts.win;
    if (hotkey.m_ctrl) name += texts.ctrl;
    if (hotkey.m_shift) name += texts.shift;
    if (hotkey.m_alt) name += texts.alt;
    // Modifiers alone end without their last "+".
    if (hotkey.m_keyCode == 0) return name.empty() ? name : name.substr(0, name.size() - 1);
    return name + keyName(hotkey.m_keyCode, texts, layoutCharacter);
}
