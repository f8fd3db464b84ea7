#include "HotkeyKeeper.h"

#include <shellapi.h>

#include <algorithm>

#include "../resources/Texts.h"
#include "HotkeyNotice.h"
#include "Hotkeys.h"
#include "Messages.h"
#include "SnippingSwitch.h"

HotkeyKeeper::HotkeyKeeper(HWND window, const Settings& settings, Balloon balloon)
    : m_window(window), m_settings(settings), m_balloon(std::move(balloon)) {}

// One registration round; the icon then names in a balloon what another program holds.
void HotkeyKeeper::registerAndReport() {
    m_busyHotkeys = registerHotkeys(m_window, m_settings);
    const std::string notice = busyHotkeysNotice(m_settings, m_busyHotkeys);
    if (!notice.empty()) m_balloon(notice, NIIF_WARNING, printKeyBusy() && snippingTakesPrint());
}

// Those taken now are named in one balloon.
void HotkeyKeeper::takeBusy() {
    std::vector<int> taken, still;
    for (int id : m_busyHotkeys) (registerHotkey(m_window, id, m_settings) ? taken : still).push_back(id);
    m_busyHotkeys = still;
    const std::string notice = takenHotkeysNotice(m_settings, taken);
    if (!notice.empty()) m_balloon(notice, NIIF_INFO, false);
}

// Windows' screen snipping may have been switched off: it lets go of Print a moment later.
void HotkeyKeeper::onKeyboardSettingsChanged() {
    takeBusy();
    if (m_busyHotkeys.empty()) return;
    m_retriesLeft = HOTKEY_RETRY_COUNT;
    SetTimer(m_window, IDT_HOTKEY_RETRY, HOTKEY_RETRY_DELAY_MS, nullptr);
}

bool HotkeyKeeper::onTimer(UINT_PTR id) {
    if (id == IDT_HOTKEY_RETRY) retryBusy();
    else if (id == IDT_HOTKEY_HELD) watchHeldKey();
    else return false;
    return true;
}

void HotkeyKeeper::retryBusy() {
    takeBusy();
    if (m_busyHotkeys.empty() || --m_retriesLeft <= 0) KillTimer(m_window, IDT_HOTKEY_RETRY);
}

// One press, one capture. Polled, since nothing tells the handler when a key of another program's
// window goes up.
bool HotkeyKeeper::repeatOfHeld(WPARAM id, UINT key) {
    if (id == m_heldHotkey && (GetAsyncKeyState(int(key)) & 0x8000)) return true;
    m_heldHotkey = id;
    m_heldKey = key;
    SetTimer(m_window, IDT_HOTKEY_HELD, HOTKEY_HELD_POLL_MS, nullptr);
    return false;
}

void HotkeyKeeper::watchHeldKey() {
    if (GetAsyncKeyState(int(m_heldKey)) & 0x8000) return;
    KillTimer(m_window, IDT_HOTKEY_HELD);
    m_heldHotkey = 0;
}

bool HotkeyKeeper::printKeyBusy() const {
    return std::find(m_busyHotkeys.begin(), m_busyHotkeys.end(), HOTKEY_PRINT) != m_busyHotkeys.end();
}

// The switch is the user's: "Ja" turns it off; the registry watch then takes Print, as after any
// change of the switch.
void HotkeyKeeper::offerPrintKey() {
    if (!printKeyBusy() || !snippingTakesPrint()) return;
    if (MessageBoxA(m_window, loadText(IDS_OFFER_PRINT_KEY).c_str(), loadText(IDS_APP_NAME).c_str(),
                    MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES)
        switchSnippingOff();
}

void HotkeyKeeper::release() {
    unregisterHotkeys(m_window);
    KillTimer(m_window, IDT_HOTKEY_RETRY);
    KillTimer(m_window, IDT_HOTKEY_HELD);
}
