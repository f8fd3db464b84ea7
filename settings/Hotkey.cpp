#include "Hotkey.h"

#include <sstream>

namespace {
constexpr std::uint32_t kHotkeyfShift = 1, kHotkeyfControl = 2, kHotkeyfAlt = 4, kHotkeyfExt = 8;
constexpr std::uint32_t kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8;
}  // namespace

void Hotkey::fromControlValue(std::uint32_t value) {
    m_keyCode = value & 0xFF;
    const std::uint32_t flags = (value >> 8) & 0xFF;
    m_alt = (flags & kHotkeyfAlt) != 0;
    m_ctrl = (flags & kHotkeyfControl) != 0;
    m_shift = (flags & kHotkeyfShift) != 0;
    m_win = false;
}

std::uint32_t Hotkey::toControlValue() const {
    std::uint32_t flags = 0;
    if (m_alt) flags |= kHotkeyfAlt;
    if (m_ctrl) flags |= kHotkeyfControl;
    if (m_shift) flags |= kHotkeyfShift;
    if (isExtendedKey(m_keyCode)) flags |= kHotkeyfExt;
    return flags * 256 + (m_keyCode & 0xFF);
}

std::uint32_t Hotkey::modifiers() const {
    std::uint32_t mask = 0;
    if (m_alt) mask |= kModAlt;
    if (m_ctrl) mask |= kModControl;
    if (m_shift) mask |= kModShift;
    if (m_win) mask |= kModWin;
    return mask;
}

std::string Hotkey::toText() const {
    std::string text;
    text += m_alt ? '1' : '0';
    text += m_ctrl ? '1' : '0';
    text += m_shift ? '1' : '0';
    text += m_win ? '1' : '0';
    text += std::to_string(m_keyCode);
    return text;
}

bool Hotkey::fromText(const std::string& text) {
    if (text.size() < 5) return false;
    m_alt = text[0] == '1';
    m_ctrl = text[1] == '1';
    m_shift = text[2] == '1';
    m_win = text[3] == '1';
    // Read the way formatted stream input reads an unsigned number; keep the old code if none is there.
    std::istringstream in(text.substr(4));
    std::uint32_t code = 0;
    if (in >> code) m_keyCode = code;
    return true;
}

bool isExtendedKey(std::uint32_t keyCode) {
    const bool navigation = keyCode >= 0x21 && keyCode <= 0x28;       // Page Up to Down arrow
    const bool browserAndMedia = keyCode >= 0xA6 && keyCode <= 0xB7;  // VK_BROWSER_BACK to VK_LAUNCH_APP2
    // Ctrl+Pause arrives as Break (VK_CANCEL), extended; Pause itself is not, Num Lock is.
    const bool single = keyCode == 0x03 || keyCode == 0x2D || keyCode == 0x2E || keyCode == 0x5B || keyCode == 0x5C ||
                        keyCode == 0x5D || keyCode == 0x6F || keyCode == 0x90;
    return navigation || browserAndMedia || single;  // Insert, Delete, Win, Apps, numpad /, Num Lock
}

bool locksTypingKey(const Hotkey& hotkey) {
    if (hotkey.m_ctrl || hotkey.m_alt || hotkey.m_win) return false;
    const std::uint32_t k = hotkey.m_keyCode;
    const bool editing = k == 0x08 || k == 0x09 || k == 0x0D || k == 0x1B || k == 0x20;  // Backspace to Space
    const bool navigation = (k >= 0x21 && k <= 0x28) || k == 0x2D || k == 0x2E;          // Page Up to Delete
    const bool digitOrLetter = (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z');
    const bool numpad = k >= 0x60 && k <= 0x6F;                                                  // Num 0 to Num /
    const bool punctuation = (k >= 0xBA && k <= 0xC0) || (k >= 0xDB && k <= 0xDF) || k == 0xE2;  // VK_OEM_*
    return editing || navigation || digitOrLetter || numpad || punctuation;
}
