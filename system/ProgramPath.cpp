#include "ProgramPath.h"

#include <algorithm>

namespace {
// The longest path the system knows (32,767 characters), with room for two bytes a character in
// a double-byte code page.
constexpr DWORD kLongestPath = 2 * 32768;
}  // namespace

std::optional<std::string> modulePath(HMODULE module) {
    // A name that fills the buffer was cut (and is not even terminated on Windows XP): a larger one.
    for (DWORD size = MAX_PATH;; size = std::min(2 * size, kLongestPath)) {
        std::string path(size, '\0');
        const DWORD length = GetModuleFileNameA(module, &path[0], size);
        if (length == 0) return std::nullopt;
        if (length < size) {
            path.resize(length);
            return path;
        }
        if (size == kLongestPath) return std::nullopt;
    }
}

std::optional<std::string> programPath() { return modulePath(nullptr); }
