#pragma once
#include <windows.h>

#include <optional>
#include <string>

// The full path of the module's file (null: the program's), however long; nothing when the system
// cannot give it whole. A path cut short would name another file.
std::optional<std::string> modulePath(HMODULE module);
std::optional<std::string> programPath();
