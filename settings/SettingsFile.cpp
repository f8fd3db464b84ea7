#include "SettingsFile.h"

#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>

#include "../handles/Win32Handles.h"
#include "../system/AnsiPath.h"
#include "../system/ProgramPath.h"
#include "ConfigFile.h"
#include "Settings.h"

namespace {

bool writeAll(HANDLE file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

// The whole text goes to a file of its own first, so that a failure halfway (disk full,
// the process killed) leaves the previous settings in place.
bool writeTemporary(const std::string& temporary, const std::string& text) {
    FileHandle file(
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    const bool ok = writeAll(file.get(), text) && FlushFileBuffers(file.get());
    if (file.close() && ok) return true;
    DeleteFileA(temporary.c_str());
    return false;
}

}  // namespace

namespace {
// The folder of the program file; empty when the system cannot give its path whole.
std::wstring programFolder() {
    const std::optional<std::wstring> program = wideProgramPath();
    if (!program) return {};
    const size_t slash = program->rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : program->substr(0, slash);
}

// The system's folder that holds that mode's file: the program's, or the user's application data.
// The wide call: the ANSI one gives a user named "Дмитрий" question marks, and one named "Łukasz"
// the folder of a user "Lukasz".
std::wstring systemFolder(bool portable) {
    if (portable) return programFolder();
    wchar_t appData[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
    return appData;
}

// The folder of that mode's file as the system names it: below the system's folder the names are
// ours, and plain ASCII.
std::wstring configFolder(bool portable) {
    const std::wstring folder = systemFolder(portable);
    return folder.empty() || portable ? folder : folder + L"\\Kelvora";
}

std::string configPath(bool portable) {
    const std::wstring folder = systemFolder(portable);
    const std::optional<std::string> named = folder.empty() ? std::nullopt : ansiPath(folder);
    if (!named) return {};
    if (portable) return *named + "\\klv.ini";
    CreateDirectoryW(configFolder(false).c_str(), nullptr);  // usually there already
    return *named + "\\Kelvora\\klv.ini";
}
}  // namespace

std::string portableConfigPath() { return configPath(true); }

std::string userConfigPath() { return configPath(false); }

bool portableMarkerBesideProgram() {
    const std::wstring folder = programFolder();
    if (folder.empty()) return false;
    // Opened as fileExists opens it: one that cannot be read does not count.
    const FileHandle marker(CreateFileW((folder + L"\\klv_portable").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    return marker.valid();
}

std::string Settings::filePath() const { return m_portable ? portableConfigPath() : userConfigPath(); }

std::wstring Settings::unreachableFolder() const {
    const std::wstring folder = systemFolder(m_portable);
    return !folder.empty() && !ansiPath(folder) ? configFolder(m_portable) : std::wstring();
}

bool Settings::load() {
    const std::string path = filePath();
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    readConfig(in, *this);
    return true;
}

bool Settings::save() {
    const std::string path = filePath();
    if (path.empty()) return false;
    // A read-only file stays as it is, as Windows' own replace insists (Wine would replace it).
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    std::ostringstream text;
    writeConfig(text, *this);
    const std::string temporary = path + ".tmp";
    if (!writeTemporary(temporary, text.str())) return false;
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}
