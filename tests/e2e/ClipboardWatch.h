#pragma once
#include <windows.h>

#include <vector>

// Clipboard as another program sees it.
class ClipboardWatch {
public:
    ClipboardWatch();
    ~ClipboardWatch();
    // How much the sequence number moves for one capture's clipboard copy, measured by doing one
    // and letting the sequence settle, as settledDelta counts a capture's.
    DWORD deltaOfOneCopy();
    DWORD sequence() const { return GetClipboardSequenceNumber(); }
    // How far the sequence has moved from before, once it has moved and then stayed still for
    // 700 ms (a second, unwanted copy would move it again); 0 when it did not move in time.
    DWORD settledDelta(DWORD before, DWORD timeoutMs = 5000) const;
    // One copy of its own, left to settle, once in the process (the constructor's).
    void warmUp();
    std::vector<unsigned char> dib();
    HWND window() const { return m_window; }

private:
    HWND m_window;
};
