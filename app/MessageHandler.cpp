#include "MessageHandler.h"

#include <wtsapi32.h>

#include <utility>

#include "../capture/FileSystem.h"
#include "../capture/VisibleBounds.h"
#include "../editor/ClipboardPicture.h"
#include "../resources/Texts.h"
#include "../settings/SettingsDialog.h"
#include "../settings/SettingsFile.h"
#include "../system/AnsiPath.h"
#include "../system/BalloonText.h"
#include "../system/SystemCalls.h"
#include "../system/WindowDpi.h"
#include "CaptureFolder.h"
#include "HotkeySlot.h"
#include "Hotkeys.h"
#include "Messages.h"
#include "OutputSettings.h"
#include "PortableMode.h"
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
        case WM_INPUT: onKeyInput(lParam); break;
        case WM_CAPTURE_SELECTED_WINDOW: return onCaptureSelectedWindow();
        case WM_REGION_SELECTED: return onRegionSelected();
        case WM_SELECTOR_PASS: return onSelectorPass(wParam != 0, lParam != 0);
        case WM_REGION_CANCELLED: return onRegionCancelled();
        case WM_CAPTURE_SAVED: return onCaptureSaved();
        case WM_COPYDATA: return onCopyData(reinterpret_cast<HWND>(wParam), lParam);
        case WM_COMMAND_REQUEST: return onCommandRequest();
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
// back the plain tip, and where the user asked for it a quiet balloon names the file it was saved to.
void MessageHandler::reportOutcome(const std::string& lostNotice, const std::string& savedFile) {
    if (!savedFile.empty()) m_lastSaved = savedFile;
    if (!lostNotice.empty()) showBalloon(lostNotice, NIIF_WARNING);
    else if (!savedFile.empty() && m_settings.m_notifySaved) {
        // A long path would be cut off where the shell's field ends: the cut says so.
        m_balloonFile = savedFile;
        showBalloon(cutToBalloon(loadText(IDS_SAVED_NOTICE, {savedFile})), NIIF_NONE | NIIF_NOSOUND,
                    Balloon::OpensFolder);
    }
    tellInTip(lostNotice);
}

// A balloon may never be seen (Focus Assist, the app's notifications switched off): the tip keeps
// the news of the last lost capture until a capture works again.
void MessageHandler::tellInTip(const std::string& lostNotice) {
    if (lostNotice.empty()) m_trayIcon->setTip(loadText(IDS_APP_NAME));
    else m_trayIcon->setTip(loadText(IDS_LOST_CAPTURE_TIP) + lostNotice.substr(0, lostNotice.find('\n')));
}

bool MessageHandler::showBalloon(const std::string& text, DWORD iconFlags, Balloon kind) {
    m_balloon = kind;
    return m_trayIcon->showBalloon(loadText(IDS_APP_NAME), text, iconFlags);
}

// A file that cannot be written (read-only, a portable copy on a read-only medium) would otherwise
// lose every change at the next start without a word.
bool MessageHandler::tellSettingsNotSaved() {
    // Said once, at the start.
    if (!m_settings.unreachableFolder().empty()) return false;
    // A long path would be cut off where the shell's field ends: the cut says so.
    return showBalloon(cutToBalloon(loadText(IDS_SETTINGS_NOT_SAVED, {m_settings.filePath()})), NIIF_WARNING);
}

// A folder that no ANSI path reaches holds no settings: the defaults apply, and nothing is written
// to a path that would name another file.
void MessageHandler::tellSettingsUnreachable() {
    const std::wstring folder = m_settings.unreachableFolder();
    if (!folder.empty())
        showBalloon(cutToBalloon(loadText(IDS_SETTINGS_UNREACHABLE, {shownAnsi(folder)})), NIIF_WARNING);
}

// Once per balloon: asked only on the user's click on the balloon that names the snipping, also
// while the box is open; the folder of the file that the balloon named.
void MessageHandler::onBalloonClicked() {
    switch (std::exchange(m_balloon, Balloon::Informs)) {
        case Balloon::OffersPrint: m_hotkeys->offerPrintKey(); break;
        case Balloon::OpensFolder: showCaptureFolder(m_window, folderOf(m_balloonFile), m_balloonFile); break;
        case Balloon::Informs: break;
    }
}

// The folder of today's settings, with the file saved last selected where it lies there. Without
// saving there is none (the menu greys the command).
void MessageHandler::openCaptureFolder() {
    if (m_settings.m_saveToFile) showCaptureFolder(m_window, captureFolderOf(m_settings), m_lastSaved);
}

// Windows' screen snipping may have been switched off.
LRESULT MessageHandler::onKeyboardSettingsChanged() {
    m_hotkeys->onKeyboardSettingsChanged();
    return 0;
}

// Another program may have let go of a key while the session was locked or the machine slept.
LRESULT MessageHandler::onSessionChange(WPARAM event) {
    if (event == WTS_SESSION_UNLOCK) m_hotkeys->takeBusy();
    return 0;
}

LRESULT MessageHandler::onPowerBroadcast(WPARAM event) {
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) m_hotkeys->takeBusy();
    return TRUE;
}

// From its first message on, the handler knows its window and the window's DPI.
void MessageHandler::onNcCreate(HWND window) {
    m_window = window;
    m_dpi = dpiOfWindow(window);
}

LanguageChoice storedLanguageChoice() {
    Settings stored;
    stored.m_portable = portableMarkerFound();
    stored.load();
    return stored.m_language;
}

LRESULT MessageHandler::onCreate() {
    m_trayIcon.emplace(m_window, kTrayIconId, IDI_KELVORA, loadText(IDS_APP_NAME).c_str());
    m_trayIcon->add();
    m_afterMenu.emplace(m_window, IDT_MENU_CLOSED, MENU_CLOSED_DELAY_MS);
    m_commandRequests.emplace(m_window);
    m_pipeline.emplace(
        m_window, WM_CAPTURE_SAVED, m_settings, m_regionSelector, m_captureExclusion, *m_afterMenu,
        [this](const std::string& lostNotice, const std::string& savedFile) { reportOutcome(lostNotice, savedFile); },
        [this](unsigned long ticket, CapturePipeline::Missed missed, const Delivery& delivery) {
            m_commandRequests->answer(ticket, missed, delivery);
        });
    m_hotkeys.emplace(m_window, m_settings, [this](const std::string& text, DWORD iconFlags, bool offersPrint) {
        showBalloon(text, iconFlags, offersPrint ? Balloon::OffersPrint : Balloon::Informs);
    });
    m_settings.m_portable = portableMarkerFound();
    m_settings.load();
    useLanguageOf(m_settings.m_language);
    // Z during a pass changes the choice in the record, which keeps it for the next start.
    m_regionSelector.useMagnifierChoice(m_settings.m_regionMagnifier);
    m_hotkeys->registerAndReport();
    // Told last, as at OK of the settings: a notice of busy hotkeys would take its place.
    tellSettingsUnreachable();
    acceptMessagesFromLowerRights();
    if (const auto notify = systemCalls().wtsRegisterSessionNotification) notify(m_window, NOTIFY_FOR_THIS_SESSION);
    m_windowSelector.create(m_window, WM_CAPTURE_SELECTED_WINDOW, m_settings.m_windowSelectorXPos,
                            m_settings.m_windowSelectorYPos, WM_SELECTOR_PASS);
    m_foreground.emplace(m_window, m_windowSelector.window());
    m_captureExclusion.exclude(m_windowSelector);
    if (m_settings.m_windowSelectorVisible) m_windowSelector.show();
    return 0;
}

bool MessageHandler::windowSelectorShown() const { return IsWindowVisible(m_windowSelector.window()) != FALSE; }

// What an exit and the end of a logon keep for the next start; true when a balloon tells that they
// could not be saved.
bool MessageHandler::keepSettings() {
    const POINT position = m_windowSelector.position();
    m_settings.m_windowSelectorXPos = position.x;
    m_settings.m_windowSelectorYPos = position.y;
    m_settings.m_windowSelectorVisible = windowSelectorShown();
    return !m_settings.save() && tellSettingsNotSaved();
}

// A capture taken before the exit is saved before the program ends.
LRESULT MessageHandler::onDestroy() {
    m_pipeline->finishSaves();
    m_hotkeys->release();
    if (const auto stop = systemCalls().wtsUnRegisterSessionNotification) stop(m_window);
    // Kept while the icon is still there: a balloon that tells they could not be saved goes with
    // the icon, which stays until it can have been read.
    if (keepSettings()) Sleep(SETTINGS_NOTICE_AT_EXIT_MS);
    m_trayIcon->remove();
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
    m_foreground->giveForegroundBack();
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
    m_foreground->giveForegroundBack();
    if (!confirmed) return;
    // The menu, the balloons and the next dialog speak the language chosen.
    useLanguageOf(m_settings.m_language);
    SetWindowTextA(m_windowSelector.window(), loadText(IDS_WINDOW_SELECTOR_TITLE).c_str());
    const bool saved = m_settings.save();
    m_hotkeys->registerAndReport();
    // Told last: a notice of busy hotkeys would take its place.
    if (!saved) tellSettingsNotSaved();
}

// A command that opens a window of the program's own (a dialog, the box, the region selector)
// leaves the foreground where it is: that window asks for it, and the system may refuse it once the
// user's window has it again. The window gives it back when it closes. Explorer, opened at the
// capture folder, takes it from the program, which must hold it for that.
void MessageHandler::openTrayMenu() {
    m_foreground->noteFrontWindow();
    m_afterMenu->menuOpened();
    const UINT command = showContextMenu(m_window, windowSelectorShown(), m_settings.m_saveToFile,
                                         clipboardHoldsEditablePicture(m_window));
    m_afterMenu->menuClosed();
    // The editor takes the foreground itself and gives it back when it closes.
    if (command != ID_SETTINGS && command != ID_ABOUT && command != ID_EXIT && command != ID_SELECT_REGION &&
        command != ID_OPEN_FOLDER && command != ID_EDIT)
        m_foreground->giveForegroundBack();
}

// A menu command that freezes or captures the screen would otherwise take the menu with it: the
// command arrives as the menu closes, before what lay under it has been drawn again. A second
// command while the first still waits is not lost: both run, in their order, once the later menu
// too has had its time to go.
void MessageHandler::afterMenuClosed(WORD command) {
    if (command == ID_SELECT_REGION) m_afterMenu->add([this] { m_pipeline->startRegionPass(); });
    if (command == ID_WHOLE_SCREEN)
        m_afterMenu->add([this] { m_pipeline->capture(CaptureRequest::of(CaptureRequest::Kind::WholeScreen)); });
}

LRESULT MessageHandler::onCommand(WORD command) {
    switch (command) {
        case ID_EXIT: DestroyWindow(m_window); break;
        case ID_SELECT_REGION: afterMenuClosed(command); break;
        case ID_SETTINGS: runSettingsDialog(); break;
        case ID_WHOLE_SCREEN: afterMenuClosed(command); break;
        case ID_ABOUT: showAbout(); break;
        case ID_TOGGLE_WINDOW_SELECTOR: toggleWindowSelector(); break;
        case ID_OPEN_FOLDER: openCaptureFolder(); break;
        case ID_EDIT: m_pipeline->editClipboard(m_foreground->windowInFront()); break;
        default: break;
    }
    return 0;
}

void MessageHandler::runAction(std::int32_t action) {
    using Kind = CaptureRequest::Kind;
    switch (action) {
        case CaptureAction::ActiveWindow:
            m_pipeline->capture(CaptureRequest::ofWindow(m_foreground->windowInFront()));
            break;
        case CaptureAction::WholeScreen: m_pipeline->capture(CaptureRequest::of(Kind::WholeScreen)); break;
        case CaptureAction::SelectRegion: m_pipeline->startRegionPass(); break;
        case CaptureAction::LastRegion: m_pipeline->capture(CaptureRequest::of(Kind::LastRegion)); break;
        case CaptureAction::MonitorUnderCursor:
            m_pipeline->capture(CaptureRequest::of(Kind::MonitorUnderPointer));
            break;
        case CaptureAction::WholeScreenLater: m_pipeline->captureScreenLater(); break;
        case CaptureAction::SelectRegionAndEdit: m_pipeline->editRegion(m_foreground->windowInFront()); break;
        default: break;
    }
}

// The modifiers come in LOWORD of lParam, the pressed key in its HIWORD.
LRESULT MessageHandler::onHotkey(WPARAM id, LPARAM keys) {
    if (HIWORD(keys) && m_hotkeys->repeatOfHeld(id, HIWORD(keys))) return 0;
    // Before a capture takes its time: the modifier may be let go at any moment.
    maskModifierRelease(LOWORD(keys));
    if (const HotkeySlot* slot = hotkeySlot(int(id))) runAction(slot->actionIn(m_settings));
    return 0;
}

// Asked for only while a hotkey's key is down; DefWindowProc then frees the input.
void MessageHandler::onKeyInput(LPARAM input) {
    if (m_hotkeys) m_hotkeys->onKeyInput(reinterpret_cast<HRAWINPUT>(input));
}

LRESULT MessageHandler::onTrayNotify(WPARAM id, LPARAM event) {
    if (id != kTrayIconId) return 0;
    if (event == WM_CONTEXTMENU || event == WM_RBUTTONUP) {
        // The user looks at the program: a good moment to take what is free by now.
        m_hotkeys->takeBusy();
        openTrayMenu();
    }
    if (event == WM_LBUTTONDBLCLK) {
        m_foreground->noteFrontWindow();
        runSettingsDialog();
    }
    if (event == NIN_BALLOONUSERCLICK) onBalloonClicked();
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
    // The dialog gives the foreground back to the window in front now when it closes.
    m_foreground->noteFrontWindow();
    PostMessageA(m_window, WM_COMMAND, ID_SETTINGS, 0);
    return SETTINGS_REQUEST_TAKEN;
}

// A script's request (WM_COPYDATA) is answered at once; it runs once the caller has heard that.
// One that comes while the window is still being made (the icon's add waits for the shell, and
// messages sent meanwhile are handled) is not taken: its caller captures by itself.
LRESULT MessageHandler::onCopyData(HWND sender, LPARAM data) {
    if (!m_commandRequests || !m_pipeline) return FALSE;
    return m_commandRequests->take(sender, *reinterpret_cast<const COPYDATASTRUCT*>(data)) ? COMMAND_REQUEST_TAKEN
                                                                                           : FALSE;
}

LRESULT MessageHandler::onCommandRequest() {
    m_commandRequests->runTaken(m_settings, *m_pipeline);
    return 0;
}

// A copy running elevated (started by an installer, say) would not hear a second start of normal
// rights, nor the shell's restart (and would lose its icon with it): Windows filters such messages
// from lower integrity levels (Windows 7 and later). WM_COPYDATA stays filtered: a script of lower
// rights must not have an elevated copy write files where it may not, and captures by itself.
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

LRESULT MessageHandler::onRegionCancelled() {
    m_pipeline->regionPassCancelled();
    return 0;
}

LRESULT MessageHandler::onCaptureSaved() {
    m_pipeline->onSaved();
    return 0;
}

LRESULT MessageHandler::onTimer(WPARAM id) {
    if (!m_pipeline->onTimer(id) && !m_hotkeys->onTimer(id)) m_afterMenu->onTimer(id);
    return 0;
}

// The window the user worked in when a pass or a drag began is in front again when it ends, unless
// the user or a window of the program's own has taken the foreground meanwhile.
LRESULT MessageHandler::onSelectorPass(bool began, bool handedOn) {
    if (began) m_foreground->noteFrontWindow();
    else m_foreground->giveForegroundBack(handedOn);
    return 0;
}
