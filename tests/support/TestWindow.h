#pragma once
// A top-level test window painted from a pixel pattern, so tests know every pixel it shows.
// It lives on a thread of its own, as another program's window would: it repaints while the
// test's thread waits or sleeps.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using Pattern = std::function<COLORREF(int x, int y)>;

class TestWindow {
public:
    // onPrintClient: what the window paints for WM_PRINTCLIENT (PrintWindow); none paints nothing.
    TestWindow(int x, int y, int w, int h, Pattern onPaint, Pattern onPrintClient = nullptr,
               const char* title = "Kelvora test window", DWORD exStyle = WS_EX_TOPMOST);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Waits (bounded) until the screen shows the window's pattern at the given window point.
    bool waitShown(int x, int y, int timeoutMs = 3000) const;
    // A child control of one colour at (x, y) of its parent (this window or one of its controls),
    // made on the window's own thread like the rest of the window.
    HWND addChild(HWND parent, int x, int y, int w, int h, COLORREF colour, bool shown = true);

    Pattern m_paint;
    Pattern m_printClient;
    // WM_KEYDOWN of Escape that reached the window (it has the keyboard when it is in front).
    std::atomic<int> m_escapeKeyDowns{0};
    // Characters typed into the window (WM_CHAR), as into an editor the user types in.
    std::atomic<int> m_charsTyped{0};

private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
    void paintPattern(HDC dc, const Pattern& pattern) const;
    void run(int x, int y, const char* title, DWORD exStyle, HANDLE created);
    HWND m_hwnd = nullptr;
    int m_w, m_h;
    std::thread m_thread;
};

// Handles pending messages of this thread for a moment.
void pumpMessages(int milliseconds = 0);

// A hidden 1x1 popup of the test's own, of a class registered here with that procedure, which finds
// `self` in GWLP_USERDATA: the owner a selector of the test's own notifies. Null when it fails.
HWND createOwnerWindow(const char* className, const char* title, WNDPROC procedure, void* self);

COLORREF screenPixel(int x, int y);
