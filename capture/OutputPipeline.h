#pragma once
#include <windows.h>

#include <string>

#include "LostCapture.h"

class Picture;
class ScreenCapture;
struct OutputOptions;

// The window's title, possibly empty.
std::string windowTitle(HWND window);

// The file half of a delivery, where the options ask for one: a numbered file named after the
// picture's window title or the base name. Any thread may run it on a picture it holds alone.
void savePicture(const OutputOptions& options, Picture& picture, Delivery& delivery);

// The clipboard half, where the options ask for it; the owner window becomes the clipboard owner,
// so it runs on that window's thread.
void copyPicture(HWND owner, const OutputOptions& options, Picture& picture, Delivery& delivery);

// Both at once: saves and/or copies the capture as the options say; capturedWindow is null for
// screen and region captures.
Delivery deliverCapture(HWND owner, HWND capturedWindow, const OutputOptions& options, ScreenCapture& capture);
