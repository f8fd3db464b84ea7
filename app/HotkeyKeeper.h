#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct Settings;

// The six hotkeys of the handler window: one registration round from the settings, told in a
// balloon when another program holds some; those held elsewhere taken as soon as they are free;
// and one capture per press where the system repeats a held key.
class HotkeyKeeper {
public:
    // Shows a balloon at the tray icon; offersPrint: a click on it may offer to take Print from
    // Windows' screen snipping.
    using Balloon = std::function<void(const std::string& text, DWORD iconFlags, bool offersPrint)>;

    // window: the hotkeys' and the timers' window.
    HotkeyKeeper(HWND window, const Settings& settings, Balloon balloon);
    HotkeyKeeper(const HotkeyKeeper&) = delete;
    HotkeyKeeper& operator=(const HotkeyKeeper&) = delete;

    // Every hotkey registered anew from the settings.
    void registerAndReport();
    // Tries the hotkeys held elsewhere again (the user looks at the program, the session was
    // unlocked, the machine woke up).
    void takeBusy();
    void onKeyboardSettingsChanged();
    // True when the timer was one of the keeper's.
    bool onTimer(UINT_PTR id);
    // A hotkey that fires again while its key has stayed down: the system's repeat. A press that
    // followed a release of the key is never one, however long the handler was busy meanwhile.
    bool repeatOfHeld(WPARAM id, UINT key);
    // The keyboard's raw input (WM_INPUT), asked for only while the key of a hotkey is down.
    void onKeyInput(HRAWINPUT input);
    // Asked on the user's click on a balloon that offered it: turns Windows' screen snipping off
    // where it still holds Print.
    void offerPrintKey();
    // Lets go of every hotkey and stops the timers, while the window still exists.
    void release();

private:
    bool printKeyBusy() const;
    void retryBusy();
    void watchKey(WPARAM id, UINT key);
    void checkHeldKey();
    void takeWaitingKeyInput();
    void readKeyInput(HRAWINPUT input);
    void endWatchWhenSettled();
    void stopWatching();
    void stopListening();

    const HWND m_window;
    const Settings& m_settings;
    Balloon m_balloon;
    // The hotkeys that another program (or Windows itself) held at the last registration round, in
    // id order; each is taken as soon as it can be had.
    std::vector<int> m_busyHotkeys;
    int m_retriesLeft = 0;
    // The hotkey taken last while its key may still be down, and that key, as its raw input tells
    // them; the presses of the key after a release that no WM_HOTKEY has taken yet.
    WPARAM m_heldHotkey = 0;
    UINT m_heldKey = 0;
    bool m_keyDown = false;
    int m_freshPresses = 0;
    // The keyboard's raw input comes to the window: from a watched key's press until a while after.
    bool m_listening = false;
};
