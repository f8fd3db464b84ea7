#pragma once
// Each end-to-end test starts from no Kelvora running, no per-user configuration and an empty
// scratch folder, and leaves the same behind, also when it fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClipboardWatch.h"
#include "Input.h"
#include "KelvoraProcess.h"
#include "Shell.h"
#include "TrayRelay.h"
#include "Wait.h"
#include "WindowFinder.h"

class E2e : public ::testing::Test {
protected:
    void SetUp() override {
        killStrayKelvoras();
        removeFolder(userConfigFolder());
        char full[MAX_PATH];
        GetFullPathNameA("kv_e2e", MAX_PATH, full, nullptr);
        m_scratch = full;
        removeFolder(m_scratch);
        CreateDirectoryA(m_scratch.c_str(), nullptr);
    }
    void TearDown() override {
        killStrayKelvoras();
        removeFolder(userConfigFolder());
        removeFolder(m_scratch);
    }
    // The per-user configuration file, as a test writes it before a start or reads it after.
    static std::string userConfigFile() { return userConfigFolder() + "\\klv.ini"; }
    static void writeFile(const std::string& path, const std::string& bytes);
    static std::string readFile(const std::string& path);
    static void writeUserConfig(const std::string& bytes) {
        CreateDirectoryA(userConfigFolder().c_str(), nullptr);
        writeFile(userConfigFile(), bytes);
    }
    // The program and its library copied into a folder of their own (made if missing).
    static bool copyProgramTo(const std::string& folder);
    // One value of the configuration file on disk; "<none>" when the key is not there.
    static std::string configValue(const std::string& key);
    std::string m_scratch;
};

// A test of the running program, started in the scratch folder and ready, with how far one
// clipboard copy moves the clipboard's sequence: a capture is expected to move it that far.
class RunningKelvora : public E2e {
protected:
    void TearDown() override {
        m_kelvora.reset();
        E2e::TearDown();
    }
    // The program started (anew, over the configuration file as it is now) and waited for.
    void startKelvora() {
        m_kelvora.reset();
        m_kelvora = std::make_unique<KelvoraProcess>(m_scratch);
        ASSERT_TRUE(m_kelvora->waitReady());
    }
    // That, then one copy of the test's own, to learn how far one copy moves the sequence.
    void startKelvoraAndMeasureOneCopy() {
        ASSERT_NO_FATAL_FAILURE(startKelvora());
        m_oneCopy = m_clip.deltaOfOneCopy();
        ASSERT_GT(m_oneCopy, 0u);
    }
    std::unique_ptr<KelvoraProcess> m_kelvora;
    ClipboardWatch m_clip;
    DWORD m_oneCopy = 0;
};

// Files of the folder that match the pattern.
inline int countFiles(const std::string& pattern) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return n;
}

inline bool E2e::copyProgramTo(const std::string& folder) {
    const std::string exe = kelvoraExePath();
    const std::string bin = exe.substr(0, exe.rfind('\\'));
    CreateDirectoryA(folder.c_str(), nullptr);
    return CopyFileA(exe.c_str(), (folder + "\\kelvora.exe").c_str(), FALSE) &&
           CopyFileA((bin + "\\FreeImage.dll").c_str(), (folder + "\\FreeImage.dll").c_str(), FALSE);
}

inline std::string E2e::configValue(const std::string& key) {
    const std::string text = "\r\n" + readFile(userConfigFile());
    const size_t at = text.find("\r\n" + key + "=");
    if (at == std::string::npos) return "<none>";
    const size_t begin = at + 3 + key.size();
    return text.substr(begin, text.find("\r\n", begin) - begin);
}

inline void E2e::writeFile(const std::string& path, const std::string& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

inline std::string E2e::readFile(const std::string& path) {
    std::string bytes;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(f);
    return bytes;
}
