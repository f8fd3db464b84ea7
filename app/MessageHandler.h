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
#include "ForegroundKeeper.h"
#include "HotkeyKeeper.h"
#include "TrayIcon.h"

// The shell's "TaskbarCreated" broadcast, registered during static initialisation.
extern const UINT taskbarCreatedMessage;
// A second start's request to open the settings (SHOW_SETTINGS_MESSAGE), registered the same way.
extern const UINT showSettingsMessage;

// Whether this copy keeps its settings beside the program (a marker file says so).
bool isPortableCopy();
// The language chosen in this copy's stored settings; automatic when none is stored.
LanguageChoice storedLanguageChoice();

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
    // False when the icon is not there.
    bool showBalloon(const std::string& text, DWORD iconFlags, bool offersPrint = false);
    bool tellSettingsNotSaved();
    void offerPrintKey();
    void acceptMessagesFromLowerRights();
    bool windowSelectorShown() const;
    bool keepSettings();
    void toggleWindowSelector();
    void showAbout();
    void runSettingsDialog();
    void openTrayMenu();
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

    // Made with the window, whose hotkeys and timers they are.
    std::optional<HotkeyKeeper> m_hotkeys;
    // The balloon shown last names Print as held by Windows' screen snipping: a click on it offers
    // to switch that off.
    bool m_balloonOffersPrint = false;
    // The window in front when the tray menu or the settings opened from the icon; made with the window.
    std::optional<ForegroundKeeper> m_foreground;
    bool m_settingsOpen = false;
    // The menu commands that freeze or capture the screen, run in their order once the menu is gone.
    std::vector<WORD> m_commandsAfterMenu;
    // The DPI the system last gave the handler window; the tray icon is loaded for it.
    UINT m_dpi = 96;
};
