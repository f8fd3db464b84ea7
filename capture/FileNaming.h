#pragma once
#include <functional>
#include <string>

struct OutputOptions;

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
