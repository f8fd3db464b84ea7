#pragma once
#include <windows.h>

#include <string>

#include "../handles/Win32Handles.h"

// One string value in the current user's Run key, which Windows reads at logon.
class AutostartEntry {
public:
    // Opens the Run key (never creates it); without it every operation fails.
    explicit AutostartEntry(const char* valueName);
    ~AutostartEntry();
    AutostartEntry(const AutostartEntry&) = delete;
    AutostartEntry& operator=(const AutostartEntry&) = delete;

    // Only the presence counts: any type and data another program wrote is "there".
    bool exists() const;
    // Writes the program path in double quotes, so that a path with blanks names the whole file.
    bool set(const std::string& path);
    bool remove();

private:
    RegistryKey m_runKey;
    std::string m_valueName;
};
