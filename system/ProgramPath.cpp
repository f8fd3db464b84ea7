#include "ProgramPath.h"

#include <algorithm>

#include "AnsiPath.h"

namespace {
// The longest path the system knows, in characters.
constexpr DWORD kLongestPath = 32768;
}  // namespace

std::optional<std::wstring> wideModulePath(HMODULE module) {
    // A name that fills the buffer was cut (and is not even terminated on Windows XP): a larger one.
    for (DWORD size = MAX_PATH;; size = std::min(2 * size, kLongestPath)) {
        std::wstring path(size, L'\0');
        const DWORD length = GetModuleFileNameW(module, &path[0], size);
        if (length == 0) return std::nullopt;
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (size == kLongestPath) return std::nullopt;
    }
}

std::optional<std::wstring> wideProgramPath() { return wideModulePath(nullptr); }

std::optional<std::string> modulePath(HMODULE module) {
    const std::optional<std::wstring> path = wideModulePath(module);
    return path ? ansiPath(*path) : std::nullopt;
}

std::optional<std::string> programPath() { return modulePath(nullptr); }
