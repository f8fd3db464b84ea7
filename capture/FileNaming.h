#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../handles/Owned.h"

struct OutputOptions;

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

// Window title as a file-name stem: shortened past 50 characters, "NoTitle" when empty,
// the characters and control bytes that Windows forbids in names replaced by '_'.
std::string cleanedTitle(const std::string& title);

// folder + stem + counter of at least three digits + "." + extension.
std::string numberedPath(const std::string& folder, const std::string& stem, unsigned long n,
                         const std::string& extension);

using NameProbe = std::function<bool(const std::string&)>;

// First free numbered path for a capture. windowTitle is null for screen and region captures.
// Without a probe, nameTaken answers for the first number; once that is taken, one listing of the
// folder answers for the names it shows, and nameTaken only for the others: the same lowest free
// number, without a probe per taken number.
std::string nextCapturePath(const OutputOptions& options, const std::string* windowTitle, const NameProbe& taken = {});
