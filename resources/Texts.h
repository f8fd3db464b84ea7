#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

#include "resource.h"

// One of the program's texts from the string table of its exe, as the ANSI calls give it
// (Windows-1252); empty where the table lacks it.
inline std::string loadText(UINT id) {
    char buffer[1024];
    const int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

// The text with each %1, %2, ... replaced by the value of that place: one sentence stays one entry of
// the table, whatever a language does with the order of its parts. A value's own "%1" stays as it is.
inline std::string loadText(UINT id, std::initializer_list<std::string> values) {
    const std::string text = loadText(id);
    std::string filled;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t place = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : values.size();
        if (text[i] == '%' && place < values.size()) {
            filled += values.begin()[place];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}
