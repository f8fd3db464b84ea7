#pragma once
// Helpers that run this very test program a second time as another process.
#include <windows.h>

#include <string>
#include <vector>

// Reads the CF_DIB block from a separate process; empty when there is none.
std::vector<unsigned char> readClipboardElsewhere();

// Keeps the clipboard open in a separate process for its lifetime.
class ClipboardHolder {
public:
    ClipboardHolder();
    ~ClipboardHolder();
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    bool holding() const { return m_holding; }
    // Lets the clipboard go and waits until the other process has ended.
    void release();

private:
    HANDLE m_release = nullptr;
    PROCESS_INFORMATION m_process{};
    bool m_holding = false;
};

// Runs this program with the given arguments and returns its exit code (or -1).
int runSelf(const std::string& arguments, DWORD timeoutMs = 10000);
