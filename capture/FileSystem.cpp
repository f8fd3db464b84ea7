/*
 * Gives saving and naming one set of file operations, written once over Win32 and once over POSIX.
 * A save gets its temporary from createTemporaryBeside, writes through the stream that comes with
 * it, closes it and then renames it with moveFile. Failures return as plain values; the reason
 * stays in the thread's system error, to be read with systemError before another call overwrites
 * it.
 */
#include "FileSystem.h"

#include <cstdio>

std::string folderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool fileExists(const std::string& path) { return StdFile(std::fopen(path.c_str(), "rb")).valid(); }

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "../handles/Win32Handles.h"

bool nameTaken(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

unsigned systemError() { return GetLastError(); }

void clearSystemError() { SetLastError(0); }

TemporaryFile createTemporaryBeside(const std::string& path) {
    const std::string folder = folderOf(path);
    // Made and written through one handle: a second open would cost as much again, and a scanner
    // could take the empty file in between.
    const DWORD start = GetTickCount();
    // Tries each of the 65536 numbers once, from the tick count on and wrapping round: after
    // klvffff.tmp comes klv0.tmp.
    for (DWORD n = 0; n < 0x10000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "klv%lx.tmp", static_cast<unsigned long>((start + n) & 0xFFFF));
        TemporaryFile temporary{folder + name, StdFile()};
        // CREATE_NEW fails when the name exists, so the check and the creation are one step and no
        // existing file is opened.
        const HANDLE handle = CreateFileA(temporary.path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // Only a taken name is worth another number; an error such as a missing folder would
            // come back for every one.
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        // Ownership moves from handle to descriptor to stream. Once the descriptor exists it owns
        // the handle, so a failed _fdopen is cleaned up with _close alone.
        if (descriptor < 0) CloseHandle(handle);
        else temporary.file.reset(_fdopen(descriptor, "w+b"));
        if (!temporary.file) {
            if (descriptor >= 0) _close(descriptor);
            DeleteFileA(temporary.path.c_str());
            break;
        }
        return temporary;
    }
    return TemporaryFile{};
}

MoveResult moveFile(const std::string& from, const std::string& to, bool replace) {
    if (MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return MoveResult::Moved;
    const DWORD error = GetLastError();
    // A taken name gives another error and so Failed, which waiting would not cure.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ? MoveResult::Busy : MoveResult::Failed;
}

bool removeFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

std::vector<std::string> pathsStartingWith(const std::string& pathPrefix) {
    std::vector<std::string> paths;
    const std::string folder = folderOf(pathPrefix);
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((pathPrefix + "*").c_str(), &data));
    if (!find) return paths;
    // The search returns bare names; with the folder put back they compare equal to the paths that
    // numberedPath builds.
    do paths.push_back(folder + data.cFileName);
    while (FindNextFileA(find.get(), &data));
    return paths;
}
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

unsigned systemError() { return unsigned(errno); }

void clearSystemError() { errno = 0; }

TemporaryFile createTemporaryBeside(const std::string& path) {
    TemporaryFile temporary{folderOf(path) + "klvXXXXXX.tmp", StdFile()};
    // The 4 is the length of ".tmp", which mkstemps keeps while it replaces the X's in place, so
    // the path then holds the real name.
    const int fd = mkstemps(&temporary.path[0], 4);
    if (fd < 0) return TemporaryFile{};
    temporary.file.reset(fdopen(fd, "w+b"));
    if (!temporary.file) {
        close(fd);
        unlink(temporary.path.c_str());
        return TemporaryFile{};
    }
    return temporary;
}

MoveResult moveFile(const std::string& from, const std::string& to, bool replace) {
    // rename() would replace; a second link fails when the name is taken.
    const bool moved = replace ? std::rename(from.c_str(), to.c_str()) == 0 : link(from.c_str(), to.c_str()) == 0;
    if (!moved) return errno == EBUSY ? MoveResult::Busy : MoveResult::Failed;
    // After link the file has both names; dropping the old one completes the move.
    if (!replace) unlink(from.c_str());
    return MoveResult::Moved;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::vector<std::string> pathsStartingWith(const std::string& pathPrefix) {
    std::vector<std::string> paths;
    const std::string folder = folderOf(pathPrefix);
    // opendir needs a name even for the current directory, but the paths stay without "./", or the
    // prefix would not match them.
    Directory dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return paths;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string path = folder + entry->d_name;
        if (path.compare(0, pathPrefix.size(), pathPrefix) == 0) paths.push_back(path);
    }
    return paths;
}
#endif
