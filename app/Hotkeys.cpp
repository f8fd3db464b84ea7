#include "Hotkeys.h"

#include "../settings/Settings.h"
#include "Messages.h"

void unregisterHotkeys(HWND window) {
    for (int id = HOTKEY_CAPTURE_SCREEN; id <= HOTKEY_CTRL_PRINT; ++id) UnregisterHotKey(window, id);
}

namespace {

// A key held down fires once, not once per auto-repeat. Systems before Windows 7 refuse the flag;
// a refusal for another reason (the key is taken) just costs a second refusal.
bool registerOnce(HWND window, int id, UINT modifiers, UINT key, RegisterHotKeyFunction registerHotKey) {
    return registerHotKey(window, id, modifiers | MOD_NOREPEAT, key) != FALSE ||
           registerHotKey(window, id, modifiers, key) != FALSE;
}

bool registerUserHotkey(HWND window, int id, const Hotkey& hotkey, RegisterHotKeyFunction registerHotKey) {
    // A record without a hotkey registered as mask 0, key 0 would fire on any key event
    // whose virtual key is 0.
    if (hotkey.isEmpty()) return true;
    return registerOnce(window, id, hotkey.modifiers(), hotkey.keyCode(), registerHotKey);
}

// A Print combination whose action does nothing is left to other programs.
bool registerPrintKey(HWND window, int id, std::int32_t action, UINT modifiers, RegisterHotKeyFunction registerHotKey) {
    return !CaptureAction::doesSomething(action) || registerOnce(window, id, modifiers, VK_SNAPSHOT, registerHotKey);
}

}  // namespace

bool registerHotkey(HWND window, int id, const Settings& settings, RegisterHotKeyFunction registerHotKey) {
    switch (id) {
        case HOTKEY_CAPTURE_SCREEN:
            return registerUserHotkey(window, id, settings.m_captureScreenHotkey, registerHotKey);
        case HOTKEY_CAPTURE_WINDOW:
            return registerUserHotkey(window, id, settings.m_captureWindowHotkey, registerHotKey);
        case HOTKEY_SELECT_REGION: return registerUserHotkey(window, id, settings.m_selectRegionHotkey, registerHotKey);
        case HOTKEY_PRINT: return registerPrintKey(window, id, settings.m_printAction, 0, registerHotKey);
        case HOTKEY_ALT_PRINT: return registerPrintKey(window, id, settings.m_altPrintAction, MOD_ALT, registerHotKey);
        case HOTKEY_CTRL_PRINT:
            return registerPrintKey(window, id, settings.m_ctrlPrintAction, MOD_CONTROL, registerHotKey);
        default: return false;
    }
}

std::vector<int> registerHotkeys(HWND window, const Settings& settings, RegisterHotKeyFunction registerHotKey) {
    unregisterHotkeys(window);
    std::vector<int> failed;
    for (int id = HOTKEY_CAPTURE_SCREEN; id <= HOTKEY_CTRL_PRINT; ++id)
        if (!registerHotkey(window, id, settings, registerHotKey)) failed.push_back(id);
    return failed;
}

namespace {
constexpr WORD kUnassignedKey = 0xE8;

bool down(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
}  // namespace

void maskModifierRelease(UINT modifiers) {
    const bool altDown = (modifiers & MOD_ALT) && down(VK_MENU);
    const bool winDown = (modifiers & MOD_WIN) && (down(VK_LWIN) || down(VK_RWIN));
    if (!altDown && !winDown) return;
    INPUT keys[2]{};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = kUnassignedKey;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}
