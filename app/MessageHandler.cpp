#include "MessageHandler.h"

#include <wtsapi32.h>

#include <vector>

#include "../capture/FileNaming.h"
#include "../capture/OutputPipeline.h"
#include "../capture/ScreenCapture.h"
#include "../capture/VisibleBounds.h"
#include "../resources/Texts.h"
#include "../selectors/ScreenSelector.h"
#include "../selectors/WindowSelector.h"
#include "../settings/Settings.h"
#include "../settings/SettingsDialog.h"
#include "HotkeyNotice.h"
#include "Hotkeys.h"
#include "Messages.h"
#include "TrayIcon.h"
#include "TrayMenu.h"

const UINT taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");

namespace {

const char* const kClassName = "KLVMessageHandlerWndClass";
const char* const kWindowTitle = "Kelvora MSG Handler Window";
constexpr UINT kTrayIconId = 1;

// Delivers what was captured. A capture that is lost, wholly or in part, is never silent: the user
// would believe it was taken. An empty region holds nothing to capture and tells nothing.
void deliverAndReport(HWND window, HWND target, bool captured, ScreenCapture& capture, const Settings& settings,
                      TrayIcon& trayIcon) {
    std::string notice;
    if (!captured) {
        notice = loadText(IDS_CAPTURE_FAILED);
    } else if (capture.image()) {
        const LostCaptureTexts texts{loadText(IDS_SAVE_FAILED), loadText(IDS_CAPTURE_IN_CLIPBOARD),
                                     loadText(IDS_COPY_FAILED), loadText(IDS_SAVED_AS)};
        notice = lostCaptureNotice(deliverCapture(window, target, settings, capture), texts);
    }
    if (!notice.empty()) trayIcon.showBalloon(loadText(IDS_APP_NAME), notice, NIIF_WARNING);
}

void captureArea(HWND window, const RECT& area, const Settings& settings, TrayIcon& trayIcon) {
    ScreenCapture capture;
    const bool captured = capture.captureScreen(&area);
    deliverAndReport(window, nullptr, captured, capture, settings, trayIcon);
}

void captureWholeScreen(HWND window, const Settings& settings, TrayIcon& trayIcon) {
    ScreenCapture capture;
    const bool captured = capture.captureScreen();
    deliverAndReport(window, nullptr, captured, capture, settings, trayIcon);
}

void captureWindowOf(HWND window, HWND target, const Settings& settings, TrayIcon& trayIcon) {
    ScreenCapture capture;
    const bool captured = capture.captureWindow(target, settings.m_usePrintWindow);
    deliverAndReport(window, target, captured, capture, settings, trayIcon);
}

// The hotkeys that another program (or Windows itself) held at the last registration round, in id
// order; each is taken as soon as it can be had.
std::vector<int> busyHotkeys;
int hotkeyRetriesLeft = 0;

// One registration round; the icon then names in a balloon what another program holds.
void registerAndReport(HWND window, TrayIcon& trayIcon, const Settings& settings) {
    busyHotkeys = registerHotkeys(window, settings);
    const std::string notice = busyHotkeysNotice(settings, busyHotkeys);
    if (!notice.empty()) trayIcon.showBalloon(loadText(IDS_APP_NAME), notice, NIIF_WARNING);
}

// Tries the busy hotkeys again; those taken now are named in one balloon.
void takeBusyHotkeys(HWND window, TrayIcon& trayIcon, const Settings& settings) {
    std::vector<int> taken, still;
    for (int id : busyHotkeys) (registerHotkey(window, id, settings) ? taken : still).push_back(id);
    busyHotkeys = still;
    const std::string notice = takenHotkeysNotice(settings, taken);
    if (!notice.empty()) trayIcon.showBalloon(loadText(IDS_APP_NAME), notice, NIIF_INFO);
}

// Windows' screen snipping may have been switched off: it lets go of Print a moment later.
LRESULT onKeyboardSettingsChanged(HWND window, TrayIcon& trayIcon, const Settings& settings) {
    takeBusyHotkeys(window, trayIcon, settings);
    if (busyHotkeys.empty()) return 0;
    hotkeyRetriesLeft = HOTKEY_RETRY_COUNT;
    SetTimer(window, IDT_HOTKEY_RETRY, HOTKEY_RETRY_DELAY_MS, nullptr);
    return 0;
}

void retryBusyHotkeys(HWND window, TrayIcon& trayIcon, const Settings& settings) {
    takeBusyHotkeys(window, trayIcon, settings);
    if (busyHotkeys.empty() || --hotkeyRetriesLeft <= 0) KillTimer(window, IDT_HOTKEY_RETRY);
}

// Another program may have let go of a key while the session was locked or the machine slept.
LRESULT onSessionChange(HWND window, WPARAM event, TrayIcon& trayIcon, const Settings& settings) {
    if (event == WTS_SESSION_UNLOCK) takeBusyHotkeys(window, trayIcon, settings);
    return 0;
}

LRESULT onPowerBroadcast(HWND window, WPARAM event, TrayIcon& trayIcon, const Settings& settings) {
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) takeBusyHotkeys(window, trayIcon, settings);
    return TRUE;
}

LRESULT onCreate(HWND window, TrayIcon& trayIcon, Settings& settings, WindowSelector& windowSelector) {
    trayIcon.add();
    // The marker is looked up in the current directory; it decides which file is read.
    settings.m_portable = fileExists("klv_portable");
    settings.load();
    registerAndReport(window, trayIcon, settings);
    WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
    windowSelector.create(window, settings.m_windowSelectorXPos, settings.m_windowSelectorYPos);
    if (settings.m_windowSelectorVisible) windowSelector.show();
    return 0;
}

bool windowSelectorShown(const WindowSelector& windowSelector) {
    return IsWindowVisible(windowSelector.window()) != FALSE;
}

// What an exit and the end of a logon keep for the next start.
void keepSettings(Settings& settings, const WindowSelector& windowSelector) {
    const POINT position = windowSelector.position();
    settings.m_windowSelectorXPos = position.x;
    settings.m_windowSelectorYPos = position.y;
    settings.m_windowSelectorVisible = windowSelectorShown(windowSelector);
    settings.save();
}

LRESULT onDestroy(HWND window, TrayIcon& trayIcon, Settings& settings, const WindowSelector& windowSelector) {
    trayIcon.remove();
    unregisterHotkeys(window);
    KillTimer(window, IDT_HOTKEY_RETRY);
    WTSUnRegisterSessionNotification(window);
    keepSettings(settings, windowSelector);
    PostQuitMessage(0);
    return 0;
}

LRESULT onQueryEndSession(Settings& settings, const WindowSelector& windowSelector) {
    keepSettings(settings, windowSelector);
    return 1;
}

void toggleWindowSelector(WindowSelector& windowSelector) {
    if (windowSelectorShown(windowSelector)) windowSelector.hide();
    else windowSelector.show();
}

// The dialog edits the record in place; what was confirmed is kept and takes effect at once.
void runSettingsDialog(HWND window, TrayIcon& trayIcon, Settings& settings) {
    if (!showSettingsDialog(settings)) return;
    settings.save();
    registerAndReport(window, trayIcon, settings);
}

// The region timer's start while it is pending.
struct PendingRegionCapture {
    bool pending = false;
    DWORD since = 0;
} pendingRegionCapture;

void captureRegion(HWND window, const ScreenSelector& screenSelector, const Settings& settings, TrayIcon& trayIcon) {
    // Killed first: a slow save must not let a second tick capture the same region again.
    KillTimer(window, IDT_REGION_CAPTURE);
    pendingRegionCapture.pending = false;
    ScreenCapture capture;
    const bool captured = capture.captureScreen(&screenSelector.selection());
    deliverAndReport(window, nullptr, captured, capture, settings, trayIcon);
}

// A region capture still waiting for its tick would take the new pass's frozen picture and band:
// it runs first, once the screen has had the same time to show what lay under the selector.
void startRegionPass(HWND window, ScreenSelector& screenSelector, const Settings& settings, TrayIcon& trayIcon) {
    if (pendingRegionCapture.pending) {
        const DWORD waited = GetTickCount() - pendingRegionCapture.since;
        if (waited < REGION_CAPTURE_DELAY_MS) Sleep(REGION_CAPTURE_DELAY_MS - waited);
        captureRegion(window, screenSelector, settings, trayIcon);
    }
    screenSelector.start(window, WM_REGION_SELECTED);
}

// A menu command that freezes or captures the screen would otherwise take the menu with it: the
// command arrives as the menu closes, before what lay under it has been drawn again.
WORD commandAfterMenu = 0;

void afterMenuClosed(HWND window, WORD command) {
    commandAfterMenu = command;
    SetTimer(window, IDT_MENU_CLOSED, MENU_CLOSED_DELAY_MS, nullptr);
}

void runCommandAfterMenu(HWND window, ScreenSelector& screenSelector, const Settings& settings, TrayIcon& trayIcon) {
    KillTimer(window, IDT_MENU_CLOSED);
    const WORD command = commandAfterMenu;
    commandAfterMenu = 0;
    if (command == ID_SELECT_REGION) startRegionPass(window, screenSelector, settings, trayIcon);
    if (command == ID_WHOLE_SCREEN) captureWholeScreen(window, settings, trayIcon);
}

LRESULT onCommand(HWND window, WORD command, TrayIcon& trayIcon, Settings& settings,
                  WindowSelector& windowSelector) {
    switch (command) {
        case ID_EXIT: DestroyWindow(window); break;
        case ID_SELECT_REGION: afterMenuClosed(window, command); break;
        case ID_SETTINGS: runSettingsDialog(window, trayIcon, settings); break;
        case ID_WHOLE_SCREEN: afterMenuClosed(window, command); break;
        case ID_ABOUT: showAboutBox(window); break;
        case ID_TOGGLE_WINDOW_SELECTOR: toggleWindowSelector(windowSelector); break;
        default: break;
    }
    return 0;
}

LRESULT onHotkey(HWND window, WPARAM id, ScreenSelector& screenSelector, const Settings& settings,
                 TrayIcon& trayIcon) {
    switch (id) {
        case HOTKEY_CAPTURE_SCREEN: captureWholeScreen(window, settings, trayIcon); break;
        case HOTKEY_CAPTURE_WINDOW: captureWindowOf(window, GetForegroundWindow(), settings, trayIcon); break;
        case HOTKEY_SELECT_AREA: startRegionPass(window, screenSelector, settings, trayIcon); break;
        case HOTKEY_PRINT: dispatchAction(window, settings.m_printAction); break;
        case HOTKEY_ALT_PRINT: dispatchAction(window, settings.m_altPrintAction); break;
        case HOTKEY_CTRL_PRINT: dispatchAction(window, settings.m_ctrlPrintAction); break;
        default: break;
    }
    return 0;
}

LRESULT onTrayNotify(HWND window, WPARAM id, LPARAM event, TrayIcon& trayIcon, Settings& settings,
                     const WindowSelector& windowSelector) {
    if (id != kTrayIconId) return 0;
    if (event == WM_CONTEXTMENU || event == WM_RBUTTONUP) {
        // The user looks at the program: a good moment to take what is free by now.
        takeBusyHotkeys(window, trayIcon, settings);
        showContextMenu(window, windowSelectorShown(windowSelector));
    }
    if (event == WM_LBUTTONDBLCLK) runSettingsDialog(window, trayIcon, settings);
    return 0;
}

LRESULT onCaptureSelectedWindow(HWND window, const Settings& settings, const WindowSelector& windowSelector,
                                TrayIcon& trayIcon) {
    captureWindowOf(window, windowSelector.selectedWindow(), settings, trayIcon);
    return 0;
}

// The shell was started anew and has forgotten the icon.
LRESULT onTaskbarCreated(TrayIcon& trayIcon) {
    trayIcon.add();
    return 0;
}

// A region with pixels in it is kept for capturing it again, across restarts too.
void rememberRegion(const RECT& selection, Settings& settings) {
    const ScreenRect region{selection.left, selection.top, selection.right, selection.bottom};
    if (!region.isEmpty()) settings.m_lastRegion = region;
}

LRESULT onRegionSelected(HWND window, const ScreenSelector& screenSelector, Settings& settings) {
    rememberRegion(screenSelector.selection(), settings);
    SetTimer(window, IDT_REGION_CAPTURE, REGION_CAPTURE_DELAY_MS, nullptr);
    pendingRegionCapture = {true, GetTickCount()};
    return 0;
}

// The part of the region that the screen still shows: a monitor may have gone since it was chosen.
RECT onScreenPart(const ScreenRect& region) {
    const RECT wanted{region.left, region.top, region.right, region.bottom};
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT part{0, 0, 0, 0};
    IntersectRect(&part, &wanted, &screen);
    return part;
}

// Straight from the live screen; without a region to take (none chosen yet, or none of it left on
// the screen) the user drags one out, which is then kept for the next time.
LRESULT onCaptureLastRegion(HWND window, ScreenSelector& screenSelector, const Settings& settings,
                            TrayIcon& trayIcon) {
    const RECT part = settings.m_lastRegion ? onScreenPart(*settings.m_lastRegion) : RECT{0, 0, 0, 0};
    if (IsRectEmpty(&part)) startRegionPass(window, screenSelector, settings, trayIcon);
    else captureArea(window, part, settings, trayIcon);
    return 0;
}

// The whole monitor that holds the cursor, or the one nearest to it.
LRESULT onCaptureMonitorUnderCursor(HWND window, const Settings& settings, TrayIcon& trayIcon) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor))
        captureArea(window, monitor.rcMonitor, settings, trayIcon);
    return 0;
}

// From the press of the delayed whole-screen capture to its tick: a second press meanwhile
// changes nothing.
bool screenLaterPending = false;

// The loop stays free while it waits: hotkeys, menus and selectors go on working. The timer dies
// with the window, so an exit meanwhile captures nothing.
LRESULT onCaptureScreenLater(HWND window) {
    if (!screenLaterPending)
        screenLaterPending = SetTimer(window, IDT_SCREEN_LATER, SCREEN_LATER_DELAY_MS, nullptr) != 0;
    return 0;
}

void captureScreenLaterNow(HWND window, const Settings& settings, TrayIcon& trayIcon) {
    KillTimer(window, IDT_SCREEN_LATER);
    screenLaterPending = false;
    captureWholeScreen(window, settings, trayIcon);
}

// The selector has been gone from the screen for a moment: the region comes from the live screen.
LRESULT onTimer(HWND window, WPARAM id, TrayIcon& trayIcon, ScreenSelector& screenSelector,
                const Settings& settings) {
    if (id == IDT_HOTKEY_RETRY) retryBusyHotkeys(window, trayIcon, settings);
    if (id == IDT_REGION_CAPTURE) captureRegion(window, screenSelector, settings, trayIcon);
    if (id == IDT_SCREEN_LATER) captureScreenLaterNow(window, settings, trayIcon);
    if (id == IDT_MENU_CLOSED) runCommandAfterMenu(window, screenSelector, settings, trayIcon);
    return 0;
}

// What a window capture takes, from the compositor where it answers.
RECT frameBoundsOf(HWND window) {
    RECT bounds{};
    visibleWindowBounds(window, bounds);
    return bounds;
}

}  // namespace

LRESULT CALLBACK messageHandlerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The long-lived objects come to life on the first message, while CreateWindowExA still
    // runs, and die at process exit in the reverse order.
    static TrayIcon trayIcon(window, kTrayIconId, IDI_KELVORA, loadText(IDS_APP_NAME).c_str());
    static ScreenSelector screenSelector;
    static Settings settings;
    // The frame shows what a window capture takes: the compositor's visible bounds.
    static WindowSelector windowSelector(GetAsyncKeyState, frameBoundsOf);
    switch (message) {
        case WM_CREATE: screenSelector.useMagnifierChoice(settings.m_regionMagnifier); return onCreate(window, trayIcon, settings, windowSelector);
        case WM_DESTROY: return onDestroy(window, trayIcon, settings, windowSelector);
        case WM_QUERYENDSESSION: return onQueryEndSession(settings, windowSelector);
        case WM_COMMAND: return onCommand(window, LOWORD(wParam), trayIcon, settings, windowSelector);
        case WM_HOTKEY: return onHotkey(window, wParam, screenSelector, settings, trayIcon);
        case WM_CAPTURE_SELECTED_WINDOW: return onCaptureSelectedWindow(window, settings, windowSelector, trayIcon);
        case WM_REGION_SELECTED: return onRegionSelected(window, screenSelector, settings);
        case WM_CAPTURE_LAST_REGION: return onCaptureLastRegion(window, screenSelector, settings, trayIcon);
        case WM_CAPTURE_MONITOR_UNDER_CURSOR: return onCaptureMonitorUnderCursor(window, settings, trayIcon);
        case WM_CAPTURE_SCREEN_LATER: return onCaptureScreenLater(window);
        case WM_TIMER: return onTimer(window, wParam, trayIcon, screenSelector, settings);
        case WM_TRAY_NOTIFY: return onTrayNotify(window, wParam, lParam, trayIcon, settings, windowSelector);
        case WM_KEYBOARD_SETTINGS_CHANGED: return onKeyboardSettingsChanged(window, trayIcon, settings);
        case WM_WTSSESSION_CHANGE: return onSessionChange(window, wParam, trayIcon, settings);
        case WM_POWERBROADCAST: return onPowerBroadcast(window, wParam, trayIcon, settings);
        default:
            // A registered message has no fixed number, so it cannot be a case of its own.
            if (message == taskbarCreatedMessage) return onTaskbarCreated(trayIcon);
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND createMessageHandlerWindow(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = messageHandlerProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
    return CreateWindowExA(0, kClassName, kWindowTitle, 0, 0, 0, 300, 100, GetDesktopWindow(), nullptr, instance,
                           nullptr);
}
