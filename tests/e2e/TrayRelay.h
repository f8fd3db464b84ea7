#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Every notification-area call of every program while it lives: a hidden "Shell_TrayWnd" window
// of this test, in front of the shell's own, so that Shell_NotifyIcon finds it first; it notes
// each balloon and tip asked for and hands every call on to the shell unchanged, whose answer
// goes back.
// Its own thread answers, also while the test waits in a call.
class TrayRelay {
public:
    TrayRelay();
    ~TrayRelay();
    TrayRelay(const TrayRelay&) = delete;
    TrayRelay& operator=(const TrayRelay&) = delete;
    // True while the calls come here first.
    bool inFront() const;
    // The texts of the balloons asked for so far (NIM_MODIFY with NIF_INFO), in order.
    std::vector<std::string> balloons() const;
    // Their icon and sound flags (NIIF_*), in the same order; ~0 where the record had none.
    std::vector<DWORD> balloonIcons() const;
    // The tips of the icons, in order: each add's and each change's (NIF_TIP).
    std::vector<std::string> tips() const;
    // The lParam texts of the WM_SETTINGCHANGE broadcasts seen so far, in order.
    std::vector<std::string> settingChanges() const;
    // A click on the balloon of the icon added last, told its owner as the shell tells it
    // (NIN_BALLOONUSERCLICK through the icon's callback message). False without an icon.
    bool clickBalloon() const;
    // The size of the icon of each add so far (NIM_ADD with an icon), in order.
    std::vector<SIZE> addedIcons() const;
    // The size of each icon handed to a shown one so far (NIM_MODIFY with an icon), in order.
    std::vector<SIZE> modifiedIcons() const;

private:
    static DWORD WINAPI run(void* self);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HANDLE m_thread = nullptr;
    HANDLE m_ready = nullptr;
    HWND m_window = nullptr;
    mutable CRITICAL_SECTION m_lock;
    std::vector<std::string> m_balloons;
    std::vector<DWORD> m_balloonIcons;
    std::vector<SIZE> m_addedIcons;
    std::vector<std::string> m_tips;
    std::vector<std::string> m_settingChanges;
    HWND m_iconWindow = nullptr;  // the last add's
    UINT m_iconId = 0;
    UINT m_callbackMessage = 0;
    std::vector<SIZE> m_modifiedIcons;
};
