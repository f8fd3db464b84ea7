#pragma once
#include <string>

#include "ImageFormat.h"

// What becomes of a capture: a numbered file, the clipboard, both or neither.
struct OutputOptions {
    std::string folder;     // put before the name as it is: "" is the current directory
    std::string baseName;   // the name before the number, unless useTitle
    bool useTitle = false;  // the window's cleaned title instead, "Screen" for screen and region captures
    ImageFormat format = ImageFormat::Png;
    bool save = false;
    bool copy = true;
    // This file instead of a numbered one (a script's --file), in `format`; a file of that name is
    // replaced only when `overwrite` says so.
    std::string exactPath;
    bool overwrite = false;
};
