#include "HotkeySlot.h"

#include "../resources/Texts.h"
#include "../settings/LayoutHotkeyName.h"
#include "Messages.h"

const HotkeySlot hotkeySlots[6] = {
    {HOTKEY_CAPTURE_SCREEN, &Settings::m_captureScreenHotkey, nullptr, CaptureAction::WholeScreen, 0, 0},
    {HOTKEY_CAPTURE_WINDOW, &Settings::m_captureWindowHotkey, nullptr, CaptureAction::ActiveWindow, 0, 0},
    {HOTKEY_SELECT_REGION, &Settings::m_selectRegionHotkey, nullptr, CaptureAction::SelectRegion, 0, 0},
    {HOTKEY_PRINT, nullptr, &Settings::m_printAction, CaptureAction::None, 0, IDS_KEY_PRINT},
    {HOTKEY_ALT_PRINT, nullptr, &Settings::m_altPrintAction, CaptureAction::None, MOD_ALT, IDS_KEY_ALT_PRINT},
    {HOTKEY_CTRL_PRINT, nullptr, &Settings::m_ctrlPrintAction, CaptureAction::None, MOD_CONTROL, IDS_KEY_CTRL_PRINT},
};

const HotkeySlot* hotkeySlot(int id) {
    for (const HotkeySlot& slot : hotkeySlots)
        if (slot.id == id) return &slot;
    return nullptr;
}

std::optional<HotkeySlot::Combination> HotkeySlot::combinationIn(const Settings& settings) const {
    if (hotkey) {
        // A record without a hotkey registered as mask 0, key 0 would fire on any key event whose
        // virtual key is 0.
        const Hotkey& combination = settings.*hotkey;
        if (combination.isEmpty()) return std::nullopt;
        return Combination{combination.modifiers(), combination.keyCode()};
    }
    // A Print combination whose action does nothing is left to other programs.
    if (!CaptureAction::doesSomething(settings.*action)) return std::nullopt;
    return Combination{printModifiers, VK_SNAPSHOT};
}

std::int32_t HotkeySlot::actionIn(const Settings& settings) const { return hotkey ? fixedAction : settings.*action; }

std::string HotkeySlot::nameIn(const Settings& settings) const {
    return hotkey ? layoutHotkeyName(settings.*hotkey) : loadText(printName);
}
