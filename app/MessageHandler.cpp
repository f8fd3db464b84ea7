#include "MessageHandler.h"

#include <wtsapi32.h>

#include <algorithm>

#include "../capture/FileSystem.h"
#include "../capture/VisibleBounds.h"
#include "../resources/Texts.h"
#include "../settings/SettingsDialog.h"
#include "../settings/SettingsFile.h"
#include "../system/SystemCalls.h"
#include "../system/WindowDpi.h"
#include "HotkeyNotice.h"
#include "Hotkeys.h"
#include "Messages.h"
#include "SnippingSwitch.h"
#include "TrayMenu.h"

const UINT taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
const UINT showSettingsMessage = RegisterWindowMessageA(SHOW_SETTINGS_MESSAGE);

namespace {

constexpr UINT kTrayIconId = 1;

// What a window capture takes, from the compositor where it answers.
RECT frameBoundsOf(HWND window) {
    RECT bounds{};
    visibleWindowBounds(window, bounds);
    return bounds;
}

// The shell's taskbar and its overflow: a click on the tray icon may make them the foreground.
bool isTaskbar(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, "Shell_TrayWnd") == 0 || lstrcmpA(name, "Shell_SecondaryTrayWnd") == 0 ||
           lstrcmpA(name, "NotifyIconOverflowWindow") == 0;
}

bool ofThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

// The window a user works in that lies frontmost: what was active before the taskbar took it.
HWND frontmostAppWindow() {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
        if (IsWindowVisible(w) && !IsIconic(w) && !(exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) && !isTaskbar(w) &&
            !ofThisProcess(w))
            return w;
    }
    return nullptr;
}

}  // namespace

// The frame shows what a window capture takes: the compositor's visible bounds.
MessageHandler::MessageHandler() : m_windowSelector(GetAsyncKeyState, frameBoundsOf) {}

MessageHandler::~MessageHandler() {
    if (m_window) DestroyWindow(m_window);
}

bool MessageHandler::create(HINSTANCE instance) {
    m_windowClass.emplace(HANDLER_WINDOW_CLASS, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), instance);
    return CreateWindowExA(0, HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE, 0, 0, 0, 300, 100, GetDesktopWindow(),
                           nullptr, instance, this) != nullptr;
}

LRESULT MessageHandler::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: onNcCreate(window); break;
        case WM_CREATE: return onCreate();
        case WM_DESTROY: return onDestroy();
        case WM_QUERYENDSESSION: return onQueryEndSession();
        case WM_ENDSESSION: return onEndSession(wParam != FALSE);
        case WM_COMMAND: return onCommand(LOWORD(wParam));
        case WM_HOTKEY: return onHotkey(wParam, lParam);
        case WM_CAPTURE_SELECTED_WINDOW: return onCaptureSelectedWindow();
        case WM_REGION_SELECTED: return onRegionSelected();
        case WM_CAPTURE_SAVED: return onCaptureSaved();
        case WM_TIMER: return onTimer(wParam);
        case WM_TRAY_NOTIFY: return onTrayNotify(wParam, lParam);
        case WM_KEYBOARD_SETTINGS_CHANGED: return onKeyboardSettingsChanged();
        case WM_WTSSESSION_CHANGE: return onSessionChange(wParam);
        case WM_POWERBROADCAST: return onPowerBroadcast(wParam);
        case WM_DPICHANGED: return onDpiChanged(wParam);
        case WM_NCDESTROY: m_window = nullptr; break;
        default:
            // A registered message has no fixed number, so it cannot be a case of its own.
            if (message == taskbarCreatedMessage) return onTaskbarCreated();
            if (message == showSettingsMessage) return onSettingsRequested();
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A lost capture is told in a balloon and kept in the tip; a capture that worked (no notice) gives
// back the plain tip.
void MessageHandler::reportOutcome(const std::string& lostNotice) {
    if (!lostNotice.empty()) showBalloon(lostNotice, NIIF_WARNING);
    tellInTip(lostNotice);
}

// A balloon may never be seen (Focus Assist, the app's notifications switched off): the tip keeps
// the news of the last lost capture until a capture works again.
void MessageHandler::tellInTip(const std::string& lostNotice) {
    if (lostNotice.empty()) m_trayIcon->setTip(loadText(IDS_APP_NAME));
    else m_trayIcon->setTip(loadText(IDS_LOST_CAPTURE_TIP) + lostNotice.substr(0, lostNotice.find('\n')));
}

// One registration round; the icon then names in a balloon what another program holds.
void MessageHandler::registerAndReport() {
    m_busyHotkeys = registerHotkeys(m_window, m_settings);
    const std::string notice = busyHotkeysNotice(m_settings, m_busyHotkeys);
    if (!notice.empty()) showBalloon(notice, NIIF_WARNING, printKeyBusy() && snippingTakesPrint());
}

// Tries the busy hotkeys again; those taken now are named in one balloon.
void MessageHandler::takeBusyHotkeys() {
    std::vector<int> taken, still;
    for (int id : m_busyHotkeys) (registerHotkey(m_window, id, m_settings) ? taken : still).push_back(id);
    m_busyHotkeys = still;
    const std::string notice = takenHotkeysNotice(m_settings, taken);
    if (!notice.empty()) showBalloon(notice, NIIF_INFO);
}

void MessageHandler::showBalloon(const std::string& text, DWORD iconFlags, bool offersPrint) {
    m_balloonOffersPrint = offersPrint;
    m_trayIcon->showBalloon(loadText(IDS_APP_NAME), text, iconFlags);
}

bool MessageHandler::printKeyBusy() const {
    return std::find(m_busyHotkeys.begin(), m_busyHotkeys.end(), HOTKEY_PRINT) != m_busyHotkeys.end();
}

// Asked only on the user's click on the balloon that names the snipping: the switch is the user's.
// "Ja" turns it off; the registry watch then takes Print, as after any change of the switch.
void MessageHandler::offerPrintKey() {
    if (!m_balloonOffersPrint) return;
    m_balloonOffersPrint = false;  // one question per balloon, also while the box is open
    if (!printKeyBusy() || !snippingTakesPrint()) return;
    if (MessageBoxA(m_window, loadText(IDS_OFFER_PRINT_KEY).c_str(), loadText(IDS_APP_NAME).c_str(),
                    MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES)
        switchSnippingOff();
}

// Windows' screen snipping may have been switched off: it lets go of Print a moment later.
LRESULT MessageHandler::onKeyboardSettingsChanged() {
    takeBusyHotkeys();
    if (m_busyHotkeys.empty()) return 0;
    m_hotkeyRetriesLeft = HOTKEY_RETRY_COUNT;
    SetTimer(m_window, IDT_HOTKEY_RETRY, HOTKEY_RETRY_DELAY_MS, nullptr);
    return 0;
}

void MessageHandler::retryBusyHotkeys() {
    takeBusyHotkeys();
    if (m_busyHotkeys.empty() || --m_hotkeyRetriesLeft <= 0) KillTimer(m_window, IDT_HOTKEY_RETRY);
}

// Another program may have let go of a key while the session was locked or the machine slept.
LRESULT MessageHandler::onSessionChange(WPARAM event) {
    if (event == WTS_SESSION_UNLOCK) takeBusyHotkeys();
    return 0;
}

LRESULT MessageHandler::onPowerBroadcast(WPARAM event) {
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) takeBusyHotkeys();
    return TRUE;
}

// From its first message on, the handler knows its window and the window's DPI.
void MessageHandler::onNcCreate(HWND window) {
    m_window = window;
    m_dpi = dpiOfWindow(window);
}

LRESULT MessageHandler::onCreate() {
    m_trayIcon.emplace(m_window, kTrayIconId, IDI_KELVORA, loadText(IDS_APP_NAME).c_str());
    m_trayIcon->add();
    m_pipeline.emplace(m_window, WM_CAPTURE_SAVED, m_settings, m_regionSelector, m_captureExclusion,
                       [this](const std::string& lostNotice) { reportOutcome(lostNotice); });
    // A marker beside the program makes the copy portable wherever it was started from (a shortcut,
    // a launcher, another folder); one in the current directory counts too. It decides which file is read.
    const std::string marker = portableMarkerPath();
    m_settings.m_portable = (!marker.empty() && fileExists(marker)) || fileExists("klv_portable");
    m_settings.load();
    // Z during a pass changes the choice in the record, which keeps it for the next start.
    m_regionSelector.useMagnifierChoice(m_settings.m_regionMagnifier);
    registerAndReport();
    acceptMessagesFromLowerRights();
    if (const auto notify = systemCalls().wtsRegisterSessionNotification) notify(m_window, NOTIFY_FOR_THIS_SESSION);
    m_windowSelector.create(m_window, WM_CAPTURE_SELECTED_WINDOW, m_settings.m_windowSelectorXPos,
                            m_settings.m_windowSelectorYPos);
    m_captureExclusion.exclude(m_windowSelector.window());
    if (m_settings.m_windowSelectorVisible) m_windowSelector.show();
    return 0;
}

bool MessageHandler::windowSelectorShown() const { return IsWindowVisible(m_windowSelector.window()) != FALSE; }

// What an exit and the end of a logon keep for the next start.
void MessageHandler::keepSettings() {
    const POINT position = m_windowSelector.position();
    m_settings.m_windowSelectorXPos = position.x;
    m_settings.m_windowSelectorYPos = position.y;
    m_settings.m_windowSelectorVisible = windowSelectorShown();
    m_settings.save();
}

// A capture taken before the exit is saved before the program ends.
LRESULT MessageHandler::onDestroy() {
    m_pipeline->finishSaves();
    m_trayIcon->remove();
    unregisterHotkeys(m_window);
    KillTimer(m_window, IDT_HOTKEY_RETRY);
    KillTimer(m_window, IDT_HOTKEY_HELD);
    if (const auto stop = systemCalls().wtsUnRegisterSessionNotification) stop(m_window);
    keepSettings();
    PostQuitMessage(0);
    return 0;
}

LRESULT MessageHandler::onQueryEndSession() {
    keepSettings();
    return 1;
}

// The session ends once this returns: the captures still being saved are written first.
LRESULT MessageHandler::onEndSession(bool ending) {
    if (ending) m_pipeline->finishSaves();
    return 0;
}

void MessageHandler::toggleWindowSelector() {
    if (windowSelectorShown()) m_windowSelector.hide();
    else m_windowSelector.show();
}

// One box at a time: a second request brings the open one to the front, where it may lie behind
// other windows (a second box would lie exactly on the first, and its OK seem to do nothing).
void MessageHandler::showAbout() {
    if (HWND box = openAboutBox(m_window)) {
        SetForegroundWindow(box);
        return;
    }
    showAboutBox(m_window);
    giveForegroundBack();
}

// The dialog edits the record in place; what was confirmed is kept and takes effect at once.
void MessageHandler::runSettingsDialog() {
    // A second request only brings the open dialog forward: it keeps the foreground.
    if (m_settingsOpen) {
        showSettingsDialog(m_settings);
        return;
    }
    m_settingsOpen = true;
    const bool confirmed = showSettingsDialog(m_settings);
    m_settingsOpen = false;
    giveForegroundBack();
    if (!confirmed) return;
    m_settings.save();
    registerAndReport();
}

void MessageHandler::noteFrontWindow() {
    HWND front = GetForegroundWindow();
    if (front && isTaskbar(front)) front = frontmostAppWindow();
    if (front && front != m_window) m_frontBeforeMenu = front;
}

// Only while the foreground is still the program's own (or nobody's): a window the user has
// clicked meanwhile keeps it.
void MessageHandler::giveForegroundBack() {
    const HWND front = GetForegroundWindow();
    if (front && !ofThisProcess(front)) return;
    if (m_frontBeforeMenu && m_frontBeforeMenu != front && IsWindow(m_frontBeforeMenu))
        SetForegroundWindow(m_frontBeforeMenu);
}

// The hidden window is never what the user sees in front.
HWND MessageHandler::windowInFront() const {
    const HWND front = GetForegroundWindow();
    if (front != m_window) return front;
    return IsWindow(m_frontBeforeMenu) ? m_frontBeforeMenu : nullptr;
}

// A dialog the command opens gives the foreground back when it closes.
void MessageHandler::openTrayMenu() {
    noteFrontWindow();
    const UINT command = showContextMenu(m_window, windowSelectorShown());
    if (command != ID_SETTINGS && command != ID_ABOUT && command != ID_EXIT) giveForegroundBack();
}

// A menu command that freezes or captures the screen would otherwise take the menu with it: the
// command arrives as the menu closes, before what lay under it has been drawn again. A second
// command while the first still waits is not lost: both run, in their order, once the later menu
// too has had its time to go.
void MessageHandler::afterMenuClosed(WORD command) {
    m_commandsAfterMenu.push_back(command);
    SetTimer(m_window, IDT_MENU_CLOSED, MENU_CLOSED_DELAY_MS, nullptr);
}

void MessageHandler::runCommandAfterMenu() {
    KillTimer(m_window, IDT_MENU_CLOSED);
    const std::vector<WORD> commands = std::move(m_commandsAfterMenu);
    m_commandsAfterMenu.clear();
    for (WORD command : commands) {
        if (command == ID_SELECT_REGION) m_pipeline->startRegionPass();
        if (command == ID_WHOLE_SCREEN) m_pipeline->capture(CaptureRequest::of(CaptureRequest::Kind::WholeScreen));
    }
}

LRESULT MessageHandler::onCommand(WORD command) {
    switch (command) {
        case ID_EXIT: DestroyWindow(m_window); break;
        case ID_SELECT_REGION: afterMenuClosed(command); break;
        case ID_SETTINGS: runSettingsDialog(); break;
        case ID_WHOLE_SCREEN: afterMenuClosed(command); break;
        case ID_ABOUT: showAbout(); break;
        case ID_TOGGLE_WINDOW_SELECTOR: toggleWindowSelector(); break;
        default: break;
    }
    return 0;
}

// One press, one capture: a hotkey that fires again while its key has stayed down is the system's
// repeat. Polled, since nothing tells the handler when a key of another program's window goes up.
bool MessageHandler::repeatOfHeldHotkey(WPARAM id, UINT key) {
    if (id == m_heldHotkey && (GetAsyncKeyState(int(key)) & 0x8000)) return true;
    m_heldHotkey = id;
    m_heldKey = key;
    SetTimer(m_window, IDT_HOTKEY_HELD, HOTKEY_HELD_POLL_MS, nullptr);
    return false;
}

void MessageHandler::watchHeldKey() {
    if (GetAsyncKeyState(int(m_heldKey)) & 0x8000) return;
    KillTimer(m_window, IDT_HOTKEY_HELD);
    m_heldHotkey = 0;
}

void MessageHandler::runAction(std::int32_t action) {
    using Kind = CaptureRequest::Kind;
    switch (action) {
        case CaptureAction::ActiveWindow: m_pipeline->capture(CaptureRequest::ofWindow(windowInFront())); break;
        case CaptureAction::WholeScreen: m_pipeline->capture(CaptureRequest::of(Kind::WholeScreen)); break;
        case CaptureAction::SelectRegion: m_pipeline->startRegionPass(); break;
        case CaptureAction::LastRegion: m_pipeline->capture(CaptureRequest::of(Kind::LastRegion)); break;
        case CaptureAction::MonitorUnderCursor:
            m_pipeline->capture(CaptureRequest::of(Kind::MonitorUnderPointer));
            break;
        case CaptureAction::WholeScreenLater: m_pipeline->captureScreenLater(); break;
        default: break;
    }
}

// The modifiers come in LOWORD of lParam, the pressed key in its HIWORD.
LRESULT MessageHandler::onHotkey(WPARAM id, LPARAM keys) {
    if (HIWORD(keys) && repeatOfHeldHotkey(id, HIWORD(keys))) return 0;
    // Before a capture takes its time: the modifier may be let go at any moment.
    maskModifierRelease(LOWORD(keys));
    switch (id) {
        case HOTKEY_CAPTURE_SCREEN: runAction(CaptureAction::WholeScreen); break;
        case HOTKEY_CAPTURE_WINDOW: runAction(CaptureAction::ActiveWindow); break;
        case HOTKEY_SELECT_REGION: runAction(CaptureAction::SelectRegion); break;
        case HOTKEY_PRINT: runAction(m_settings.m_printAction); break;
        case HOTKEY_ALT_PRINT: runAction(m_settings.m_altPrintAction); break;
        case HOTKEY_CTRL_PRINT: runAction(m_settings.m_ctrlPrintAction); break;
        default: break;
    }
    return 0;
}

LRESULT MessageHandler::onTrayNotify(WPARAM id, LPARAM event) {
    if (id != kTrayIconId) return 0;
    if (event == WM_CONTEXTMENU || event == WM_RBUTTONUP) {
        // The user looks at the program: a good moment to take what is free by now.
        takeBusyHotkeys();
        openTrayMenu();
    }
    if (event == WM_LBUTTONDBLCLK) {
        noteFrontWindow();
        runSettingsDialog();
    }
    if (event == NIN_BALLOONUSERCLICK) offerPrintKey();
    return 0;
}

LRESULT MessageHandler::onCaptureSelectedWindow() {
    m_pipeline->capture(CaptureRequest::ofWindow(m_windowSelector.selectedWindow()));
    return 0;
}

// The shell was started anew and has forgotten the icon; it gets the icon of the current DPI.
LRESULT MessageHandler::onTaskbarCreated() {
    m_trayIcon->loadForDpi(m_dpi);
    m_trayIcon->add();
    return 0;
}

// A second start asks for the settings. Answered at once, the dialog opened afterwards: it runs a
// loop of its own, and the second copy waits only for the answer.
LRESULT MessageHandler::onSettingsRequested() {
    PostMessageA(m_window, WM_COMMAND, ID_SETTINGS, 0);
    return SETTINGS_REQUEST_TAKEN;
}

// A copy running elevated (started by an installer, say) would not hear a second start of normal
// rights, nor the shell's restart (and would lose its icon with it): Windows filters such messages
// from lower integrity levels (Windows 7 and later).
void MessageHandler::acceptMessagesFromLowerRights() {
    if (const auto allow = systemCalls().changeWindowMessageFilterEx)
        for (const UINT message : {showSettingsMessage, taskbarCreatedMessage})
            allow(m_window, message, MSGFLT_ALLOW, nullptr);
}

// The monitor's scale changed: the tray would otherwise stretch the icon of the old DPI.
LRESULT MessageHandler::onDpiChanged(WPARAM dpis) {
    m_dpi = HIWORD(dpis);
    m_trayIcon->loadForDpi(m_dpi);
    m_trayIcon->updateIcon();
    return 0;
}

LRESULT MessageHandler::onRegionSelected() {
    m_pipeline->regionSelected();
    return 0;
}

LRESULT MessageHandler::onCaptureSaved() {
    m_pipeline->onSaved();
    return 0;
}

LRESULT MessageHandler::onTimer(WPARAM id) {
    if (m_pipeline->onTimer(id)) return 0;
    if (id == IDT_HOTKEY_RETRY) retryBusyHotkeys();
    if (id == IDT_MENU_CLOSED) runCommandAfterMenu();
    if (id == IDT_HOTKEY_HELD) watchHeldKey();
    return 0;
}
