#pragma once
#include <windows.h>

#include <functional>
#include <vector>

// What a command of the tray menu does to the screen (a capture, the region selector's frozen
// picture), held until the menu is gone from it: it runs once no menu is open and the wait since
// the last one closed has passed. A menu opened again meanwhile holds it until that one too has
// closed and had its time to go; the work runs in the order it came.
class AfterMenuQueue {
public:
    // The wait runs on a timer of the window: ticks come as WM_TIMER with timerId (then onTimer).
    AfterMenuQueue(HWND window, UINT_PTR timerId, UINT waitMs) : m_window(window), m_timer(timerId), m_waitMs(waitMs) {}
    ~AfterMenuQueue();
    AfterMenuQueue(const AfterMenuQueue&) = delete;
    AfterMenuQueue& operator=(const AfterMenuQueue&) = delete;

    void menuOpened();
    void menuClosed();
    bool menuOpen() const { return m_menuOpen; }
    // Runs work once no menu is open and the wait has passed; the wait starts again from now.
    void add(std::function<void()> work);
    // True when the timer was this queue's.
    bool onTimer(UINT_PTR id);

private:
    void startWait();

    const HWND m_window;
    const UINT_PTR m_timer;
    const UINT m_waitMs;
    bool m_menuOpen = false;
    std::vector<std::function<void()>> m_work;
};
