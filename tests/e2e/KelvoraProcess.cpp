/*
 * Starts kelvora.exe in one of several ways, finds its windows, and ends it and its leftover files
 * again. One class follows the program through its handler window: readiness, the close request
 * and the exit code all build on finding that window and on the process handle. The other runs it
 * as a command and reads its output back from two temporary files. A start that fails leaves the
 * process fields zero, which is what started() tests, so callers check that first. Destructors end
 * a process that still runs, so none outlives its test object.
 */
#include "KelvoraProcess.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstring>

#include "WindowFinder.h"
#include "resources/WindowNames.h"

namespace {
// Null asks for the running test's own executable; cutting at the last backslash leaves its
// folder.
std::string moduleFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

// Walks one snapshot of the process list and matches the image name without regard to case,
// whoever started the process. A visited process may have ended since the snapshot was taken.
template <typename Visit>
void forEachKelvora(Visit visit) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, "kelvora.exe") == 0) visit(entry.th32ProcessID);
    CloseHandle(snapshot);
}
}  // namespace

std::string kelvoraExePath() { return moduleFolder() + "\\..\\bin\\kelvora.exe"; }

std::string userConfigFolder() {
    char appData[MAX_PATH];
    // The empty result on failure is one that removeFolder ignores.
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
            // Following these two entries would recurse into the same folder again or climb into
            // its parent.
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
            const std::wstring path = folder + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeFolderW(path);
            } else {
                // DeleteFileW refuses a read-only file, so the attribute goes first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &data));
        // Closed before the folder is removed, as an open search handle keeps the folder in use.
        FindClose(find);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}
}  // namespace

void removeFolder(const std::string& folder) {
    if (folder.empty()) return;
    // One wide character per byte is room enough; the resize then cuts the string to the count
    // really converted.
    std::wstring wide(folder.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, folder.c_str(), int(folder.size()), &wide[0], int(wide.size())));
    removeFolder(wide);
}

void removeFolder(const std::wstring& folder) {
    // An empty name would become the pattern "\*", the root of the current drive.
    if (folder.empty()) return;
    // The long form reaches paths beyond MAX_PATH too.
    const bool full = folder.size() > 2 && folder[1] == L':' && folder[2] == L'\\';
    // Only a drive path such as C:\t gets the prefix; relative and network paths go through as
    // they are, since the prefix takes a full path literally.
    removeFolderW(full ? L"\\\\?\\" + folder : folder);
}

void killStrayKelvoras() {
    forEachKelvora([](DWORD pid) {
        // SYNCHRONIZE is what allows the wait below; termination is asynchronous, so each process
        // gets up to 5 s to be gone before the next is visited.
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

// The shell changes to the folder and starts the program by its short relative name, so the long
// path is never passed to CreateProcess. No process handle comes back: the id is taken from the
// first window of the handler class, so no other Kelvora may be running then.
KelvoraProcess::KelvoraProcess(ThroughWineLoader, const std::string& exe, const std::string& unixEnvironment) {
    const size_t slash = exe.rfind('\\');
    if (slash == std::string::npos) return;
    const std::string unixFolder = unixFileName(exe.substr(0, slash));
    if (unixFolder.empty()) return;
    std::string command =
        "/bin/sh -c \"cd '" + unixFolder + "' && " + unixEnvironment + " exec wine ./" + exe.substr(slash + 1) + "\"";
    if (!startUnixProgram(command)) return;
    HWND window = nullptr;
    if (!waitFor([&] { return (window = FindWindowA(HANDLER_WINDOW_CLASS, nullptr)) != nullptr; }, 15000)) return;
    GetWindowThreadProcessId(window, &m_process.dwProcessId);
    m_process.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, m_process.dwProcessId);
}

KelvoraProcess::KelvoraProcess(FromCommandLine, const std::wstring& commandLine, const std::wstring& workDir) {
    std::wstring command = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // With no application name, the system takes the program from the command line itself, so its
    // quoting counts. The call may write to that buffer, hence the copy.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(), &si, &m_process))
        m_process = PROCESS_INFORMATION{};
}

KelvoraProcess::~KelvoraProcess() {
    if (!m_process.hProcess) return;
    // Asks a running program to close first, and terminates it only when 5 s pass without an exit.
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT && close(5000) == -2) {
        TerminateProcess(m_process.hProcess, 98);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

// Null as well when the window found belongs to another process. Without a window pid stays 0, and
// the result is null either way.
HWND KelvoraProcess::handler() const {
    HWND window = FindWindowA(HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE);
    DWORD pid = 0;
    if (window) GetWindowThreadProcessId(window, &pid);
    return pid == m_process.dwProcessId ? window : nullptr;
}

// Each of the two waits gets the full timeout, so the default 15 s can add up to 30 s.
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

// Without a handler window nothing is posted, and this just waits for the exit.
int KelvoraProcess::close(DWORD timeoutMs) {
    if (HWND window = handler()) PostMessageA(window, WM_CLOSE, 0, 0);
    return waitExit(timeoutMs);
}

namespace {
// A file of the test's own that a child may write to: deleted when its last handle closes.
HANDLE inheritableTemporaryFile() {
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // The 0 makes the call create the file to claim a unique name; CREATE_ALWAYS then opens over
    // it.
    GetTempFileNameA(folder, "kvc", 0, path);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}
}  // namespace

KelvoraCommand::KelvoraCommand(const std::string& workDir, const std::string& arguments)
    : m_out(inheritableTemporaryFile()), m_err(inheritableTemporaryFile()) {
    if (m_out == INVALID_HANDLE_VALUE || m_err == INVALID_HANDLE_VALUE) return;
    const std::string exe = kelvoraExePath();
    std::string command = "\"" + exe + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = m_out;
    si.hStdError = m_err;
    // TRUE lets the child inherit the two file handles; without it the values in si would mean
    // nothing there.
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, workDir.c_str(), &si, &m_process))
        m_process = PROCESS_INFORMATION{};
}

KelvoraCommand::~KelvoraCommand() {
    if (m_process.hProcess) {
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 97);
        // Waits even after terminating, so that the child's own handles to the files are closed
        // too.
        WaitForSingleObject(m_process.hProcess, 5000);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    if (m_out != INVALID_HANDLE_VALUE) CloseHandle(m_out);
    if (m_err != INVALID_HANDLE_VALUE) CloseHandle(m_err);
}

// Gives -2 at once when the start failed.
int KelvoraCommand::wait(DWORD timeoutMs) {
    if (!m_process.hProcess) return -2;
    if (!waitFor([&] { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs)) {
        TerminateProcess(m_process.hProcess, 97);
        return -2;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<int>(code);
}

// Call it after the child has ended: both sides share one file position, so a read meanwhile would
// move where the child writes next. 5000 bytes arrive as 4096 and then 904.
std::string KelvoraCommand::written(HANDLE file) {
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    // The child's writes moved the shared position: read from the start.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    return bytes;
}

// Looks once without waiting; tests poll it for a menu or dialog to appear or go.
HWND KelvoraProcess::visibleWindow(const char* className, const char* title) const {
    WindowQuery query;
    query.processId = m_process.dwProcessId;
    query.className = className;
    query.title = title;
    return findWindow(query);
}
