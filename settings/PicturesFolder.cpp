#include "PicturesFolder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "../handles/Win32Handles.h"
#include "../system/SystemCalls.h"

namespace {

// The path in the ANSI code page, or empty when a character of it has no ANSI form.
std::string toAnsi(const std::wstring& wide) {
    if (wide.empty()) return {};
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (size <= 1 || lossy) return {};
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &ansi[0], size, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(size - 1));
    return ansi;
}

// The short form of the path, which is plain ASCII where the volume keeps short names.
std::wstring shortForm(const std::wstring& path) {
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), &shortPath[0], size);
    if (length == 0 || length >= size) return {};
    shortPath.resize(length);
    return shortPath;
}

}  // namespace

std::wstring picturesFolderName() {
    // Windows before Vista has only the older call.
    if (const auto knownFolderPath = systemCalls().shGetKnownFolderPath) {
        PWSTR raw = nullptr;
        // Made anew where the user removed it, so that a save there does not fail for that.
        const HRESULT result = knownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &raw);
        const TaskMemory<PWSTR> path(raw);  // freed also when the call failed
        return SUCCEEDED(result) && path ? std::wstring(path.get()) : std::wstring();
    }
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

std::string picturesFolder() {
    const std::wstring name = picturesFolderName();
    // A user name outside the code page (the folder lies under the profile) has no ANSI path.
    std::string folder = toAnsi(name);
    if (folder.empty()) folder = toAnsi(shortForm(name));
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}
