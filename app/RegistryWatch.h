#pragma once
#include <windows.h>

#include "../handles/Win32Handles.h"

// An event that the system signals when a value of one registry key is set or removed; the message
// loop waits on it, so a change is seen at once and nothing is polled.
class RegistryWatch {
public:
    // Watches the key from the start; a key that cannot be opened is not watched.
    RegistryWatch(HKEY root, const char* subkey);

    // Signalled (and reset by the wait) on the next change; null while nothing is watched.
    HANDLE event() const { return m_event.get(); }
    // Each signal answers one request: asks for the next change. False when that cannot be had.
    bool arm();
    void stop();

private:
    RegistryKey m_key;
    KernelHandle m_event;
};
