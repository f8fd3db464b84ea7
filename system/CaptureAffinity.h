#pragma once
#include <windows.h>

// Asks the system to leave a window of ours out of every screen capture, ours and other programs',
// where it can be trusted to: WDA_EXCLUDEFROMCAPTURE, from Windows 10 2004 (build 19041) on. True
// when the system now leaves the window out; elsewhere the window is not asked at all, and the
// caller keeps it out of its own grabs.
bool leaveOutOfCaptures(HWND window);
