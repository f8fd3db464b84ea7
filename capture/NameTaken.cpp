#include "FileNaming.h"

#ifdef _WIN32
#include <windows.h>

bool nameTaken(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
#include <sys/stat.h>

bool nameTaken(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
#endif
