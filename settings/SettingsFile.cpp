#include "SettingsFile.h"

#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>

#include "../handles/Win32Handles.h"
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
// A file of that name in the program file's folder; empty when the folder is not known.
std::string besideProgram(const char* name) {
    const std::optional<std::string> program = programPath();
    if (!program) return {};
    const std::string& path = *program;
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1) + name;
}
}  // namespace

std::string portableConfigPath() { return besideProgram("klv.ini"); }

std::string portableMarkerPath() { return besideProgram("klv_portable"); }

std::string userConfigPath() {
    char appData[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
    const std::string folder = std::string(appData) + "\\Kelvora";
    CreateDirectoryA(folder.c_str(), nullptr);  // usually there already
    return folder + "\\klv.ini";
}

std::string Settings::filePath() const { return m_portable ? portableConfigPath() : userConfigPath(); }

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
