// The release packages as a user gets them, in a Wine prefix where Kelvora was never installed:
// the zip run portable, the installer and its uninstaller run silently, the installer refusing
// while Kelvora runs.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <set>

#include "E2eFixture.h"

namespace {

const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvora";
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The packages' folder on the build machine, as Wine's Z: drive shows it.
std::string distFile(const std::string& name) {
    std::string path = std::string("Z:") + KELVORA_DIST_DIR + "/" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
const std::string kSetup = distFile("kelvora-" KELVORA_VERSION "-setup.exe");

std::string shellFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}
std::string installFolder() { return shellFolder(CSIDL_PROGRAM_FILES) + "\\Kelvora"; }
std::string shortcut() { return shellFolder(CSIDL_COMMON_PROGRAMS) + "\\Kelvora.lnk"; }

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every name below the folder, relative to it (none for a missing folder).
void listTree(const std::string& folder, const std::string& prefix, std::set<std::string>& names) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        names.insert(prefix + name);
        // Not into links: Wine's prefix links some shell folders to the whole home folder.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            listTree(folder + "\\" + name, prefix + name + "\\", names);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}
std::set<std::string> tree(const std::string& folder) {
    std::set<std::string> names;
    listTree(folder, "", names);
    return names;
}

bool readString(HKEY root, const char* key, const char* value, std::string& text) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    const bool found = RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                           ERROR_SUCCESS && type == REG_SZ;
    RegCloseKey(opened);
    if (found) text = buffer;
    return found;
}
bool keyExists(HKEY root, const char* key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}
void writeRunValue(const std::string& data) {
    HKEY run;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &run, nullptr), 0);
    RegSetValueExA(run, "Kelvora", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
    RegCloseKey(run);
}
void removeRunValue() {
    HKEY run;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) != ERROR_SUCCESS) return;
    RegDeleteValueA(run, "Kelvora");
    RegCloseKey(run);
}

// Starts Kelvora from that file and folder, presses Print and tells whether a capture reached the
// clipboard; ends it again, which writes its klv.ini.
bool capturesAndEnds(const std::string& workDir, const std::string& exe) {
    KelvoraProcess kelvora(workDir, exe);
    if (!kelvora.waitReady()) return false;
    ClipboardWatch clip;
    const DWORD before = clip.sequence();
    pressKeys({VK_SNAPSHOT});
    const bool captured = clip.settledDelta(before) > 0;
    return kelvora.close() == 0 && captured;
}

class Packages : public E2e {
protected:
    void TearDown() override {
        removeRunValue();
        E2e::TearDown();
    }
};

TEST_F(Packages, ZipUnpackedBesideAMarkerRunsPortable) {
    char unpacked[MAX_PATH];
    GetFullPathNameA("kv_zip", MAX_PATH, unpacked, nullptr);  // the zip, unpacked before this test
    const std::string folder = unpacked;
    const std::set<std::string> contents{"FreeImage.dll", "LICENSE.txt", "kelvora.exe", "license-freeimage.txt",
                                         "readme.txt"};
    ASSERT_EQ(tree(folder), contents);
    // The readme names the version it came with, and says both in German and English how to run portable.
    const std::string readme = readFile(folder + "\\readme.txt");
    EXPECT_EQ(readme.rfind("\xEF\xBB\xBF" "Kelvora " KELVORA_VERSION "\r\n", 0), 0u) << readme.substr(0, 40);
    for (const char* needle : {"\r\nDeutsch\r\n", "\r\nEnglish\r\n", "Portabler Betrieb:", "Portable mode:"})
        EXPECT_NE(readme.find(needle), std::string::npos) << needle;
    writeFile(folder + "\\klv_portable", "");
    const std::string appData = shellFolder(CSIDL_APPDATA);
    const std::set<std::string> appDataBefore = tree(appData);

    EXPECT_TRUE(capturesAndEnds(folder, folder + "\\kelvora.exe"));
    EXPECT_NE(readFile(folder + "\\klv.ini").find("PrintAction=2\r\n"), std::string::npos);
    EXPECT_EQ(tree(appData), appDataBefore);
}

TEST_F(Packages, SilentInstallRunsAndSilentUninstallRemovesItAll) {
    const std::string folder = installFolder();
    const std::string installedExe = folder + "\\kelvora.exe";
    struct Case {
        const char* what;
        std::string runValue;  // autostart entry at uninstall time
        bool removed;
    };
    const Case cases[] = {
        {"autostart of the installed copy", "\"" + installedExe + "\"", true},
        {"autostart of another program", "\"C:\\Tools\\kelvora.exe\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelvoraProcess setup(m_scratch, kSetup, "/S");
        ASSERT_EQ(setup.waitExit(60000), 0) << kSetup;
        const std::set<std::string> installed{"FreeImage.dll", "LICENSE.txt",  "kelvora.exe",
                                              "license-freeimage.txt", "readme.txt", "uninstall.exe"};
        EXPECT_EQ(tree(folder), installed);
        EXPECT_TRUE(exists(shortcut())) << shortcut();
        std::string name, version, publisher, uninstall;
        EXPECT_TRUE(readString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", name) && name == "Kelvora");
        EXPECT_TRUE(readString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", version));
        EXPECT_EQ(version, KELVORA_VERSION);
        EXPECT_TRUE(readString(HKEY_LOCAL_MACHINE, kUninstallKey, "Publisher", publisher) && !publisher.empty());
        ASSERT_TRUE(readString(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString", uninstall));
        EXPECT_EQ(uninstall, "\"" + folder + "\\uninstall.exe\" /S");

        {
            // Running, it is kept from the uninstaller too (run in place, to wait for its answer).
            KelvoraProcess kelvora(m_scratch, installedExe);
            ASSERT_TRUE(kelvora.waitReady());
            KelvoraProcess refused(m_scratch, folder + "\\uninstall.exe", "/S _?=" + folder);
            EXPECT_EQ(refused.waitExit(60000), 2);
            EXPECT_EQ(tree(folder), installed);
        }
        EXPECT_TRUE(capturesAndEnds(m_scratch, installedExe));
        ASSERT_TRUE(exists(userConfigFile()));
        writeRunValue(c.runValue);

        // What the system's list of programs runs; the uninstaller hands over to a copy of itself
        // and returns at once, so the test waits for its work.
        KelvoraProcess uninstaller(m_scratch, folder + "\\uninstall.exe", "/S");
        EXPECT_EQ(uninstaller.waitExit(), 0);
        EXPECT_TRUE(waitFor([&] { return !exists(folder) && !keyExists(HKEY_LOCAL_MACHINE, kUninstallKey); }, 20000));
        EXPECT_FALSE(exists(shortcut()));
        std::string runValue;
        EXPECT_EQ(readString(HKEY_CURRENT_USER, kRunKey, "Kelvora", runValue), !c.removed);
        EXPECT_TRUE(exists(userConfigFile())) << "the user's settings stay";
        removeRunValue();
    }
}

TEST_F(Packages, InstallerRefusesWhileKelvoraRuns) {
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());

    KelvoraProcess silent(m_scratch, kSetup, "/S");
    EXPECT_EQ(silent.waitExit(60000), 2);
    EXPECT_FALSE(exists(installFolder()));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(exists(shortcut()));

    // Started by hand it asks to end Kelvora first; Cancel leaves the same way.
    KelvoraProcess asking(m_scratch, kSetup);
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = asking.visibleWindow("#32770")) != nullptr; }, 20000));
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("Kelvora is running.", 0), 0u) << text;
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(asking.waitExit(), 2);
    EXPECT_FALSE(exists(installFolder()));
    EXPECT_EQ(kelvora.close(), 0);
}

}  // namespace
