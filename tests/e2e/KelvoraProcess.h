#pragma once
// Drives the real kelvora.exe from a test: start, wait, real key presses, clipboard, exit.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

std::string kelvoraExePath();        // bin\kelvora.exe of this build
std::string userConfigFolder();      // %APPDATA%\Kelvora
void removeFolder(const std::string& folder);
void killStrayKelvoras();            // every kelvora.exe still running in this prefix
int countKelvoras();

// Waits up to timeoutMs for the condition, handling this thread's messages meanwhile.
template <typename Condition>
bool waitFor(Condition condition, DWORD timeoutMs = 5000) {
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}

class KelvoraProcess {
public:
    // Any other program too (an installer, say), with its arguments.
    KelvoraProcess(const std::string& workDir, const std::string& exe = kelvoraExePath(),
                   const std::string& arguments = "");
    // Started by Wine's own loader from a Unix shell in the program's folder, for a program path
    // longer than CreateProcess takes; the process is then found through its handler window.
    struct ThroughWineLoader {};
    KelvoraProcess(ThroughWineLoader, const std::string& exe);
    ~KelvoraProcess();
    KelvoraProcess(const KelvoraProcess&) = delete;
    KelvoraProcess& operator=(const KelvoraProcess&) = delete;

    bool started() const { return m_process.hProcess != nullptr; }
    // True once the handler window exists and the message loop waits for input.
    bool waitReady(DWORD timeoutMs = 15000);
    HWND handler() const;
    // Posts WM_CLOSE to the handler window and returns the exit code (-2: did not end in time).
    int close(DWORD timeoutMs = 10000);
    int waitExit(DWORD timeoutMs = 10000);
    HANDLE handle() const { return m_process.hProcess; }
    // A visible top-level window of this process of that class (and title, when given), or null.
    HWND visibleWindow(const char* className, const char* title = nullptr) const;

private:
    PROCESS_INFORMATION m_process{};
};

// Key presses through SendInput: all keys down in order, then up in reverse order.
void pressKeys(std::initializer_list<WORD> keys);
// A hotkey's keys pressed the same way, through X where X delivers them to Wine (the virtual
// desktop), so that a modifier is not lost when a Wine window gets the X focus or the pointer
// meanwhile; through SendInput elsewhere. False when a key has no X name or xdotool cannot start.
bool pressHotkey(std::initializer_list<WORD> keys);

// True when someone else (Kelvora) holds the combination: registering it fails with 1409.
bool hotkeyHeldElsewhere(UINT modifiers, UINT key);

// The notification-area icon (window, id) as the shell has it: NIM_MODIFY succeeds exactly while
// the icon is there.
bool trayIconShown(HWND window, UINT id);
// Removes that icon behind its owner's back.
bool deleteTrayIcon(HWND window, UINT id);

// Starts /usr/bin/xdotool with these arguments, for real X input (mouse clicks that reach the
// tray). Wine runs the Unix program directly but gives back no process to wait on, so the caller
// waits for the input's effect. False when it cannot be started.
bool xdotool(const std::string& arguments);
bool startUnixProgram(std::string command);

// Where the program's icon sits on Wine's taskbar, which fills 20-pixel slots from the right end
// (ours is the only icon).
POINT trayIconCentre();

// Real left clicks (xdotool) at a screen point, or at the centre of a window. Asynchronous, like
// xdotool(): the caller waits for the effect.
bool clickAt(POINT point, int clicks = 1);
bool clickOn(HWND window);

// A real right click on the program's tray icon, then Down to the item of that command of the
// program's own menu resource and Enter (command 0: Escape, nothing chosen); true once the menu
// has closed again.
bool chooseFromTrayMenu(const KelvoraProcess& kelvora, UINT command);

// The window that has the keyboard focus in the thread of that window, or null.
HWND focusOf(HWND window);

// Windows-1252 text typed through SendInput as Unicode key events, as a keyboard would type it.
void typeText(const std::string& text);

// The text of the balloon the shell shows now (its tooltip control, read inside the shell's
// process), or "" when no balloon is up.
std::string shownBalloonText();
// The shell's window of that balloon, or null.
HWND shownBalloon();
// The shell's notification area ("Shell_TrayWnd" of another process than this one), or null.
HWND shellTray();

// Every notification-area call of every program while it lives: a hidden "Shell_TrayWnd" window
// of this test, in front of the shell's own, so that Shell_NotifyIcon finds it first; it notes
// each balloon asked for and hands every call on to the shell unchanged, whose answer goes back.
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

private:
    static DWORD WINAPI run(void* self);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HANDLE m_thread = nullptr;
    HANDLE m_ready = nullptr;
    HWND m_window = nullptr;
    mutable CRITICAL_SECTION m_lock;
    std::vector<std::string> m_balloons;
};

// Clipboard as another program sees it.
class ClipboardWatch {
public:
    ClipboardWatch();
    ~ClipboardWatch();
    // How much the sequence number moves for one capture's clipboard copy, measured by doing one.
    DWORD deltaOfOneCopy();
    DWORD sequence() const { return GetClipboardSequenceNumber(); }
    // How far the sequence has moved from before, once it has moved and then stayed still for a
    // moment (a second, unwanted copy would move it again); 0 when it did not move in time.
    DWORD settledDelta(DWORD before, DWORD timeoutMs = 5000) const;
    std::vector<unsigned char> dib();
    HWND window() const { return m_window; }

private:
    HWND m_window;
};
