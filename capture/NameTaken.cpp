/*
 * Gives the saving code its file-system steps, written once for Win32 and once for POSIX behind
 * the same functions. A temporary file is made in the target's own folder, so that moving it to
 * the final name stays within one volume. moveFile tells a target that is busy from other
 * failures, and pathsStartingWith lists what already bears a prefix.
 */
#include "FileNaming.h"

namespace {

// The folder part of a path prefix, separator included; empty for the current directory.
std::string folderOf(const std::string& pathPrefix) {
    const size_t separator = pathPrefix.find_last_of("\\/");
    // The separator stays, so a file name can be appended directly: "shots/cap" gives "shots/".
    return separator == std::string::npos ? std::string() : pathPrefix.substr(0, separator + 1);
}

}  // namespace

#ifdef _WIN32
#include "../handles/Win32Handles.h"

bool nameTaken(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string temporaryFileBeside(const std::string& path) {
    const std::string folder = folderOf(path);
    char name[MAX_PATH];
    // The 0 makes Windows pick an unused name and create an empty file under it, which holds the
    // name until the caller moves or removes the file.
    if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "klv", 0, name)) return std::string();
    return name;
}

MoveResult moveFile(const std::string& from, const std::string& to, bool replace) {
    // Without the replace flag the move fails when the target exists, which comes out as Failed,
    // not Busy.
    if (MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return MoveResult::Moved;
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? MoveResult::Busy : MoveResult::Failed;
}

bool removeFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

std::vector<std::string> pathsStartingWith(const std::string& pathPrefix) {
    std::vector<std::string> paths;
    const std::string folder = folderOf(pathPrefix);
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((pathPrefix + "*").c_str(), &data));
    if (!find) return paths;
    // FindFirstFileA has already filled in the first match, so it is stored before the next is
    // asked for. cFileName has no folder, hence the prefix.
    do paths.push_back(folder + data.cFileName);
    while (FindNextFileA(find.get(), &data));
    return paths;
}
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "../handles/Owned.h"

namespace {
struct DirectoryTraits {
    using Handle = DIR*;
    static Handle empty() { return nullptr; }
    static bool close(Handle dir) { return closedir(dir) == 0; }
};
using Directory = Owned<DirectoryTraits>;
}  // namespace

bool nameTaken(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string temporaryFileBeside(const std::string& path) {
    std::string name = folderOf(path) + "klvXXXXXX.tmp";
    // mkstemps creates the file and overwrites the six X's in place; 4 is the length of ".tmp",
    // which it leaves alone. Only the name is wanted, so the descriptor is closed.
    const int fd = mkstemps(&name[0], 4);
    if (fd < 0) return std::string();
    close(fd);
    return name;
}

MoveResult moveFile(const std::string& from, const std::string& to, bool replace) {
    // rename() would replace; a second link fails when the name is taken.
    const bool moved = replace ? std::rename(from.c_str(), to.c_str()) == 0 : link(from.c_str(), to.c_str()) == 0;
    if (!moved) return errno == EBUSY ? MoveResult::Busy : MoveResult::Failed;
    // The link gave the file a second name; dropping the first completes the move.
    if (!replace) unlink(from.c_str());
    return MoveResult::Moved;
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

std::vector<std::string> pathsStartingWith(const std::string& pathPrefix) {
    std::vector<std::string> paths;
    const std::string folder = folderOf(pathPrefix);
    Directory dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return paths;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string path = folder + entry->d_name;
        // Compared with the folder in front, as the prefix has it, and case-sensitively.
        if (path.compare(0, pathPrefix.size(), pathPrefix) == 0) paths.push_back(path);
    }
    return paths;
}
#endif
