#pragma once
#include <string>
#include <vector>

#include "../handles/Owned.h"

// The file system as the saves and the naming of captures see it, on Windows and natively.

// The folder part of a path, separator included; empty for a bare name (the current directory).
std::string folderOf(const std::string& path);

// True when the file can be opened for reading (closed again at once).
bool fileExists(const std::string& path);

// True when any file or folder of that name exists, readable or not: a save never takes it.
bool nameTaken(const std::string& path);

// A new, empty file of a unique name ending in ".tmp" in the folder of the path (the current
// directory when it names none), which the numbering never mistakes for a capture, open for
// writing from its creation on; no path and no file when none can be made there.
struct TemporaryFile {
    std::string path;
    StdFile file;
};
TemporaryFile createTemporaryBeside(const std::string& path);

// What became of a rename: Busy when another program holds the file open without letting it be
// renamed (a virus scanner, the search indexer, a sync client), which passes.
enum class MoveResult { Moved, Failed, Busy };

// Renames the file to `to` in the same folder. Without `replace` a file of that name is never
// replaced: Failed when `to` is taken.
MoveResult moveFile(const std::string& from, const std::string& to, bool replace);

bool removeFile(const std::string& path);

// Paths of the files and folders whose path begins with the prefix (folder part + name start).
std::vector<std::string> pathsStartingWith(const std::string& pathPrefix);

// The system's code for the error of its last failed call on this thread (GetLastError on Windows,
// errno elsewhere), and the same set to 0, so that a later 0 says that no system call failed since.
unsigned systemError();
void clearSystemError();
