#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../selectors/RegionSelector.h"
#include "../selectors/WindowSelector.h"
#include "../settings/Settings.h"
#include "../system/WindowClass.h"
#include "CaptureExclusion.h"
#include "CapturePipeline.h"
#include "TrayIcon.h"

// The shell's "TaskbarCreated" broadcast, registered during static initialisation.
extern const UINT taskbarCreatedMessage;
// A second start's request to open the settings (SHOW_SETTINGS_MESSAGE), registered the same way.
extern const UINT showSettingsMessage;

// The hidden window that receives every hotkey, command, timer and selector message, and the
// long-lived objects it works with. Its window hands it its messages (WindowClass).
class MessageHandler {
public:
    MessageHandler();
    // The window goes first: its messages reach this object until it is destroyed.
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Registers the class and creates the window; false when it cannot be created.
    bool create(HINSTANCE instance);
    HWND window() const { return m_window; }
    // Carries out what a Print-key combination is set to do (a CaptureAction value).
    void runAction(std::int32_t action);

private:
    friend class WindowClass<MessageHandler>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void onNcCreate(HWND window);
    LRESULT onCreate();
    LRESULT onDestroy();
    LRESULT onQueryEndSession();
    LRESULT onEndSession(bool ending);
    LRESULT onCommand(WORD command);
    LRESULT onHotkey(WPARAM id, LPARAM keys);
    LRESULT onTrayNotify(WPARAM id, LPARAM event);
    LRESULT onCaptureSelectedWindow();
    LRESULT onRegionSelected();
    LRESULT onCaptureSaved();
    LRESULT onTimer(WPARAM id);
    LRESULT onKeyboardSettingsChanged();
    LRESULT onSessionChange(WPARAM event);
    LRESULT onPowerBroadcast(WPARAM event);
    LRESULT onTaskbarCreated();
    LRESULT onSettingsRequested();
    LRESULT onDpiChanged(WPARAM dpis);

    void reportOutcome(const std::string& lostNotice);
    void tellInTip(const std::string& lostNotice);
    void showBalloon(const std::string& text, DWORD iconFlags, bool offersPrint = false);
    bool printKeyBusy() const;
    void offerPrintKey();
    void registerAndReport();
    void acceptMessagesFromLowerRights();
    void takeBusyHotkeys();
    void retryBusyHotkeys();
    bool windowSelectorShown() const;
    void keepSettings();
    void toggleWindowSelector();
    void showAbout();
    void runSettingsDialog();
    bool repeatOfHeldHotkey(WPARAM id, UINT key);
    void watchHeldKey();
    void openTrayMenu();
    void noteFrontWindow();
    void giveForegroundBack();
    HWND windowInFront() const;
    void afterMenuClosed(WORD command);
    void runCommandAfterMenu();

    // Registered by create, for as long as the handler lives.
    std::optional<WindowClass<MessageHandler>> m_windowClass;
    HWND m_window = nullptr;
    // Made with the window (at WM_CREATE), which it needs; the others in the order of their construction.
    std::optional<TrayIcon> m_trayIcon;
    RegionSelector m_regionSelector;
    Settings m_settings;
    WindowSelector m_windowSelector;
    // Keeps the window selector's button out of every capture and of the frozen picture.
    CaptureExclusion m_captureExclusion;
    // Made with the window, whose timers and clipboard it uses.
    std::optional<CapturePipeline> m_pipeline;

    // The hotkeys that another program (or Windows itself) held at the last registration round, in
    // id order; each is taken as soon as it can be had.
    std::vector<int> m_busyHotkeys;
    int m_hotkeyRetriesLeft = 0;
    // The balloon shown last names Print as held by Windows' screen snipping: a click on it offers
    // to switch that off.
    bool m_balloonOffersPrint = false;
    // The hotkey taken last while its key is still down, and that key.
    WPARAM m_heldHotkey = 0;
    UINT m_heldKey = 0;
    // The window in front when the tray menu or the settings opened from the icon: the menu makes
    // the hidden window the foreground, and Windows leaves it there when the menu or a dialog closes.
    HWND m_frontBeforeMenu = nullptr;
    bool m_settingsOpen = false;
    // The menu commands that freeze or capture the screen, run in their order once the menu is gone.
    std::vector<WORD> m_commandsAfterMenu;
    // The DPI the system last gave the handler window; the tray icon is loaded for it.
    UINT m_dpi = 96;
};
