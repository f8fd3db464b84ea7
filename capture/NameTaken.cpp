#include "FileNaming.h"

namespace {

// The folder part of a path prefix, separator included; empty for the current directory.
std::string folderOf(const std::string& pathPrefix) {
    const size_t separator = pathPrefix.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : pathPrefix.substr(0, separator + 1);
}

}  // namespace

#ifdef _WIN32
#include "../handles/Win32Handles.h"

bool nameTaken(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> pathsStartingWith(const std::string& pathPrefix) {
    std::vector<std::string> paths;
    const std::string folder = folderOf(pathPrefix);
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA((pathPrefix + "*").c_str(), &data));
    if (!find) return paths;
    do paths.push_back(folder + data.cFileName);
    while (FindNextFileA(find.get(), &data));
    return paths;
}
#else
#include <dirent.h>
#include <sys/stat.h>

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

std::vector<std::string> pathsStartingWith(const std::string& pathPrefix) {
    std::vector<std::string> paths;
    const std::string folder = folderOf(pathPrefix);
    Directory dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return paths;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string path = folder + entry->d_name;
        if (path.compare(0, pathPrefix.size(), pathPrefix) == 0) paths.push_back(path);
    }
    return paths;
}
#endif
