/*
 * Puts a window of the shell's own class name in front of the shell's, so that notification-area
 * calls arrive here as WM_COPYDATA, are noted and then passed on. The constructor starts a thread
 * that creates the window and pumps its messages; the window procedure fills the lists on that
 * thread. The test reads copies of them from its own thread, so one critical section guards both
 * sides.
 */
#include "TrayRelay.h"

#include <shellapi.h>

#include <cstddef>
#include <cwchar>

#include "Shell.h"

namespace {
// What Wine's Shell_NotifyIcon sends the shell as WM_COPYDATA (dwData: the NIM_ command): the
// record in a layout of its own, the icon's bits after it.
struct WineNotifyData {
    // A handle in 32 bits, whatever the sender's pointer size; it is widened again through
    // LONG_PTR where it is used.
    LONG window;
    UINT id;
    UINT flags;
    UINT callbackMessage;
    WCHAR tip[128];
    DWORD state;
    DWORD stateMask;
    WCHAR info[256];
    UINT timeout;
    WCHAR infoTitle[64];
    DWORD infoFlags;
    GUID item;
    UINT iconWidth;  // the icon's bitmap, as the shell gets it
    UINT iconHeight;
    UINT iconPlanes;
    UINT iconBits;
};

// A text of the record, in the program's code page.
std::string ansi(const WCHAR* text, size_t capacity) {
    // Zero-filled and one byte longer than the conversion may write, so the result is terminated.
    // The longest text, 256 characters at one byte each in this code page, fits.
    char bytes[512] = {};
    // wcsnlen stops at the field's end, for a text that fills it without a terminator.
    WideCharToMultiByte(1252, 0, text, int(wcsnlen(text, capacity)), bytes, sizeof bytes - 1, nullptr, nullptr);
    return bytes;
}
}  // namespace

// The lock must exist before the thread starts, as the window procedure takes it. Waiting for
// m_ready makes m_window valid, or finally null, before it is read here.
TrayRelay::TrayRelay() : m_ready(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&m_lock);
    m_thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (m_thread) WaitForSingleObject(m_ready, 5000);
    if (m_window) SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TrayRelay::~TrayRelay() {
    // Posted, because only the thread that created a window can destroy it: WM_CLOSE leads to
    // WM_DESTROY, whose quit message ends the loop in run. The lock is deleted after the wait for
    // that thread.
    if (m_window) PostMessageA(m_window, WM_CLOSE, 0, 0);
    if (m_thread) {
        WaitForSingleObject(m_thread, 5000);
        CloseHandle(m_thread);
    }
    CloseHandle(m_ready);
    DeleteCriticalSection(&m_lock);
}

// FindWindow returns the topmost window of the class, so this depends on the z-order at the moment
// of the call.
bool TrayRelay::inFront() const { return m_window && FindWindowA("Shell_TrayWnd", nullptr) == m_window; }

std::vector<SIZE> TrayRelay::addedIcons() const {
    EnterCriticalSection(&m_lock);
    std::vector<SIZE> sizes = m_addedIcons;
    LeaveCriticalSection(&m_lock);
    return sizes;
}

std::vector<std::string> TrayRelay::tips() const {
    EnterCriticalSection(&m_lock);
    std::vector<std::string> texts = m_tips;
    LeaveCriticalSection(&m_lock);
    return texts;
}

std::vector<std::string> TrayRelay::settingChanges() const {
    EnterCriticalSection(&m_lock);
    std::vector<std::string> texts = m_settingChanges;
    LeaveCriticalSection(&m_lock);
    return texts;
}

// The target is copied under the lock, so window, id and message belong to the same add.
bool TrayRelay::clickBalloon() const {
    EnterCriticalSection(&m_lock);
    const HWND window = m_iconWindow;
    const UINT id = m_iconId, message = m_callbackMessage;
    LeaveCriticalSection(&m_lock);
    return window && PostMessageA(window, message, id, NIN_BALLOONUSERCLICK);
}

std::vector<SIZE> TrayRelay::modifiedIcons() const {
    EnterCriticalSection(&m_lock);
    std::vector<SIZE> sizes = m_modifiedIcons;
    LeaveCriticalSection(&m_lock);
    return sizes;
}

std::vector<DWORD> TrayRelay::balloonIcons() const {
    EnterCriticalSection(&m_lock);
    std::vector<DWORD> flags = m_balloonIcons;
    LeaveCriticalSection(&m_lock);
    return flags;
}

std::vector<std::string> TrayRelay::balloons() const {
    EnterCriticalSection(&m_lock);
    std::vector<std::string> texts = m_balloons;
    LeaveCriticalSection(&m_lock);
    return texts;
}

DWORD WINAPI TrayRelay::run(void* self) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Shell_TrayWnd";
    RegisterClassA(&windowClass);  // fails harmlessly when an earlier relay registered it
    auto* relay = static_cast<TrayRelay*>(self);
    relay->m_window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, windowClass.hInstance, relay);
    // Signalled also when the window could not be created, so the constructor need not sit out its
    // timeout.
    SetEvent(relay->m_ready);
    MSG msg;
    while (relay->m_window && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

LRESULT CALLBACK TrayRelay::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    // Still null for messages that come before WM_NCCREATE.
    auto* relay = reinterpret_cast<TrayRelay*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_SETTINGCHANGE && relay && lParam) {
        EnterCriticalSection(&relay->m_lock);
        relay->m_settingChanges.push_back(reinterpret_cast<const char*>(lParam));
        LeaveCriticalSection(&relay->m_lock);
    }
    if (message != WM_COPYDATA || !relay) return DefWindowProcA(window, message, wParam, lParam);
    const auto* call = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // A shorter record is enough if it reaches past the field read: the tip ends at 16 + 128 * 2 =
    // 272 bytes.
    if ((call->dwData == NIM_ADD || call->dwData == NIM_MODIFY) && call->cbData >= offsetof(WineNotifyData, state)) {
        const auto* record = static_cast<const WineNotifyData*>(call->lpData);
        if (record->flags & NIF_TIP) {
            EnterCriticalSection(&relay->m_lock);
            relay->m_tips.push_back(ansi(record->tip, 128));
            LeaveCriticalSection(&relay->m_lock);
        }
    }
    // The icon's size stands at the very end, so this needs the whole record.
    if ((call->dwData == NIM_ADD || call->dwData == NIM_MODIFY) && call->cbData >= sizeof(WineNotifyData)) {
        const auto* record = static_cast<const WineNotifyData*>(call->lpData);
        // The icon's owner and callback come with its add: a change carries only what it changes.
        if (call->dwData == NIM_ADD) {
            EnterCriticalSection(&relay->m_lock);
            relay->m_iconWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(record->window));
            relay->m_iconId = record->id;
            relay->m_callbackMessage = record->callbackMessage;
            LeaveCriticalSection(&relay->m_lock);
        }
        if (record->flags & NIF_ICON) {
            EnterCriticalSection(&relay->m_lock);
            (call->dwData == NIM_ADD ? relay->m_addedIcons : relay->m_modifiedIcons)
                .push_back(SIZE{LONG(record->iconWidth), LONG(record->iconHeight)});
            LeaveCriticalSection(&relay->m_lock);
        }
    }
    if (call->dwData == NIM_MODIFY && call->cbData >= offsetof(WineNotifyData, timeout)) {
        const auto* record = static_cast<const WineNotifyData*>(call->lpData);
        if (record->flags & NIF_INFO) {
            EnterCriticalSection(&relay->m_lock);
            relay->m_balloons.push_back(ansi(record->info, 256));
            // One entry for each balloon, even without flags, keeps both lists in step.
            relay->m_balloonIcons.push_back(call->cbData >= offsetof(WineNotifyData, item) ? record->infoFlags
                                                                                           : ~DWORD(0));
            LeaveCriticalSection(&relay->m_lock);
        }
    }
    // Sent rather than posted: the data is valid only during the call, and the caller needs the
    // shell's answer. The lock is free by now, so readers don't wait for the shell.
    HWND shell = shellTray();
    return shell ? SendMessageA(shell, WM_COPYDATA, wParam, lParam) : FALSE;
}
