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
#include "AfterMenuQueue.h"
#include "CaptureExclusion.h"
#include "CapturePipeline.h"
#include "CommandRequests.h"
#include "ForegroundKeeper.h"
#include "HotkeyKeeper.h"
#include "TrayIcon.h"

// The shell's "TaskbarCreated" broadcast, registered during static initialisation.
extern const UINT taskbarCreatedMessage;
// A second start's request to open the settings (SHOW_SETTINGS_MESSAGE), registered the same way.
extern const UINT showSettingsMessage;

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
    void onKeyInput(LPARAM input);
    LRESULT onTrayNotify(WPARAM id, LPARAM event);
    LRESULT onCaptureSelectedWindow();
    LRESULT onRegionSelected();
    LRESULT onSelectorPass(bool began, bool handedOn);
    LRESULT onRegionCancelled();
    LRESULT onCaptureSaved();
    LRESULT onTimer(WPARAM id);
    LRESULT onKeyboardSettingsChanged();
    LRESULT onSessionChange(WPARAM event);
    LRESULT onPowerBroadcast(WPARAM event);
    LRESULT onTaskbarCreated();
    LRESULT onSettingsRequested();
    LRESULT onCopyData(HWND sender, LPARAM data);
    LRESULT onCommandRequest();
    LRESULT onDpiChanged(WPARAM dpis);

    // What a click on the balloon shown last does.
    enum class Balloon { Informs, OffersPrint, OpensFolder };

    void reportOutcome(const std::string& lostNotice, const std::string& savedFile);
    void tellInTip(const std::string& lostNotice);
    // False when the icon is not there.
    bool showBalloon(const std::string& text, DWORD iconFlags, Balloon kind = Balloon::Informs);
    bool tellSettingsNotSaved();
    void onBalloonClicked();
    void openCaptureFolder();
    void tellSettingsUnreachable();
    void acceptMessagesFromLowerRights();
    bool windowSelectorShown() const;
    bool keepSettings();
    void toggleWindowSelector();
    void showAbout();
    void runSettingsDialog();
    void openTrayMenu();
    void afterMenuClosed(WORD command);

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
    // The menu commands that freeze or capture the screen, and a region capture due while the menu
    // is open, wait here until the menu is gone; made with the window, whose timer it uses.
    std::optional<AfterMenuQueue> m_afterMenu;
    // Made with the window, whose timers and clipboard it uses.
    // Made with the window: scripts' requests; the pipeline, whose timers and clipboard are the window's.
    std::optional<CommandRequests> m_commandRequests;
    std::optional<CapturePipeline> m_pipeline;

    // Made with the window, whose hotkeys and timers they are.
    std::optional<HotkeyKeeper> m_hotkeys;
    // The balloon shown last: one that names Print as held by Windows' screen snipping offers to
    // switch that off, one that names a saved file opens its folder with the file selected.
    Balloon m_balloon = Balloon::Informs;
    std::string m_balloonFile;
    // The file saved last in this run, selected when the capture folder is opened from the menu.
    std::string m_lastSaved;
    // The window in front when the tray menu, the settings or a selector took the foreground; made
    // with the window and the button.
    std::optional<ForegroundKeeper> m_foreground;
    bool m_settingsOpen = false;
    // The DPI the system last gave the handler window; the tray icon is loaded for it.
    UINT m_dpi = 96;
};
