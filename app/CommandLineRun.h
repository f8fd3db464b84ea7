#pragma once
#include <string>
#include <vector>

// kelvora.exe with arguments, as a script calls it: a capture, --help or --version, told on the
// standard handles or the starting shell's console. The process's exit code.
int runCommandLine(const std::vector<std::string>& arguments);
