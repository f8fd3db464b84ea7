#include "AutostartEntry.h"

#include <vector>

#include "../handles/Win32Handles.h"
#include "../system/AnsiPath.h"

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

std::wstring withoutQuotes(std::wstring text) {
    const size_t first = text.find_first_not_of(L" \t");
    const size_t last = text.find_last_not_of(L" \t");
    text = first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    return text;
}

// The path with each short (8.3) name of it in its long form, as far as the files are there.
std::wstring longForm(const std::wstring& path) {
    const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::wstring longPath(size, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), &longPath[0], size);
    if (length == 0 || length >= size) return path;
    longPath.resize(length);
    return longPath;
}

bool samePath(const std::wstring& one, const std::wstring& other) {
    return !one.empty() && lstrcmpiW(one.c_str(), other.c_str()) == 0;
}
}  // namespace

AutostartEntry::AutostartEntry(const char* valueName) : m_valueName(valueName) {}

bool AutostartEntry::names(const std::wstring& path) const {
    const RegistryKey key = openRunKey(KEY_QUERY_VALUE);
    const std::wstring name = wideFromAnsi(m_valueName);
    DWORD type = 0, size = 0;
    if (path.empty() || !key ||
        RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');  // the stored string may lack its terminator
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    // The user, an installer or an older copy may have written either form, or a mix of both.
    const std::wstring stored = withoutQuotes(data.data());
    return samePath(stored, path) || samePath(longForm(stored), longForm(path));
}

bool AutostartEntry::set(const std::wstring& path) {
    if (path.empty()) return false;
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.receive(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::wstring quoted = L"\"" + path + L"\"";
    // The byte count includes the terminating NUL.
    return RegSetValueExW(key.get(), wideFromAnsi(m_valueName).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(quoted.c_str()),
                          static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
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
