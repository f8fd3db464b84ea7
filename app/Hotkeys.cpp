#include "Hotkeys.h"

#include "HotkeySlot.h"

void unregisterHotkeys(HWND window) {
    for (const HotkeySlot& slot : hotkeySlots) UnregisterHotKey(window, slot.id);
}

namespace {

// A key held down fires once, not once per auto-repeat. Systems before Windows 7 refuse the flag;
// a refusal for another reason (the key is taken) just costs a second refusal.
bool registerOnce(HWND window, int id, UINT modifiers, UINT key, RegisterHotKeyFunction registerHotKey) {
    // Where only the second call succeeds, auto-repeats do arrive as messages;
    // MessageHandler::repeatOfHeldHotkey drops them.
    return registerHotKey(window, id, modifiers | MOD_NOREPEAT, key) != FALSE ||
           registerHotKey(window, id, modifiers, key) != FALSE;
}

}  // namespace

bool registerHotkey(HWND window, int id, const Settings& settings, RegisterHotKeyFunction registerHotKey) {
    const HotkeySlot* slot = hotkeySlot(id);
    if (!slot) return false;
    const auto combination = slot->combinationIn(settings);
    return !combination || registerOnce(window, id, combination->modifiers, combination->key, registerHotKey);
}

std::vector<int> registerHotkeys(HWND window, const Settings& settings, RegisterHotKeyFunction registerHotKey) {
    unregisterHotkeys(window);
    std::vector<int> failed;
    for (const HotkeySlot& slot : hotkeySlots)
        if (!registerHotkey(window, slot.id, settings, registerHotKey)) failed.push_back(slot.id);
    return failed;
}

namespace {
constexpr WORD kUnassignedKey = 0xE8;

// The high bit tells that the key is down now; the other bits are masked out because they don't
// answer that.
bool down(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
}  // namespace

void maskModifierRelease(UINT modifiers) {
    // Both tests are needed: the hotkey must include the modifier, and the user must still hold
    // it. Messages from dispatchAction carry no modifiers, so nothing is injected a second time
    // for them.
    const bool altDown = (modifiers & MOD_ALT) && down(VK_MENU);
    const bool winDown = (modifiers & MOD_WIN) && (down(VK_LWIN) || down(VK_RWIN));
    if (!altDown && !winDown) return;
    INPUT keys[2]{};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = kUnassignedKey;
    }
    // The first entry keeps flags 0, a press; this one releases the key again, so it does not stay
    // down.
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}
