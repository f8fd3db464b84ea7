#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

struct Settings;

// RegisterHotKey, or a test's stand-in for the system's answer.
using RegisterHotKeyFunction = BOOL(WINAPI*)(HWND window, int id, UINT modifiers, UINT key);

// (Re)registers the six hotkeys of the handler window from the settings; the ids of those that
// could not be registered (another program holds them), in id order.
std::vector<int> registerHotkeys(HWND window, const Settings& settings,
                                 RegisterHotKeyFunction registerHotKey = RegisterHotKey);

// Registers one of the six ids (not registered now) from the settings; false when it cannot be had.
bool registerHotkey(HWND window, int id, const Settings& settings,
                    RegisterHotKeyFunction registerHotKey = RegisterHotKey);

// Releases hotkey ids 1 to 6, registered or not.
void unregisterHotkeys(HWND window);

// Called as a hotkey with these modifiers (MOD_*, as WM_HOTKEY carries them) fires. While its Alt
// (or Win) is still down, the program in front saw that key go down but not the hotkey's key, which
// the hotkey took: it would take the release for a lone one and enter its menu bar (Win: the Start
// menu opens). One press and release of a virtual key that has no meaning (0xE8) comes between.
void maskModifierRelease(UINT modifiers);
