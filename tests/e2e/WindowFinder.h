#pragma once
// A process's windows (the program's, the shell's, the test's own) found by class, title,
// visibility and style.
#include <windows.h>

#include <vector>

struct WindowQuery {
    DWORD processId = 0;
    const char* className = nullptr;  // any class when null
    const char* title = nullptr;      // any title when null
    bool visibleOnly = true;
    LONG styleBits = 0;         // style bits a window must all have
    HWND owner = nullptr;       // when given, only windows this window owns
    bool withChildren = false;  // the child windows of every top-level window too
    HWND parent = nullptr;      // when given: this window's descendants, not the top-level windows
};

// Every window that answers the query, in the order the system enumerates them (top-level
// windows front to back, each one's children after it).
std::vector<HWND> findWindows(const WindowQuery& query);
// The first of them, or null.
HWND findWindow(const WindowQuery& query);
int countWindows(const WindowQuery& query);
