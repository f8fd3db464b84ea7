#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

struct Settings;

// (Re)registers the six hotkeys of the handler window from the settings; the ids of those that
// could not be registered (another program holds them), in id order.
std::vector<int> registerHotkeys(HWND window, const Settings& settings);

// Releases hotkey ids 1 to 6, registered or not.
void unregisterHotkeys(HWND window);

// Carries out a Print-key action by sending the matching user hotkey's message.
void dispatchAction(HWND window, std::int32_t action);
