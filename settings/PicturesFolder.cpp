#include "PicturesFolder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "../handles/Win32Handles.h"
#include "../system/AnsiPath.h"
#include "../system/SystemCalls.h"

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
    std::string folder = ansiPath(name).value_or("");
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}
