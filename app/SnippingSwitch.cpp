/*
 * Reads and clears one per-user registry value, opening the key anew in each call with just the
 * access right that call needs.
 */
#include "SnippingSwitch.h"

#include <windows.h>

#include "../handles/Win32Handles.h"

namespace {
const char* const kKeyboardKey = "Control Panel\\Keyboard";
const char* const kSnippingValue = "PrintScreenKeyForSnippingEnabled";
// A broadcast waits for each program in turn: one that is slow to answer is not waited for long.
constexpr UINT kBroadcastTimeoutMs = 1000;
}  // namespace

bool snippingTakesPrint() {
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyboardKey, 0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, value = 0, size = sizeof value;
    // A missing value, another type or any number but 1 counts as no; data longer than four bytes
    // makes the query itself fail.
    return RegQueryValueExA(key.get(), kSnippingValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && value == 1;
}

bool switchSnippingOff() {
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyboardKey, 0, KEY_SET_VALUE, key.receive()) != ERROR_SUCCESS) return false;
    const DWORD off = 0;
    if (RegSetValueExA(key.get(), kSnippingValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off) !=
        ERROR_SUCCESS)
        return false;
    // The result is ignored: the value is already written, so a program that does not answer in
    // time cannot turn success into failure.
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kKeyboardKey), SMTO_ABORTIFHUNG,
                        kBroadcastTimeoutMs, nullptr);
    return true;
}
