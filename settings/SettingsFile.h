#pragma once
#include <string>

// Where the configuration file lives, as the ANSI calls take it (the folder's short form where its
// name does not fit the ANSI code page). Both are empty when the folder cannot be found or named.
std::string portableConfigPath();  // beside the program file
std::string userConfigPath();      // %APPDATA%\Kelvora, created on each call

// Whether the portable-mode marker "klv_portable" lies beside the program file, whatever the
// folder's name.
bool portableMarkerBesideProgram();
