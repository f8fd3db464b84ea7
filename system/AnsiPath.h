#pragma once
#include <windows.h>

#include <optional>
#include <string>

// The program hands paths to the ANSI calls, but the system's paths need not fit the ANSI code
// page: a user named "Дмитрий" has an application-data folder that no ANSI string names, and one
// named "Łukasz" one whose closest ANSI string ("Lukasz") names another folder.

// The text in that code page when each character has a form of its own there: nothing where one
// would become the default character or a look-alike of the best fit.
std::optional<std::string> exactlyIn(UINT codePage, const std::wstring& text);
std::optional<std::string> exactAnsi(const std::wstring& text);

// The text in the ANSI code page for showing it: a character without a form there becomes "?",
// never a look-alike that reads as another file's name.
std::string shownAnsi(const std::wstring& text);

std::wstring wideFromAnsi(const std::string& text);

// The path of an existing file or folder as the ANSI calls take it: the path itself, or, where a
// character of it has no ANSI form, its short (8.3) form; nothing where that has none either (a
// volume that keeps no short names gives the long name back).
std::optional<std::string> ansiPath(const std::wstring& path);
