/*
 * Ties an auto-reset event to the one-shot change notification of a registry key; when arming
 * fails, both handles are dropped and event() turns null, which callers read as unwatched.
 */
#include "RegistryWatch.h"

RegistryWatch::RegistryWatch(HKEY root, const char* subkey) {
    if (RegOpenKeyExA(root, subkey, 0, KEY_NOTIFY, m_key.receive()) != ERROR_SUCCESS) {
        m_key.release();
        return;
    }
    m_event.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    arm();
}

bool RegistryWatch::arm() {
    if (m_key && m_event &&
        RegNotifyChangeKeyValue(m_key.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_event.get(), TRUE) == ERROR_SUCCESS)
        return true;
    stop();
    return false;
}

void RegistryWatch::stop() {
    m_event.reset();
    m_key.reset();
}
