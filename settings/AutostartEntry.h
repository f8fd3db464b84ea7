#pragma once
#include <windows.h>

#include <string>

// One string value in the current user's Run key, which Windows reads at logon. The key is opened
// for each operation with only the access that operation needs.
class AutostartEntry {
public:
    explicit AutostartEntry(const char* valueName);

    // Any value of that name counts, whatever type and data another program wrote. Reading needs no
    // write access, so a key locked by policy still shows the truth.
    bool exists() const;
    // Whether the value is a string naming that program file (in any letter case, quoted or not).
    bool names(const std::string& path) const;
    // Writes the program path in double quotes, so that a path with blanks names the whole file;
    // creates the Run key when the profile has none.
    bool set(const std::string& path);
    bool remove();

private:
    std::string m_valueName;
};
