#pragma once
#include <windows.h>

#include <string>

#include "LostCapture.h"

class ScreenCapture;
struct Settings;

// The window's title, possibly empty.
std::string windowTitle(HWND window);

// Saves and/or copies the capture as the settings say; capturedWindow is null for screen and
// region captures. The owner window becomes the clipboard owner.
Delivery deliverCapture(HWND owner, HWND capturedWindow, const Settings& settings, ScreenCapture& capture);
