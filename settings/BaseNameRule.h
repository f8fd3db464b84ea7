#pragma once
#include <string>

// What Windows refuses in a file name that begins with the base name and goes on with the counter
// ("Bild" + "001.png"); one fault, the first found.
struct BaseNameFault {
    enum Kind { None, Character, DeviceName };
    Kind kind = None;
    char character = 0;      // Character: the refused one (a control character included)
    std::string deviceName;  // DeviceName: as the name writes it, e.g. "con"
};

// A character of \ / : * ? " < > | or a control character; else a device name (CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9, in any case) before a dot. Alone, or with a dot or a blank at
// the end, the name is fine: the counter follows it ("CON001.png", "Bild.001.png"). An empty name
// is none of these.
BaseNameFault baseNameFault(const std::string& name);
