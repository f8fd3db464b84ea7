#include "SaveFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// "C:\" of "C:\Bilder", "\\server\share\" of a network path; empty for a relative one.
std::string rootOf(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + "\\";
    if (path.compare(0, 2, "\\\\") != 0) return {};
    const size_t server = path.find('\\', 2);
    const size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    return share == std::string::npos ? path + "\\" : path.substr(0, share + 1);
}

// Without the trailing backslashes, but a root keeps its own.
std::string trimmed(std::string path, const std::string& root) {
    while (path.size() > root.size() && path.size() > 1 && path.back() == '\\') path.pop_back();
    return path;
}

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

SaveFolderState saveFolderState(const std::string& folder) {
    SaveFolderState state;
    if (folder.empty()) return state;
    const std::string root = rootOf(folder);
    if (!root.empty() && GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) {
        state.kind = SaveFolderState::NoDrive;
        state.named = root;
        return state;
    }
    // Up from the folder to the first path that is there: a folder makes the rest creatable.
    std::string path = trimmed(folder, root);
    for (bool first = true;; first = false) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                state.kind = SaveFolderState::File;
                state.named = path;
            } else if (!first) {
                state.kind = SaveFolderState::Missing;
            }
            return state;
        }
        const size_t cut = path.find_last_of('\\');
        if (cut == std::string::npos || path.size() <= root.size()) break;
        path = cut < root.size() ? root : path.substr(0, cut);
    }
    state.kind = SaveFolderState::Missing;
    return state;
}

bool createSaveFolder(const std::string& folder) {
    // The shell makes the missing folders above it too, but only from a full path.
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(trimmed(folder, rootOf(folder)).c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    SHCreateDirectoryExA(nullptr, full, nullptr);  // no window: a failure is told by the dialog
    return isFolder(full);
}
