#pragma once
#include <cstdint>
#include <string>

// One user-defined key combination. All flags false and key code 0 means "no hotkey".
struct Hotkey {
    bool m_alt = false;
    bool m_ctrl = false;
    bool m_shift = false;
    bool m_win = false;
    std::uint32_t m_keyCode = 0;

    // Hotkey-control value: key in the low byte, HOTKEYF_* flags in the high byte. The control has
    // no Windows key: its HOTKEYF_EXT tells an extended key (Right, not Num 6), so it is ignored on
    // the way in and set from the key code on the way out.
    void fromControlValue(std::uint32_t value);
    std::uint32_t toControlValue() const;
    // RegisterHotKey mask: MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8.
    std::uint32_t modifiers() const;
    std::uint32_t keyCode() const { return m_keyCode; }
    bool isEmpty() const { return !m_alt && !m_ctrl && !m_shift && !m_win && m_keyCode == 0; }

    // Text form of the configuration file: four flag digits (Alt, Ctrl, Shift, Win), then the key code.
    std::string toText() const;
    bool fromText(const std::string& text);

    bool operator==(const Hotkey& o) const {
        return m_alt == o.m_alt && m_ctrl == o.m_ctrl && m_shift == o.m_shift && m_win == o.m_win &&
               m_keyCode == o.m_keyCode;
    }
};

// The keys that the hotkey control marks with HOTKEYF_EXT, so that it names them and not the key
// that shares their scan code: the arrows, Insert, Delete, Home, End, Page Up/Down, numpad /, the
// left and right Win keys, Apps, Num Lock, Break (Ctrl+Pause), and the browser, media and volume
// keys. Numpad Enter has the main Enter's key code, and the record keeps no flag that tells them apart.
bool isExtendedKey(std::uint32_t keyCode);

// Whether the combination, registered, would take from every other program a key that typing
// needs: no Ctrl, Alt or Win (Shift does not count) on a letter, digit, numpad digit or operator,
// Space, Enter, Tab, Backspace, Escape, arrow, Home, End, Page Up/Down, Insert, Delete or
// punctuation key. F-keys, Print, Pause, Scroll Lock and the like are fine alone.
bool locksTypingKey(const Hotkey& hotkey);
