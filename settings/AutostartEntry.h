#pragma once
#include <windows.h>

#include <string>

// One string value in the current user's Run key, which Windows reads at logon, and the system's
// own switch for it (Task Manager's Startup tab, Settings > Apps > Startup), which can keep the
// value from starting anything. The keys are opened for each operation with only the access that
// operation needs.
class AutostartEntry {
public:
    // The system's switch: a REG_BINARY of 12 bytes whose first byte is even (on) or odd (off).
    // Without one the value starts at logon; one of another type or length is not what the system
    // writes, and what the system makes of it is unknown.
    enum class Switch { Absent, On, Off, Unknown };

    explicit AutostartEntry(const char* valueName);

    // Whether the value is a string naming that program file (in any letter case, quoted or not,
    // in its long or its short form). Reading needs no write access, so a key locked by policy
    // still shows the truth.
    bool names(const std::wstring& path) const;
    // Writes the program path in double quotes, so that a path with blanks names the whole file;
    // creates the Run key when the profile has none. Wide, as the system names the file: an ANSI
    // path of a folder outside the code page would name another one.
    bool set(const std::wstring& path);
    bool remove();

    Switch systemSwitch() const;
    // Sets the system's switch to on (first byte 2, the time it was switched off cleared).
    bool switchOn();

private:
    std::string m_valueName;
};
