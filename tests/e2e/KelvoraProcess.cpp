#include "KelvoraProcess.h"

#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstring>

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

void removeFolder(const std::string& folder) {
    if (folder.empty()) return;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, "..")) continue;
            const std::string path = folder + "\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeFolder(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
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

bool xdotool(const std::string& arguments) {
    std::string command = "/usr/bin/xdotool " + arguments;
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
