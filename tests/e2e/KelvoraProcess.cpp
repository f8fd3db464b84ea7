#include "KelvoraProcess.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstring>

#include "resources/resource.h"

namespace {
std::string moduleFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

template <typename Visit>
void forEachKelvora(Visit visit) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, "kelvora.exe") == 0) visit(entry.th32ProcessID);
    CloseHandle(snapshot);
}
}  // namespace

std::string kelvoraExePath() { return moduleFolder() + "\\..\\bin\\kelvora.exe"; }

std::string userConfigFolder() {
    char appData[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK) return "";
    return std::string(appData) + "\\Kelvora";
}

namespace {
// Wide calls: Wine's ANSI ones stop at MAX_PATH even in the long \\?\ form.
void removeFolderW(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
            const std::wstring path = folder + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeFolderW(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}
}  // namespace

void removeFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::wstring wide(folder.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, folder.c_str(), int(folder.size()), &wide[0], int(wide.size())));
    // The long form reaches paths beyond MAX_PATH too.
    const bool full = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
    removeFolderW(full ? L"\\\\?\\" + wide : wide);
}

void killStrayKelvoras() {
    forEachKelvora([](DWORD pid) {
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            TerminateProcess(p, 99);
            WaitForSingleObject(p, 5000);
            CloseHandle(p);
        }
    });
}

int countKelvoras() {
    int n = 0;
    forEachKelvora([&](DWORD) { ++n; });
    return n;
}

KelvoraProcess::KelvoraProcess(const std::string& workDir, const std::string& exe, const std::string& arguments) {
    std::string command = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(), &si,
                        &m_process))
        m_process = PROCESS_INFORMATION{};
}

KelvoraProcess::KelvoraProcess(ThroughWineLoader, const std::string& exe) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    const size_t slash = exe.rfind('\\');
    if (!unixName || slash == std::string::npos) return;
    std::wstring folder(slash, L'\0');
    MultiByteToWideChar(CP_ACP, 0, exe.c_str(), int(slash), &folder[0], int(slash));
    char* unixFolder = unixName(folder.c_str());
    if (!unixFolder) return;
    std::string command = "/bin/sh -c \"cd '" + std::string(unixFolder) + "' && exec wine ./" + exe.substr(slash + 1) + "\"";
    HeapFree(GetProcessHeap(), 0, unixFolder);
    if (!startUnixProgram(command)) return;
    HWND window = nullptr;
    if (!waitFor([&] { return (window = FindWindowA("KLVMessageHandlerWndClass", nullptr)) != nullptr; }, 15000)) return;
    GetWindowThreadProcessId(window, &m_process.dwProcessId);
    m_process.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, m_process.dwProcessId);
}

KelvoraProcess::~KelvoraProcess() {
    if (!m_process.hProcess) return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT && close(5000) == -2) {
        TerminateProcess(m_process.hProcess, 98);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

HWND KelvoraProcess::handler() const {
    HWND window = FindWindowA("KLVMessageHandlerWndClass", "Kelvora MSG Handler Window");
    DWORD pid = 0;
    if (window) GetWindowThreadProcessId(window, &pid);
    return pid == m_process.dwProcessId ? window : nullptr;
}

bool KelvoraProcess::waitReady(DWORD timeoutMs) {
    if (!started()) return false;
    if (!waitFor([&] { return handler() != nullptr; }, timeoutMs)) return false;
    return WaitForInputIdle(m_process.hProcess, timeoutMs) == 0;
}

int KelvoraProcess::waitExit(DWORD timeoutMs) {
    if (!waitFor([&] { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs)) return -2;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<int>(code);
}

int KelvoraProcess::close(DWORD timeoutMs) {
    if (HWND window = handler()) PostMessageA(window, WM_CLOSE, 0, 0);
    return waitExit(timeoutMs);
}

namespace {
struct WindowSearch {
    DWORD pid;
    const char* className;
    const char* title;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto& s = *reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char text[256];
    if (pid != s.pid || !IsWindowVisible(window)) return TRUE;
    if (!GetClassNameA(window, text, sizeof text) || std::strcmp(text, s.className) != 0) return TRUE;
    GetWindowTextA(window, text, sizeof text);
    if (s.title && std::strcmp(text, s.title) != 0) return TRUE;
    s.found = window;
    return FALSE;
}
}  // namespace

HWND KelvoraProcess::visibleWindow(const char* className, const char* title) const {
    WindowSearch search{m_process.dwProcessId, className, title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {
bool notifyIcon(DWORD command, HWND window, UINT id) {
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V2_SIZE;  // 488 bytes, what every shell reads
    record.hWnd = window;
    record.uID = id;
    return Shell_NotifyIconA(command, &record) != FALSE;
}
}  // namespace

bool trayIconShown(HWND window, UINT id) { return notifyIcon(NIM_MODIFY, window, id); }

bool deleteTrayIcon(HWND window, UINT id) { return notifyIcon(NIM_DELETE, window, id); }

bool xdotool(const std::string& arguments) { return startUnixProgram("/usr/bin/xdotool " + arguments); }

bool startUnixProgram(std::string command) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // For a Unix program Wine fills these with stray values; closing them closed handles of ours
    // (stdout among them). Only handles that really name the new process and thread are closed.
    if (pi.dwProcessId && GetProcessId(pi.hProcess) == pi.dwProcessId) CloseHandle(pi.hProcess);
    if (pi.dwThreadId && GetThreadId(pi.hThread) == pi.dwThreadId) CloseHandle(pi.hThread);
    return true;
}

POINT trayIconCentre() {
    RECT bar{0, GetSystemMetrics(SM_CYSCREEN) - 20, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND tray = shellTray()) GetWindowRect(tray, &bar);
    return POINT{bar.right - 10, (bar.top + bar.bottom) / 2};
}

bool clickAt(POINT point, int clicks) {
    return xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click --repeat " +
                   std::to_string(clicks) + " --delay 80 1");
}

bool clickOn(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    return clickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

namespace {
// Down presses from a freshly opened tray menu to the item of that command, read from the
// program's menu resource: the first Down selects the first item, and Down skips separators.
// 0 when the menu has no such item.
int downsToMenuCommand(UINT command) {
    HMODULE exe = LoadLibraryExA(kelvoraExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMENU menu = exe ? LoadMenuA(exe, MAKEINTRESOURCEA(IDR_CONTEXT_MENU)) : nullptr;
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    int downs = 0, found = 0;
    for (int position = 0; popup && !found && position < GetMenuItemCount(popup); ++position) {
        if (GetMenuState(popup, position, MF_BYPOSITION) & MF_SEPARATOR) continue;
        ++downs;
        if (GetMenuItemID(popup, position) == command) found = downs;
    }
    if (menu) DestroyMenu(menu);
    if (exe) FreeLibrary(exe);
    return found;
}
}  // namespace

bool chooseFromTrayMenu(const KelvoraProcess& kelvora, UINT command) {
    const int downs = command ? downsToMenuCommand(command) : 0;
    const POINT icon = trayIconCentre();
    const auto menuShown = [&] { return kelvora.visibleWindow("#32768") != nullptr; };
    if ((command && !downs) ||
        !xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3") ||
        !waitFor(menuShown))
        return false;
    for (int i = 0; i < downs; ++i) pressKeys({VK_DOWN});
    pressKeys({WORD(command ? VK_RETURN : VK_ESCAPE)});
    return waitFor([&] { return !menuShown(); });
}

HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void typeText(const std::string& text) {
    // In small batches: Wine drops the tail of a long one.
    if (text.size() > 32) {
        for (size_t at = 0; at < text.size(); at += 32) typeText(text.substr(at, 32));
        return;
    }
    std::vector<INPUT> inputs;
    for (char c : text) {
        wchar_t unit = 0;
        MultiByteToWideChar(1252, 0, &c, 1, &unit, 1);
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = unit;
            in.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(in);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

namespace {
struct BalloonSearch {
    DWORD shellPid;
    HWND found;
};

BOOL CALLBACK matchBalloon(HWND window, LPARAM param) {
    auto& s = *reinterpret_cast<BalloonSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[64];
    // The icon's plain tooltip is a tooltip window of the shell too; only the balloon has TTS_BALLOON.
    if (pid != s.shellPid || !IsWindowVisible(window) || !GetClassNameA(window, name, sizeof name) ||
        std::strcmp(name, "tooltips_class32") != 0 || !(GetWindowLongA(window, GWL_STYLE) & TTS_BALLOON))
        return TRUE;
    s.found = window;
    return FALSE;
}

// Memory inside another process, for the messages of a control there that take pointers.
class RemoteBlock {
public:
    RemoteBlock(DWORD pid, SIZE_T size)
        : m_process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)),
          m_address(m_process ? VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                              : nullptr) {}
    ~RemoteBlock() {
        if (m_address) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        if (m_process) CloseHandle(m_process);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    char* at(SIZE_T offset) const { return static_cast<char*>(m_address) + offset; }
    bool valid() const { return m_address != nullptr; }
    bool write(SIZE_T offset, const void* data, SIZE_T size) const {
        return WriteProcessMemory(m_process, at(offset), data, size, nullptr) != FALSE;
    }
    bool read(SIZE_T offset, void* data, SIZE_T size) const {
        return ReadProcessMemory(m_process, at(offset), data, size, nullptr) != FALSE;
    }

private:
    HANDLE m_process;
    void* m_address;
};
}  // namespace

HWND shownBalloon() {
    BalloonSearch search{0, nullptr};
    if (HWND tray = shellTray()) GetWindowThreadProcessId(tray, &search.shellPid);
    if (search.shellPid) EnumWindows(matchBalloon, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string shownBalloonText() {
    // Wine's shell shows a balloon as a tooltip control of its own with one tool, whose window text
    // is empty; the tool's text is fetched with TTM_ENUMTOOLSW into memory of the shell's process.
    BalloonSearch search{0, shownBalloon()};
    if (!search.found) return "";
    GetWindowThreadProcessId(search.found, &search.shellPid);
    constexpr SIZE_T kTextOffset = 256, kTextChars = 1024;  // a tool's text holds up to 1024 characters
    RemoteBlock block(search.shellPid, kTextOffset + kTextChars * sizeof(wchar_t));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = reinterpret_cast<LPWSTR>(block.at(kTextOffset));
    const wchar_t none = 0;
    if (!block.valid() || !block.write(0, &tool, sizeof tool) || !block.write(kTextOffset, &none, sizeof none) ||
        !SendMessageW(search.found, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(block.at(0))))
        return "";
    std::vector<wchar_t> text(kTextChars + 1, 0);
    if (!block.read(kTextOffset, text.data(), kTextChars * sizeof(wchar_t))) return "";
    char ansi[kTextChars * 2] = {};
    WideCharToMultiByte(1252, 0, text.data(), -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

HWND shellTray() {
    for (HWND tray = FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr); tray;
         tray = FindWindowExA(nullptr, tray, "Shell_TrayWnd", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(tray, &pid);
        if (pid != GetCurrentProcessId()) return tray;  // not a TrayRelay of this test
    }
    return nullptr;
}

namespace {
// What Wine's Shell_NotifyIcon sends the shell as WM_COPYDATA (dwData: the NIM_ command): the
// record in a layout of its own, the icon's bits after it.
struct WineNotifyData {
    LONG window;
    UINT id;
    UINT flags;
    UINT callbackMessage;
    WCHAR tip[128];
    DWORD state;
    DWORD stateMask;
    WCHAR info[256];
};
}  // namespace

TrayRelay::TrayRelay() : m_ready(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&m_lock);
    m_thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (m_thread) WaitForSingleObject(m_ready, 5000);
    if (m_window) SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TrayRelay::~TrayRelay() {
    if (m_window) PostMessageA(m_window, WM_CLOSE, 0, 0);
    if (m_thread) {
        WaitForSingleObject(m_thread, 5000);
        CloseHandle(m_thread);
    }
    CloseHandle(m_ready);
    DeleteCriticalSection(&m_lock);
}

bool TrayRelay::inFront() const { return m_window && FindWindowA("Shell_TrayWnd", nullptr) == m_window; }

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
    SetEvent(relay->m_ready);
    MSG msg;
    while (relay->m_window && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

LRESULT CALLBACK TrayRelay::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* relay = reinterpret_cast<TrayRelay*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message != WM_COPYDATA || !relay) return DefWindowProcA(window, message, wParam, lParam);
    const auto* call = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (call->dwData == NIM_MODIFY && call->cbData >= sizeof(WineNotifyData)) {
        const auto* record = static_cast<const WineNotifyData*>(call->lpData);
        if (record->flags & NIF_INFO) {
            char text[512] = {};
            WideCharToMultiByte(1252, 0, record->info, int(wcsnlen(record->info, 256)), text, sizeof text - 1,
                                nullptr, nullptr);
            EnterCriticalSection(&relay->m_lock);
            relay->m_balloons.push_back(text);
            LeaveCriticalSection(&relay->m_lock);
        }
    }
    HWND shell = shellTray();
    return shell ? SendMessageA(shell, WM_COPYDATA, wParam, lParam) : FALSE;
}

void pressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD vk : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
        inputs.push_back(in);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *--it;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(in.ki.wVk, 0));
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

namespace {
// The X keysym of a key of a hotkey, or "" when it has none here.
std::string xKeyName(WORD vk) {
    switch (vk) {
    case VK_CONTROL: return "ctrl";
    case VK_SHIFT: return "shift";
    case VK_MENU: return "alt";
    case VK_SNAPSHOT: return "Print";
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(std::tolower(vk)));
    if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
    return "";
}

bool inVirtualDesktop() {
    char name[64] = {};
    DWORD size = sizeof name;
    return RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer", "Desktop", RRF_RT_REG_SZ, nullptr, name,
                        &size) == ERROR_SUCCESS &&
           name[0];
}
}  // namespace

// Whenever a Wine window gets the X focus or the pointer (FocusIn or EnterNotify, then
// KeymapNotify), Wine's X11 driver sets the state of every key to what X's keymap says. X never
// saw a key of SendInput, so a Ctrl of SendInput that is down at that moment is put up. As a
// region selector closes, the pointer enters the window below it and Wine activates the program's
// window selector button; a Ctrl+Print sent right then could lose its Ctrl, and the program saw
// Print alone (a whole-screen copy, no selector). Keys that X itself presses (xdotool, XTEST) are
// in its keymap and keep their state. Without the virtual desktop X hands keys to Wine only while
// a Wine window has the X focus, which nothing here ensures: there SendInput stays.
bool pressHotkey(std::initializer_list<WORD> keys) {
    if (!inVirtualDesktop()) {
        pressKeys(keys);
        return true;
    }
    std::string chord;
    for (WORD vk : keys) {
        const std::string name = xKeyName(vk);
        if (name.empty()) return false;
        chord += (chord.empty() ? "" : "+") + name;
    }
    return xdotool("key " + chord);
}

bool hotkeyHeldElsewhere(UINT modifiers, UINT key) {
    const int probeId = 0x7FF0;
    if (RegisterHotKey(nullptr, probeId, modifiers, key)) {
        UnregisterHotKey(nullptr, probeId);
        return false;
    }
    return GetLastError() == 1409;  // ERROR_HOTKEY_ALREADY_REGISTERED
}

ClipboardWatch::ClipboardWatch()
    : m_window(CreateWindowExA(0, "STATIC", "clipboard watch", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {}

ClipboardWatch::~ClipboardWatch() { DestroyWindow(m_window); }

DWORD ClipboardWatch::deltaOfOneCopy() {
    const DWORD before = sequence();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 44);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 2835, 2835, 0, 0};
    GlobalUnlock(block);
    if (OpenClipboard(m_window)) {
        EmptyClipboard();
        if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
    return sequence() - before;
}

DWORD ClipboardWatch::settledDelta(DWORD before, DWORD timeoutMs) const {
    if (!waitFor([&] { return sequence() != before; }, timeoutMs)) return 0;
    DWORD last = sequence();
    // Bounded: it returns false until the time is up, noting every further move on the way.
    waitFor([&] {
        last = sequence();
        return false;
    }, 700);
    return last - before;
}

std::vector<unsigned char> ClipboardWatch::dib() {
    std::vector<unsigned char> bytes;
    if (!waitFor([&] { return OpenClipboard(m_window) != FALSE; }, 3000)) return bytes;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        const auto* p = static_cast<const unsigned char*>(GlobalLock(data));
        if (p) bytes.assign(p, p + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}
