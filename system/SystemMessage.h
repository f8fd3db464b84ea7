#pragma once
#include <windows.h>

#include <string>

// The system's own sentence for an error code (FormatMessage), in the user's language, on one line
// without the line break it ends in; empty for 0 and for a code the system has no message for.
std::string systemMessage(DWORD error);
