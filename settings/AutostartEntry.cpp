#include "AutostartEntry.h"

namespace {
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr REGSAM kAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;  // 0x2001F
static_assert(kAccess == 0x2001F, "Run key access");
}  // namespace

AutostartEntry::AutostartEntry(const char* valueName) : m_valueName(valueName) {
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, kAccess, m_runKey.receive()) != ERROR_SUCCESS)
        m_runKey.release();
}

AutostartEntry::~AutostartEntry() = default;

bool AutostartEntry::exists() const {
    return m_runKey && RegQueryValueExA(m_runKey.get(), m_valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool AutostartEntry::set(const std::string& path) {
    if (!m_runKey || path.empty()) return false;
    const std::string quoted = "\"" + path + "\"";
    // The byte count includes the terminating NUL.
    return RegSetValueExA(m_runKey.get(), m_valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                          static_cast<DWORD>(quoted.size() + 1)) == ERROR_SUCCESS;
}

bool AutostartEntry::remove() {
    return m_runKey && RegDeleteValueA(m_runKey.get(), m_valueName.c_str()) == ERROR_SUCCESS;
}
