#pragma once
#include <string>

// Where the configuration file lives. Both are empty when the folder cannot be found.
std::string portableConfigPath();  // beside the program file
std::string userConfigPath();      // %APPDATA%\Kelvora, created on each call

// The portable-mode marker "klv_portable" beside the program file; empty when its folder is unknown.
std::string portableMarkerPath();
