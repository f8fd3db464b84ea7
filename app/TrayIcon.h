#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "../handles/Win32Handles.h"

// The program's one notification-area icon; the handler window receives its mouse notifications.
class TrayIcon {
public:
    // Loads the icon; add() shows it.
    TrayIcon(HWND window, std::uint32_t id, std::uint16_t iconResource, const char* tip);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    bool add();
    // The icon loaded again at the small-icon size of that DPI, for the next add or update.
    void loadForDpi(unsigned dpi);
    // Hands the shown icon the loaded one (NIM_MODIFY); false when the icon is not there.
    bool updateIcon();
    // Harmless when the icon is not there (any more).
    bool remove();
    // A balloon at the shown icon (NIF_INFO); NIIF_* icon flags. False when the icon is not there.
    bool showBalloon(const std::string& title, const std::string& text, std::uint32_t iconFlags);
    // The tooltip from now on, cut to the shell's 127 characters; a shown icon changes at once.
    // False when the shown icon could not be changed.
    bool setTip(const std::string& tip);
    // The shell record of an add, in the 488-byte layout that every shell since Windows 2000 reads.
    void fillNotifyData(NOTIFYICONDATAA& record) const;

private:
    void loadIcon(std::uint16_t iconResource, unsigned dpi);
    HWND m_window;
    std::uint32_t m_id;
    std::uint16_t m_iconId = 0;
    IconHandle m_icon;
    std::string m_tip;
    std::string m_balloonTitle;
    std::string m_balloonText;
    std::uint32_t m_balloonFlags = 0;
    std::uint32_t m_pendingFlags = 0;  // NIF_* of members set since the last add
};
