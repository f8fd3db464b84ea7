#pragma once
#include "../capture/OutputOptions.h"

struct Settings;

// The outputs the settings ask for; a stored file type of no known format saves under a name
// without an extension and writes nothing.
OutputOptions outputOptionsOf(const Settings& settings);

// Where captures are saved: the folder of the settings, or while that is empty the user's Pictures
// folder (the current directory is often the program's own folder, which a user cannot write).
std::string captureFolderOf(const Settings& settings);
