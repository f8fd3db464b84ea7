#pragma once
#include <windows.h>

// Waits up to timeoutMs for the condition, handling this thread's messages meanwhile.
template <typename Condition>
bool waitFor(Condition condition, DWORD timeoutMs = 5000) {
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}
