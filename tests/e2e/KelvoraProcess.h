#pragma once
// Drives the real kelvora.exe from a test: start, wait, exit, and the program's windows.
#include <windows.h>

#include <string>

// The rest of the driver, so that one include gives a test all of it.
#include "ClipboardWatch.h"
#include "Input.h"
#include "Shell.h"
#include "TrayRelay.h"
#include "Wait.h"

std::string kelvoraExePath();    // bin\kelvora.exe of this build
std::string userConfigFolder();  // %APPDATA%\Kelvora
void removeFolder(const std::string& folder);
void removeFolder(const std::wstring& folder);
void killStrayKelvoras();  // every kelvora.exe still running in this prefix
int countKelvoras();

class KelvoraProcess {
public:
    // Any other program too (an installer, say), with its arguments.
    KelvoraProcess(const std::string& workDir, const std::string& exe = kelvoraExePath(),
                   const std::string& arguments = "");
    // Started by Wine's own loader from a Unix shell in the program's folder, for a program path
    // longer than CreateProcess takes, or with shell assignments for it alone (unixEnvironment, e.g.
    // "WINEDLLOVERRIDES='...'", which Wine takes from the test's Unix environment even where an
    // environment block given to CreateProcess says otherwise); the process is then found through
    // its handler window.
    struct ThroughWineLoader {};
    KelvoraProcess(ThroughWineLoader, const std::string& exe, const std::string& unixEnvironment = "");
    // Started from a command line, as the logon starts the Run key's values, through the wide call:
    // a path outside the ANSI code page has no ANSI form to start it by.
    struct FromCommandLine {};
    KelvoraProcess(FromCommandLine, const std::wstring& commandLine, const std::wstring& workDir);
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

// kelvora.exe as a script calls it: with its arguments, in that folder, its standard output and
// standard error each going to a file of the test's own (its standard input none), as a batch
// file's redirection gives them.
class KelvoraCommand {
public:
    KelvoraCommand(const std::string& workDir, const std::string& arguments);
    ~KelvoraCommand();
    KelvoraCommand(const KelvoraCommand&) = delete;
    KelvoraCommand& operator=(const KelvoraCommand&) = delete;

    bool started() const { return m_process.hProcess != nullptr; }
    DWORD processId() const { return m_process.dwProcessId; }
    // The exit code once it has ended (-2: not within the time; it is then ended).
    int wait(DWORD timeoutMs = 20000);
    // What it wrote there, once it has ended.
    std::string out() const { return written(m_out); }
    std::string err() const { return written(m_err); }

private:
    static std::string written(HANDLE file);
    PROCESS_INFORMATION m_process{};
    HANDLE m_out = INVALID_HANDLE_VALUE;
    HANDLE m_err = INVALID_HANDLE_VALUE;
};
