#pragma once
#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "../system/SystemCalls.h"
#include "Language.h"
#include "resource.h"

// The user's display language as the system tells it; US English where it cannot.
inline LANGID displayLanguage() {
    const auto ask = systemCalls().getUserDefaultUILanguage;
    return ask ? ask() : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

namespace texts_detail {
inline std::optional<Language>& chosen() {
    static std::optional<Language> language;
    return language;
}
}  // namespace texts_detail

// The language of every text, menu and dialog loaded from now on: the display language's until the
// settings have been read.
inline Language textLanguage() {
    std::optional<Language>& chosen = texts_detail::chosen();
    if (!chosen) chosen = languageFor(displayLanguage(), LanguageChoice::Automatic);
    return *chosen;
}

inline void useLanguage(Language language) { texts_detail::chosen() = language; }

// Follows the user's choice in the settings.
inline void useLanguageOf(LanguageChoice choice) { useLanguage(languageFor(displayLanguage(), choice)); }

// The bytes of a resource of the program in the language spoken; German where it has no other
// (a text added in German alone still shows), null where there is none.
inline const void* resourceData(LPCSTR type, UINT id, DWORD* size = nullptr) {
    const HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceExA(module, type, MAKEINTRESOURCEA(id), resourceLanguage(textLanguage()));
    if (!found) found = FindResourceExA(module, type, MAKEINTRESOURCEA(id), resourceLanguage(Language::German));
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (size) *size = SizeofResource(module, found);
    return loaded ? LockResource(loaded) : nullptr;
}

// The entry of a string-table block: sixteen counted UTF-16 strings, the block numbered id / 16 + 1.
inline std::wstring stringOfBlock(const void* block, DWORD size, UINT id) {
    const auto* at = static_cast<const WCHAR*>(block);
    const WCHAR* end = at + size / sizeof(WCHAR);
    for (UINT entry = 0; at < end; ++entry) {
        const size_t length = *at++;
        if (length > size_t(end - at)) return {};
        if (entry == id % 16) return std::wstring(at, length);
        at += length;
    }
    return {};
}

// One of the program's texts from the string table of its exe, as the ANSI calls give it
// (Windows-1252), in the language spoken; empty where the table lacks it.
inline std::string loadText(UINT id) {
    DWORD size = 0;
    std::wstring wide;
    const HMODULE module = GetModuleHandleA(nullptr);
    const LPCSTR block = MAKEINTRESOURCEA(id / 16 + 1);
    for (Language language : {textLanguage(), Language::German}) {
        HRSRC found = FindResourceExA(module, RT_STRING, block, resourceLanguage(language));
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const void* data = loaded ? LockResource(loaded) : nullptr;
        size = found ? SizeofResource(module, found) : 0;
        wide = data ? stringOfBlock(data, size, id) : std::wstring();
        if (!wide.empty()) break;
    }
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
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

// A menu of the program in the language spoken; the caller destroys it.
inline HMENU loadMenuOf(UINT id) {
    const void* menu = resourceData(RT_MENU, id);
    return menu ? LoadMenuIndirectA(menu) : nullptr;
}

// A dialog template of the program in the language spoken.
inline const DLGTEMPLATE* dialogTemplateOf(UINT id) {
    return static_cast<const DLGTEMPLATE*>(resourceData(RT_DIALOG, id));
}
