#include "Hotkeys.h"

#include "../settings/Settings.h"
#include "Messages.h"

void unregisterHotkeys(HWND window) {
    for (int id = HOTKEY_CAPTURE_SCREEN; id <= HOTKEY_CTRL_PRINT; ++id) UnregisterHotKey(window, id);
}

namespace {
bool registerUserHotkey(HWND window, int id, const Hotkey& hotkey) {
    // A record without a hotkey registered as mask 0, key 0 would fire on any key event
    // whose virtual key is 0.
    if (hotkey.isEmpty()) return true;
    return RegisterHotKey(window, id, hotkey.modifiers(), hotkey.keyCode()) != FALSE;
}

// A Print combination bound to "Nichts tun" is left to other programs.
bool registerPrintKey(HWND window, int id, std::int32_t action, UINT modifiers) {
    return action == CaptureAction::None || RegisterHotKey(window, id, modifiers, VK_SNAPSHOT) != FALSE;
}
}  // namespace

std::vector<int> registerHotkeys(HWND window, const Settings& settings) {
    unregisterHotkeys(window);
    const bool registered[] = {
        registerUserHotkey(window, HOTKEY_CAPTURE_SCREEN, settings.m_captureScreenHotkey),
        registerUserHotkey(window, HOTKEY_CAPTURE_WINDOW, settings.m_captureWindowHotkey),
        registerUserHotkey(window, HOTKEY_SELECT_AREA, settings.m_selectAreaHotkey),
        registerPrintKey(window, HOTKEY_PRINT, settings.m_printAction, 0),
        registerPrintKey(window, HOTKEY_ALT_PRINT, settings.m_altPrintAction, MOD_ALT),
        registerPrintKey(window, HOTKEY_CTRL_PRINT, settings.m_ctrlPrintAction, MOD_CONTROL),
    };
    std::vector<int> failed;
    for (int id = HOTKEY_CAPTURE_SCREEN; id <= HOTKEY_CTRL_PRINT; ++id)
        if (!registered[id - HOTKEY_CAPTURE_SCREEN]) failed.push_back(id);
    return failed;
}

void dispatchAction(HWND window, std::int32_t action) {
    switch (action) {
        case CaptureAction::ActiveWindow: SendMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE_WINDOW, 0); break;
        case CaptureAction::WholeScreen: SendMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE_SCREEN, 0); break;
        case CaptureAction::SelectRegion: SendMessageA(window, WM_HOTKEY, HOTKEY_SELECT_AREA, 0); break;
        default: break;
    }
}
