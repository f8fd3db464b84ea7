#pragma once
#include <windows.h>

// The shell's "TaskbarCreated" broadcast, registered during static initialisation.
extern const UINT taskbarCreatedMessage;

// Registers the class and creates the hidden window that receives every hotkey, command,
// timer and selector message; null when it cannot be created.
HWND createMessageHandlerWindow(HINSTANCE instance);

LRESULT CALLBACK messageHandlerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
