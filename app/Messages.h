#pragma once
#include <windows.h>

#include "../resources/WindowNames.h"
#include "../resources/resource.h"

// Private messages of the message-handler window, the program's own and those it hands its
// selectors; the tests that talk to the running program include this header too.
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 1;  // the tray icon's callback
// From the message loop: a value under HKCU\Control Panel\Keyboard was set or removed.
constexpr UINT WM_KEYBOARD_SETTINGS_CHANGED = WM_APP + 2;
// From the save worker, after each save: its outcome waits to be told.
constexpr UINT WM_CAPTURE_SAVED = WM_APP + 3;
// From the window selector after a drop on a window (handed to it at its creation).
constexpr UINT WM_CAPTURE_SELECTED_WINDOW = WM_APP + 6;
// From the region selector, once a pass has selected (the selector is told this number at start).
constexpr UINT WM_REGION_SELECTED = WM_APP + 7;
// From either selector as a region pass or a drag of the reticle begins (wParam 1) and once it has
// ended (wParam 0), however it ended: the foreground goes back to where the user works. At the end
// lParam 1 says that the pass still had the foreground as it went: whatever window the system then
// handed it to, no one else took it.
constexpr UINT WM_SELECTOR_PASS = WM_APP + 10;
// From the region selector, once Escape has ended a pass without a selection.
constexpr UINT WM_REGION_CANCELLED = WM_APP + 8;
// Posted to itself by the handler: a script's request taken from WM_COPYDATA waits to be run.
constexpr UINT WM_COMMAND_REQUEST = WM_APP + 9;

// The running copy's answer to the show-settings message of a second start (any other value, 0 from
// a window that does not know it, means no).
constexpr LRESULT SETTINGS_REQUEST_TAKEN = 0x4B4C56;
// How long a second start waits for the running copy's window and its answer.
constexpr DWORD SETTINGS_REQUEST_TIMEOUT_MS = 2000;

// A script's request, handed by its copy to the running one in WM_COPYDATA (dwData, the text of
// encodeRequest), and the running copy's answer, to the caller's window (the text of
// encodeOutcome). The running copy answers the request itself with COMMAND_REQUEST_TAKEN.
constexpr ULONG_PTR COMMAND_REQUEST_DATA = 0x4B4C5631;
constexpr ULONG_PTR COMMAND_OUTCOME_DATA = 0x4B4C5632;
constexpr LRESULT COMMAND_REQUEST_TAKEN = 0x4B4C57;
// How long a script's copy waits for the answer, unless a region pass or a delay is asked for,
// which take what the user takes.
constexpr DWORD COMMAND_ANSWER_TIMEOUT_MS = 10000;

// Fires once, 500 ms after a region was chosen, so the selector is gone from the screen.
constexpr UINT_PTR IDT_REGION_CAPTURE = 1;
constexpr UINT REGION_CAPTURE_DELAY_MS = 500;

// After a change of the keyboard settings, hotkeys still held elsewhere are tried a few more
// times: the system lets go of a key only once it has read the change itself.
constexpr UINT_PTR IDT_HOTKEY_RETRY = 2;
constexpr UINT HOTKEY_RETRY_DELAY_MS = 500;
constexpr int HOTKEY_RETRY_COUNT = 4;

// Fires once, 3 s after the press of the delayed whole-screen capture: time to open a menu or a
// tooltip that the key press itself would close.
constexpr UINT_PTR IDT_SCREEN_LATER = 3;
constexpr UINT SCREEN_LATER_DELAY_MS = 3000;

// Fires once, 500 ms after a command of the tray menu that looks at the screen: the windows under
// the closed menu have repainted by then, and the item Windows fades out after the click is gone.
constexpr UINT_PTR IDT_MENU_CLOSED = 4;
constexpr UINT MENU_CLOSED_DELAY_MS = 500;

// While a hotkey's key is down: asked now and then, whenever the queue is empty, whether the key
// is still down, for where its raw input misses the release (Windows gives no raw input of a
// window in front with higher rights).
constexpr UINT_PTR IDT_HOTKEY_HELD = 5;
constexpr UINT HOTKEY_HELD_CHECK_MS = 100;
// The keyboard is listened to this much longer once no hotkey's key is down: Wine takes ~80 ms to
// listen again right after it stopped, which a second press in a burst would wait for.
constexpr UINT_PTR IDT_KEYBOARD_QUIET = 8;
constexpr UINT KEYBOARD_QUIET_MS = 2000;

// At exit, how long the icon stays for a balloon that tells the settings could not be saved: the
// balloon goes with the icon.
constexpr DWORD SETTINGS_NOTICE_AT_EXIT_MS = 5000;

// Fires once a window brought in front for its capture has had its moment to repaint.
constexpr UINT_PTR IDT_WINDOW_SETTLE = 6;

// Fires when the earliest capture asked for with a delay (a script's --delay) is due.
constexpr UINT_PTR IDT_DELAYED_CAPTURE = 7;

// Commands of the context menu (menu resource 101); the numbers live in the resource header,
// which the resource compiler reads too.
constexpr WORD ID_EXIT = IDM_EXIT;
constexpr WORD ID_SELECT_REGION = IDM_SELECT_REGION;
constexpr WORD ID_WHOLE_SCREEN = IDM_WHOLE_SCREEN;
constexpr WORD ID_SETTINGS = IDM_SETTINGS;
constexpr WORD ID_ABOUT = IDM_ABOUT;
constexpr WORD ID_TOGGLE_WINDOW_SELECTOR = IDM_TOGGLE_WINDOW_SELECTOR;
constexpr WORD ID_OPEN_FOLDER = IDM_OPEN_FOLDER;
constexpr WORD ID_EDIT = IDM_EDIT;

// Hotkey ids on the message-handler window.
constexpr int HOTKEY_CAPTURE_SCREEN = 1;
constexpr int HOTKEY_CAPTURE_WINDOW = 2;
constexpr int HOTKEY_SELECT_REGION = 3;
constexpr int HOTKEY_PRINT = 4;
constexpr int HOTKEY_ALT_PRINT = 5;
constexpr int HOTKEY_CTRL_PRINT = 6;
