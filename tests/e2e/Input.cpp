#include "Input.h"

#include <cctype>
#include <vector>

bool xdotool(const std::string& arguments) { return startUnixProgram("/usr/bin/xdotool " + arguments); }

bool startUnixProgram(std::string command) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // For a Unix program Wine fills these with stray values; closing them closed handles of ours
    // (stdout among them). Only handles that really name the new process and thread are closed.
    if (pi.dwProcessId && GetProcessId(pi.hProcess) == pi.dwProcessId) CloseHandle(pi.hProcess);
    if (pi.dwThreadId && GetThreadId(pi.hThread) == pi.dwThreadId) CloseHandle(pi.hThread);
    return true;
}

std::string unixFileName(const std::string& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName || path.empty()) return "";
    std::wstring wide(path.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, path.c_str(), int(path.size()), &wide[0], int(wide.size())));
    char* name = unixName(wide.c_str());
    if (!name) return "";
    const std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool clickAt(POINT point, int clicks) {
    return xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click --repeat " +
                   std::to_string(clicks) + " --delay 80 1");
}

bool clickOn(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    return clickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void typeText(const std::string& text) {
    // In small batches: Wine drops the tail of a long one.
    if (text.size() > 32) {
        for (size_t at = 0; at < text.size(); at += 32) typeText(text.substr(at, 32));
        return;
    }
    std::vector<INPUT> inputs;
    for (char c : text) {
        wchar_t unit = 0;
        MultiByteToWideChar(1252, 0, &c, 1, &unit, 1);
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = unit;
            in.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(in);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void pressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD vk : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
        inputs.push_back(in);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *--it;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(in.ki.wVk, 0));
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void holdKey(WORD key, DWORD heldMs) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
    SendInput(1, &in, sizeof(INPUT));
    Sleep(heldMs);  // the press itself, not a wait for an effect
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(INPUT));
}

namespace {
// The X keysym of a key of a hotkey, or "" when it has none here.
std::string xKeyName(WORD vk) {
    switch (vk) {
        case VK_CONTROL: return "ctrl";
        case VK_SHIFT: return "shift";
        case VK_MENU: return "alt";
        case VK_SNAPSHOT: return "Print";
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(std::tolower(vk)));
    if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
    return "";
}

bool inVirtualDesktop() {
    char name[64] = {};
    DWORD size = sizeof name;
    return RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer", "Desktop", RRF_RT_REG_SZ, nullptr, name,
                        &size) == ERROR_SUCCESS &&
           name[0];
}
}  // namespace

// Whenever a Wine window gets the X focus or the pointer (FocusIn or EnterNotify, then
// KeymapNotify), Wine's X11 driver sets the state of every key to what X's keymap says. X never
// saw a key of SendInput, so a Ctrl of SendInput that is down at that moment is put up. As a
// region selector closes, the pointer enters the window below it and Wine activates the program's
// window selector button; a Ctrl+Print sent right then could lose its Ctrl, and the program saw
// Print alone (a whole-screen copy, no selector). Keys that X itself presses (xdotool, XTEST) are
// in its keymap and keep their state. Without the virtual desktop X hands keys to Wine only while
// a Wine window has the X focus, which nothing here ensures: there SendInput stays.
bool pressHotkey(std::initializer_list<WORD> keys) {
    if (!inVirtualDesktop()) {
        pressKeys(keys);
        return true;
    }
    std::string chord;
    for (WORD vk : keys) {
        const std::string name = xKeyName(vk);
        if (name.empty()) return false;
        chord += (chord.empty() ? "" : "+") + name;
    }
    return xdotool("key " + chord);
}

bool hotkeyHeldElsewhere(UINT modifiers, UINT key) {
    const int probeId = 0x7FF0;
    if (RegisterHotKey(nullptr, probeId, modifiers, key)) {
        UnregisterHotKey(nullptr, probeId);
        return false;
    }
    return GetLastError() == 1409;  // ERROR_HOTKEY_ALREADY_REGISTERED
}
