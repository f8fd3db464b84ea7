#pragma once
#include <string>

// What Windows refuses in a file name that begins with the base name; one fault, the first found.
struct BaseNameFault {
    enum Kind { None, Character, DeviceName, TrailingDotOrSpace };
    Kind kind = None;
    char character = 0;      // Character: the refused one (a control character included)
    std::string deviceName;  // DeviceName: as the name writes it, e.g. "con"
};

// A character of \ / : * ? " < > | or a control character; else a device name (CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9, in any case) alone or before a dot; else a dot or a space at
// the end. An empty name is none of these.
BaseNameFault baseNameFault(const std::string& name);
