#pragma once
#include <windows.h>

#include <optional>
#include <string>

// The full path of the module's file (null: the program's), however long, as the system names
// it; nothing when the system cannot give it whole. A path cut short would name another file.
std::optional<std::wstring> wideModulePath(HMODULE module);
std::optional<std::wstring> wideProgramPath();

// The same path as the ANSI calls take it (ansiPath: where it does not fit the ANSI code page,
// its short form); nothing where it has no such form.
std::optional<std::string> modulePath(HMODULE module);
std::optional<std::string> programPath();
