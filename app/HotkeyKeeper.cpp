#include "HotkeyKeeper.h"

#include <shellapi.h>

#include <algorithm>

#include "../resources/Texts.h"
#include "../system/SystemCalls.h"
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
    else if (id == IDT_HOTKEY_HELD) checkHeldKey();
    else if (id == IDT_KEYBOARD_QUIET) stopListening();
    else return false;
    return true;
}

void HotkeyKeeper::retryBusy() {
    takeBusy();
    if (m_busyHotkeys.empty() || --m_retriesLeft <= 0) KillTimer(m_window, IDT_HOTKEY_RETRY);
}

namespace {

// The whole keyboard's raw input to the window, also while another program's window is in front;
// null: none any more.
bool listenToKeyboard(HWND window) {
    RAWINPUTDEVICE keyboard{};
    keyboard.usUsagePage = 0x01;  // generic desktop controls
    keyboard.usUsage = 0x06;      // keyboard
    keyboard.dwFlags = window ? RIDEV_INPUTSINK : RIDEV_REMOVE;
    keyboard.hwndTarget = window;
    const auto registerDevices = systemCalls().registerRawInputDevices;
    return registerDevices && registerDevices(&keyboard, 1, sizeof keyboard) != FALSE;
}

}  // namespace

// One press, one capture. WM_HOTKEY comes before the raw input of the same moment (posted messages
// go before input), and while a capture holds the thread both pile up: so the input that came
// before this message is read first, in its order, and a press is taken when it followed a release.
// The same key under other modifiers is the same press too (Alt let go while Print stays down).
bool HotkeyKeeper::repeatOfHeld(WPARAM id, UINT key) {
    if (m_heldHotkey) takeWaitingKeyInput();
    if (!m_heldHotkey || key != m_heldKey) {
        watchKey(id, key);
        return false;
    }
    m_heldHotkey = id;
    const bool repeat = m_freshPresses == 0;
    if (!repeat) --m_freshPresses;
    endWatchWhenSettled();
    return repeat;
}

// The press that fired the hotkey came before the input was asked for: whether its key is still
// down is asked once, after that, so that a release from then on comes as input. A key let go
// already is not watched: what waits behind this message came before the input was asked for, and
// may be a press as well as a repeat.
void HotkeyKeeper::watchKey(WPARAM id, UINT key) {
    // Without raw input (never seen) every press counts, the repeats of a held key with them.
    if (!m_heldHotkey && !m_listening && !(m_listening = listenToKeyboard(m_window))) return;
    m_heldHotkey = id;
    m_heldKey = key;
    m_freshPresses = 0;
    m_keyDown = (GetAsyncKeyState(int(key)) & 0x8000) != 0;
    if (!m_keyDown) stopWatching();
    else SetTimer(m_window, IDT_HOTKEY_HELD, HOTKEY_HELD_CHECK_MS, nullptr);
}

// A timer comes only when no message and no input waits: every press that raw input told of has had
// its WM_HOTKEY by then, and the key's state is the last word where its input missed the release.
void HotkeyKeeper::checkHeldKey() {
    MSG waiting;
    if (PeekMessageA(&waiting, m_window, WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE | PM_NOYIELD) ||
        PeekMessageA(&waiting, m_window, WM_INPUT, WM_INPUT, PM_NOREMOVE | PM_NOYIELD))
        return;
    m_freshPresses = 0;
    if (!(GetAsyncKeyState(int(m_heldKey)) & 0x8000)) m_keyDown = false;
    endWatchWhenSettled();
}

void HotkeyKeeper::takeWaitingKeyInput() {
    MSG input;
    while (PeekMessageA(&input, m_window, WM_INPUT, WM_INPUT, PM_REMOVE)) {
        readKeyInput(reinterpret_cast<HRAWINPUT>(input.lParam));
        DefWindowProcA(m_window, WM_INPUT, input.wParam, input.lParam);  // frees the input's data
    }
}

// Input read in the loop's own order: every WM_HOTKEY posted before it has been handled.
void HotkeyKeeper::onKeyInput(HRAWINPUT input) {
    readKeyInput(input);
    endWatchWhenSettled();
}

// A held key repeats as further downs without a release between them.
void HotkeyKeeper::readKeyInput(HRAWINPUT handle) {
    RAWINPUT input;
    UINT size = sizeof input;
    if (!m_heldHotkey || GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == UINT(-1) ||
        input.header.dwType != RIM_TYPEKEYBOARD || input.data.keyboard.VKey != m_heldKey)
        return;
    const bool down = !(input.data.keyboard.Flags & RI_KEY_BREAK);
    if (down && !m_keyDown) ++m_freshPresses;
    m_keyDown = down;
}

// The keyboard is listened to no longer than a hotkey's key is down or its messages wait.
void HotkeyKeeper::endWatchWhenSettled() {
    MSG hotkey;
    if (!m_heldHotkey || m_keyDown || m_freshPresses > 0 ||
        PeekMessageA(&hotkey, m_window, WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE | PM_NOYIELD))
        return;
    stopWatching();
}

void HotkeyKeeper::stopWatching() {
    if (m_heldHotkey) SetTimer(m_window, IDT_KEYBOARD_QUIET, KEYBOARD_QUIET_MS, nullptr);
    KillTimer(m_window, IDT_HOTKEY_HELD);
    m_heldHotkey = 0;
    m_heldKey = 0;
    m_keyDown = false;
    m_freshPresses = 0;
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
    stopWatching();
    stopListening();
}

// A key watched meanwhile is listened to on; its end starts the wait again.
void HotkeyKeeper::stopListening() {
    KillTimer(m_window, IDT_KEYBOARD_QUIET);
    if (m_heldHotkey || !m_listening) return;
    listenToKeyboard(nullptr);
    m_listening = false;
}
