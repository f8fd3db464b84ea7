#include "CaptureFolder.h"

#include <shlobj.h>

#include "../capture/FileSystem.h"
#include "../system/SystemCalls.h"

namespace {

// Whole, with its dots and slashes resolved and without a backslash at the end, so that two ways
// of writing one folder compare equal.
std::string wholeFolder(const std::string& folder) {
    char whole[MAX_PATH];
    const DWORD length = GetFullPathNameA(folder.c_str(), MAX_PATH, whole, nullptr);
    std::string result = length > 0 && length < MAX_PATH ? std::string(whole, length) : folder;
    // A drive's root keeps its backslash: "C:" alone means the current directory there.
    while (result.size() > 3 && result.back() == '\\') result.pop_back();
    return result;
}

bool sameFolder(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && lstrcmpiA(wholeFolder(a).c_str(), wholeFolder(b).c_str()) == 0;
}

// Explorer opens the file's folder with the file selected.
bool selectInFolder(const std::string& file) {
    const auto open = systemCalls().shOpenFolderAndSelectItems;
    if (!open) return false;
    PIDLIST_ABSOLUTE item = ILCreateFromPathA(file.c_str());
    if (!item) return false;
    const bool shown = SUCCEEDED(open(item, 0, nullptr, 0));
    ILFree(item);
    return shown;
}

bool openFolder(HWND owner, const std::string& folder) {
    const auto execute = systemCalls().shellExecute;
    return execute && INT_PTR(execute(owner, "open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace

bool showCaptureFolder(HWND owner, const std::string& folder, const std::string& file) {
    if (!file.empty() && sameFolder(folderOf(file), folder) && fileExists(file) && selectInFolder(file)) return true;
    return openFolder(owner, folder);
}
