/*
 * Manages one value under the current user's Run key and the value of the same name under the
 * StartupApproved key. Each method opens its key anew, so the object holds only the value name and
 * the registry is the sole state. Failures end in false, or in Absent or Unknown for the switch,
 * without an error code. The two methods that write data create their key if needed; the others
 * only open it.
 */
#include "AutostartEntry.h"

#include <vector>

#include "../handles/Win32Handles.h"

namespace {
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kSwitchKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr DWORD kSwitchSize = 12;
constexpr BYTE kSwitchedOn = 2;

// A failed open is reported only through the returned key, so callers test it before use.
RegistryKey openKey(const char* path, REGSAM access) {
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, key.receive()) != ERROR_SUCCESS) key.release();
    return key;
}

RegistryKey openRunKey(REGSAM access) { return openKey(kRunKey, access); }

// Trims blanks and tabs first, so that the quotes are found at the ends, then takes off one pair.
// A value such as "C:\a.exe" /x does not end in a quote and stays whole, so it matches no plain
// path.
std::string withoutQuotes(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}
}  // namespace

AutostartEntry::AutostartEntry(const char* valueName) : m_valueName(valueName) {}

bool AutostartEntry::names(const std::string& path) const {
    const RegistryKey key = openRunKey(KEY_QUERY_VALUE);
    // The first query passes no buffer and yields only type and size, so that the buffer can be
    // made to fit.
    DWORD type = 0, size = 0;
    if (path.empty() || !key ||
        RegQueryValueExA(key.get(), m_valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    std::vector<char> data(size + 1, '\0');  // the stored string may lack its terminator
    // A value that has grown since the first query does not fit the buffer; the call fails and the
    // answer is false.
    if (RegQueryValueExA(key.get(), m_valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    return lstrcmpiA(withoutQuotes(data.data()).c_str(), path.c_str()) == 0;
}

bool AutostartEntry::set(const std::string& path) {
    if (path.empty()) return false;
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.receive(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::string quoted = "\"" + path + "\"";
    // The byte count includes the terminating NUL.
    return RegSetValueExA(key.get(), m_valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                          static_cast<DWORD>(quoted.size() + 1)) == ERROR_SUCCESS;
}

bool AutostartEntry::remove() {
    const RegistryKey key = openRunKey(KEY_SET_VALUE);
    return key && RegDeleteValueA(key.get(), m_valueName.c_str()) == ERROR_SUCCESS;
}

AutostartEntry::Switch AutostartEntry::systemSwitch() const {
    const RegistryKey key = openKey(kSwitchKey, KEY_QUERY_VALUE);
    DWORD type = 0, size = 0;
    if (!key || RegQueryValueExA(key.get(), m_valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return Switch::Absent;
    BYTE data[kSwitchSize] = {};
    // The length is checked before reading into the fixed buffer and again afterwards, since the
    // value may change between the two queries.
    if (type != REG_BINARY || size != kSwitchSize ||
        RegQueryValueExA(key.get(), m_valueName.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS ||
        size != kSwitchSize)
        return Switch::Unknown;
    // Only the lowest bit decides: 2 and 6 give On, 3 gives Off.
    return data[0] % 2 == 0 ? Switch::On : Switch::Off;
}

bool AutostartEntry::switchOn() {
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSwitchKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.receive(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    const BYTE on[kSwitchSize] = {kSwitchedOn};
    return RegSetValueExA(key.get(), m_valueName.c_str(), 0, REG_BINARY, on, kSwitchSize) == ERROR_SUCCESS;
}
