#pragma once
#include <windows.h>

#include <string>

#include "resource.h"

// One of the program's texts from the string table of its exe, as the ANSI calls give it
// (Windows-1252); empty where the table lacks it.
inline std::string loadText(UINT id) {
    char buffer[1024];
    const int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

// The same with %1 in place of the given text.
inline std::string loadText(UINT id, const std::string& first) {
    std::string text = loadText(id);
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, first);
    return text;
}
