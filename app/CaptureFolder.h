#pragma once
#include <windows.h>

#include <string>

// Opens Explorer at a folder: with the file selected where the file lies in that folder and is
// there still, else the folder alone. False when the system could be asked for neither.
bool showCaptureFolder(HWND owner, const std::string& folder, const std::string& file);
