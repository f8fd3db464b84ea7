#pragma once
#include <string>

// What stands where the save folder is named, as OK finds it.
struct SaveFolderState {
    enum Kind { Usable, Missing, File, NoDrive };
    Kind kind = Usable;
    std::string named;  // File: the path that is a file (the folder or one above it); NoDrive: the drive's root
};

// An empty folder is usable: files then go to the Pictures folder. A folder is missing when it is
// not there but could be made: the nearest one above it that is there is a folder.
SaveFolderState saveFolderState(const std::string& folder);

// Makes the folder and every missing one above it; true when it is there afterwards.
bool createSaveFolder(const std::string& folder);
