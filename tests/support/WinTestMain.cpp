/*
 * Lets a test executable start itself again as a second process that reads the clipboard or holds
 * it open, and otherwise runs the tests. main picks the role from the arguments. The reading
 * process hands its result back through a file and its exit code, while the holding one is steered
 * by two named events. The starting side handles its window messages while it waits, so neither
 * process blocks the other.
 */
#include "WinTestMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

std::string selfPath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

bool startSelf(const std::string& arguments, PROCESS_INFORMATION& pi) {
    // The path is quoted so that spaces in it do not split it; the arguments are passed as they
    // are, so "--dump-clipboard a.bin" gives the new process an argc of 3.
    std::string command = "\"" + selfPath() + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
}

// Waits for the handle while handling this thread's messages: the clipboard may ask our
// windows for something while another process reads it.
bool waitPumping(HANDLE handle, DWORD timeoutMs) {
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        const LONG left = static_cast<LONG>(end - GetTickCount());
        if (left <= 0) return false;
        const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) return true;
        // WAIT_OBJECT_0 + 1 means that messages arrived, one past the single handle; any other
        // result is a timeout or an error. The queue is then emptied, since messages already
        // peeked at no longer wake the wait.
        if (r != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

int dumpClipboard(const char* file) {
    if (!OpenClipboard(nullptr)) return 3;
    std::FILE* out = std::fopen(file, "wb");
    HANDLE data = GetClipboardData(CF_DIB);
    if (data && out) {
        const void* p = GlobalLock(data);
        // The handle still belongs to the clipboard, so it is copied out before CloseClipboard and
        // not freed. GlobalSize may exceed the size asked for at allocation, so trailing bytes can
        // follow the image.
        std::fwrite(p, 1, GlobalSize(data), out);
        GlobalUnlock(data);
    }
    if (out) std::fclose(out);
    CloseClipboard();
    return data ? 0 : 4;
}

int holdClipboard(const char* ready, const char* release) {
    HWND window = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!OpenClipboard(window)) return 3;
    HANDLE readyEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE releaseEvent = OpenEventA(SYNCHRONIZE, FALSE, release);
    SetEvent(readyEvent);
    // The limit frees the clipboard after 20 seconds even if the release event is never set.
    WaitForSingleObject(releaseEvent, 20000);
    CloseClipboard();
    CloseHandle(readyEvent);
    CloseHandle(releaseEvent);
    DestroyWindow(window);
    return 0;
}

}  // namespace

int runSelf(const std::string& arguments, DWORD timeoutMs) {
    PROCESS_INFORMATION pi{};
    if (!startSelf(arguments, pi)) return -1;
    // Stays -1 when the wait fails, so a timeout and a failed start look the same to the caller;
    // the 1 given to TerminateProcess is not reported.
    DWORD code = static_cast<DWORD>(-1);
    if (waitPumping(pi.hProcess, timeoutMs)) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

std::vector<unsigned char> readClipboardElsewhere() {
    char file[MAX_PATH];
    // The process id keeps test programs running side by side apart. The name is relative, and the
    // second process inherits the current directory, so both open the same file.
    std::snprintf(file, sizeof file, "kv_clip_%lu.bin", GetCurrentProcessId());
    std::vector<unsigned char> bytes;
    if (runSelf(std::string("--dump-clipboard ") + file) == 0) {
        if (std::FILE* in = std::fopen(file, "rb")) {
            unsigned char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(in);
        }
    }
    DeleteFileA(file);
    return bytes;
}

ClipboardHolder::ClipboardHolder() {
    char ready[64], release[64];
    std::snprintf(ready, sizeof ready, "kv_hold_ready_%lu", GetCurrentProcessId());
    std::snprintf(release, sizeof release, "kv_hold_release_%lu", GetCurrentProcessId());
    // Both events must exist before the second process starts, because it only opens them by name.
    HANDLE readyEvent = CreateEventA(nullptr, TRUE, FALSE, ready);
    m_release = CreateEventA(nullptr, TRUE, FALSE, release);
    if (startSelf(std::string("--hold-clipboard ") + ready + " " + release, m_process))
        m_holding = waitPumping(readyEvent, 10000);
    CloseHandle(readyEvent);
}

void ClipboardHolder::release() {
    SetEvent(m_release);
    if (m_process.hProcess) {
        waitPumping(m_process.hProcess, 10000);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
        // Clearing the handles makes a second call harmless, as when the destructor follows an
        // explicit release().
        m_process = PROCESS_INFORMATION{};
    }
    m_holding = false;
}

ClipboardHolder::~ClipboardHolder() {
    release();
    CloseHandle(m_release);
}

int main(int argc, char** argv) {
    // Checked before GoogleTest starts, so a helper process does its one job and returns its code
    // without running tests.
    if (argc == 3 && std::strcmp(argv[1], "--dump-clipboard") == 0) return dumpClipboard(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--hold-clipboard") == 0) return holdClipboard(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
