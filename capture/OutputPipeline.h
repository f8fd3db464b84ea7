#pragma once
#include <windows.h>

#include <string>

#include "LostCapture.h"

class ScreenCapture;
struct OutputOptions;

// The window's title, possibly empty.
std::string windowTitle(HWND window);

// Saves and/or copies the capture as the options say; capturedWindow is null for screen and
// region captures. The owner window becomes the clipboard owner.
Delivery deliverCapture(HWND owner, HWND capturedWindow, const OutputOptions& options, ScreenCapture& capture);
