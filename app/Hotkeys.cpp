#include "Hotkeys.h"

#include "../settings/Settings.h"
#include "Messages.h"

void unregisterHotkeys(HWND window) {
    for (int id = HOTKEY_CAPTURE_SCREEN; id <= HOTKEY_CTRL_PRINT; ++id) UnregisterHotKey(window, id);
}

namespace {
void registerUserHotkey(HWND window, int id, const Hotkey& hotkey) {
    // A record without a hotkey registered as mask 0, key 0 would fire on any key event
    // whose virtual key is 0.
    if (hotkey.isEmpty()) return;
    RegisterHotKey(window, id, hotkey.modifiers(), hotkey.keyCode());
}
}  // namespace

void registerHotkeys(HWND window, const Settings& settings) {
    unregisterHotkeys(window);
    registerUserHotkey(window, HOTKEY_CAPTURE_SCREEN, settings.m_captureScreenHotkey);
    registerUserHotkey(window, HOTKEY_CAPTURE_WINDOW, settings.m_captureWindowHotkey);
    registerUserHotkey(window, HOTKEY_SELECT_AREA, settings.m_selectAreaHotkey);
    if (settings.m_printAction != CaptureAction::None) RegisterHotKey(window, HOTKEY_PRINT, 0, VK_SNAPSHOT);
    if (settings.m_altPrintAction != CaptureAction::None) RegisterHotKey(window, HOTKEY_ALT_PRINT, MOD_ALT, VK_SNAPSHOT);
    if (settings.m_ctrlPrintAction != CaptureAction::None)
        RegisterHotKey(window, HOTKEY_CTRL_PRINT, MOD_CONTROL, VK_SNAPSHOT);
}

void dispatchAction(HWND window, std::int32_t action) {
    switch (action) {
        case CaptureAction::ActiveWindow: SendMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE_WINDOW, 0); break;
        case CaptureAction::WholeScreen: SendMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE_SCREEN, 0); break;
        case CaptureAction::SelectRegion: SendMessageA(window, WM_HOTKEY, HOTKEY_SELECT_AREA, 0); break;
        default: break;
    }
}
