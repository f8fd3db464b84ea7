#include "AnsiPath.h"

#include "SystemCalls.h"

namespace {

std::wstring wideFrom(UINT codePage, const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::wstring shortForm(const std::wstring& path) {
    const auto shortPathName = systemCalls().getShortPathNameW;
    if (!shortPathName) return {};
    const DWORD size = shortPathName(path.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring shortPath(size, L'\0');
    const DWORD length = shortPathName(path.c_str(), &shortPath[0], size);
    if (length == 0 || length >= size) return {};
    shortPath.resize(length);
    return shortPath;
}

}  // namespace

std::optional<std::string> exactlyIn(UINT codePage, const std::wstring& text) {
    if (text.empty()) return std::string();
    // UTF-8 (Windows 10's "UTF-8 for worldwide language support" makes it the ANSI code page) has
    // a form for every character and refuses both the flag and the question.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const askDefault = utf8 ? nullptr : &usedDefault;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, askDefault);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string converted(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), length, &converted[0], size, nullptr, nullptr);
    // Read back, it must be the same text: a code page's own ways of approximating stay out too.
    if (wideFrom(codePage, converted) != text) return std::nullopt;
    return converted;
}

std::optional<std::string> exactAnsi(const std::wstring& text) { return exactlyIn(GetACP(), text); }

std::string shownAnsi(const std::wstring& text) {
    if (const std::optional<std::string> exact = exactAnsi(text)) return *exact;
    std::string shown;
    for (wchar_t c : text) shown += exactAnsi(std::wstring(1, c)).value_or("?");
    return shown;
}

std::wstring wideFromAnsi(const std::string& text) { return wideFrom(CP_ACP, text); }

std::optional<std::string> ansiPath(const std::wstring& path) {
    if (path.empty()) return std::nullopt;
    if (std::optional<std::string> exact = exactAnsi(path)) return exact;
    const std::wstring shortPath = shortForm(path);
    if (shortPath.empty()) return std::nullopt;
    return exactAnsi(shortPath);
}
