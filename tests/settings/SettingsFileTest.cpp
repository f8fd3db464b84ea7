/*
 * Exercises the loading and saving of settings against real files: one in the user's
 * application-data folder, one beside the test program. The fixture holds any existing
 * configuration in memory, deletes it so that a test starts with neither file, and writes it back
 * at the end. The helpers read and write raw bytes without going through the settings code, so a
 * test can prepare a file and judge what reached the disk independently. Failures are provoked
 * with real obstacles such as open handles, attributes, folders in the way and a renamed parent.
 */
#include <windows.h>
#include <shlobj.h>

#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "settings/Settings.h"

namespace {

// What saving an untouched Settings must produce, byte for byte: key order, defaults and a CRLF
// after the last line too. A new key or a changed default in Settings has to be matched here.
const char kDefaultFile[] =
    "SaveToFile=0\r\nUseWndTitle=0\r\nCopyToClipboard=1\r\nUsePrintWindow=0\r\nWindowSelectorVisible=1\r\n"
    "WindowSelectorXPos=10\r\nWindowSelectorYPos=10\r\nSavePath=\r\nBaseName=\r\nPrintAction=2\r\n"
    "AltPrintAction=1\r\nCtrlPrintAction=3\r\nFileType=1\r\nCaptureScreenHotkey=00000\r\n"
    "CaptureWindowHotkey=00000\r\nSelectAreaHotkey=00000\r\n";

// Differs from the defaults in both values, so a save that got through by mistake would show in
// the content.
const char kOldFile[] = "SaveToFile=1\r\nBaseName=old\r\n";

// Empty when the folder cannot be found. The path is asked for afresh on each call, which lets a
// test see the folder vanish and return.
std::string appData() {
    char path[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

// True for a folder as well as a file; the checks on the settings folder and on a folder blocking
// the temporary name need both.
bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whole content, or "<missing>" when the file cannot be read.
std::string contentOf(const std::string& path) {
    // Binary mode keeps each CRLF as it is on disk; text mode would turn it into LF and the exact
    // comparisons would fail.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// Creates no folder, so the parent must exist. A failed assertion here leaves only this helper,
// and the calling test runs on.
void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Takes a file or an empty folder: whichever of the two deletions does not fit simply fails. The
// attributes are reset first because DeleteFileA refuses a read-only file.
void remove(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(path.c_str());
}

// Keeps whatever configuration the prefix held before and puts it back afterwards.
class ConfigFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(appData().empty());
        m_folder = appData() + "\\Kelvora";
        m_user = m_folder + "\\klv.ini";
        char exe[MAX_PATH];
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        const std::string self = exe;
        const std::string name = "\\settings_tests.exe";
        ASSERT_EQ(self.substr(self.size() - name.size()), name);
        // Cuts the program's name off its path, so C:\t\settings_tests.exe gives C:\t\klv.ini. The
        // assertion above guards the cut against a renamed program.
        m_portable = self.substr(0, self.size() - name.size()) + "\\klv.ini";
        m_savedUser = contentOf(m_user);
        m_savedPortable = contentOf(m_portable);
        clear();
    }
    void TearDown() override {
        clear();
        if (m_savedUser != "<missing>") {
            // clear() may have removed the folder, and opening a file for writing would not bring
            // it back.
            CreateDirectoryA(m_folder.c_str(), nullptr);
            writeFile(m_user, m_savedUser);
        }
        if (m_savedPortable != "<missing>") writeFile(m_portable, m_savedPortable);
    }
    // The files go first, since a folder can only be removed once it is empty.
    void clear() {
        for (const std::string& p : {m_user, m_user + ".tmp", m_portable, m_portable + ".tmp"}) remove(p);
        remove(m_folder);
    }
    std::string m_folder, m_user, m_portable;
    // "<missing>" here means there was no file to put back, as distinct from an empty one.
    std::string m_savedUser, m_savedPortable;
};

TEST_F(ConfigFiles, PathsOfBothModes) {
    EXPECT_EQ(portableConfigPath(), m_portable);
    // Shows that the folder found afterwards was made by userConfigPath().
    ASSERT_FALSE(exists(m_folder));
    EXPECT_EQ(userConfigPath(), m_user);
    EXPECT_TRUE(GetFileAttributesA(m_folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(userConfigPath(), m_user);  // the folder being there already is no error
    const std::string tail = "\\AppData\\Roaming\\Kelvora\\klv.ini";
    EXPECT_EQ(m_user.substr(m_user.size() - tail.size()), tail);
}

TEST_F(ConfigFiles, NoFileLeavesTheRecordAlone) {
    for (bool portable : {false, true}) {
        Settings s;
        s.m_portable = portable;
        s.m_baseName = "kept";
        EXPECT_FALSE(s.load());
        EXPECT_EQ(s.m_baseName, "kept");
        EXPECT_TRUE(s.m_copyToClipboard);
    }
}

// Both files are written before either is read: if the modes shared a path, the second save would
// overwrite the first and user mode would read "portable".
TEST_F(ConfigFiles, EachModeUsesItsOwnFile) {
    Settings user;
    user.m_baseName = "user";
    ASSERT_TRUE(user.save());
    EXPECT_FALSE(exists(m_portable));
    Settings portable;
    portable.m_portable = true;
    portable.m_baseName = "portable";
    ASSERT_TRUE(portable.save());

    for (bool mode : {false, true}) {
        Settings s;
        s.m_portable = mode;
        ASSERT_TRUE(s.load());
        EXPECT_EQ(s.m_baseName, mode ? "portable" : "user");
    }
    EXPECT_FALSE(exists(m_user + ".tmp"));
    EXPECT_FALSE(exists(m_portable + ".tmp"));
}

TEST_F(ConfigFiles, SaveWritesTheDefaultFileExactly) {
    // Recreates the folder, and a longer old file leaves nothing behind.
    ASSERT_TRUE(Settings().save());
    EXPECT_EQ(contentOf(m_user), kDefaultFile);
    writeFile(m_user, std::string(5000, 'x'));
    ASSERT_TRUE(Settings().save());
    EXPECT_EQ(contentOf(m_user), kDefaultFile);
}

TEST_F(ConfigFiles, ChangedRecordSurvivesSaveAndLoad) {
    Settings s;
    s.m_saveToFile = s.m_useWndTitle = s.m_usePrintWindow = true;
    s.m_copyToClipboard = s.m_windowSelectorVisible = false;
    s.m_windowSelectorXPos = -1280;
    s.m_windowSelectorYPos = 2000;
    // The equals sign inside the value shows that a line is split at the first one only; the
    // spaces around the next value show that nothing is trimmed.
    s.m_savePath = "C:\\Bilder=alt\\";
    s.m_baseName = " Aufnahme ";
    s.m_printAction = 3;
    s.m_altPrintAction = 0;
    s.m_ctrlPrintAction = -1;
    s.m_fileType = FileType::Bmp;
    // Four digits for Alt, Ctrl, Shift and Win, then the key code: 011083 is Ctrl+Shift with key
    // 83, the S.
    s.m_captureScreenHotkey.fromText("011083");
    s.m_captureWindowHotkey.fromText("1001112");
    s.m_selectRegionHotkey.fromText("000044");
    ASSERT_TRUE(s.save());

    Settings back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.m_saveToFile, true);
    EXPECT_EQ(back.m_useWndTitle, true);
    EXPECT_EQ(back.m_copyToClipboard, false);
    EXPECT_EQ(back.m_usePrintWindow, true);
    EXPECT_EQ(back.m_windowSelectorVisible, false);
    EXPECT_EQ(back.m_windowSelectorXPos, -1280);
    EXPECT_EQ(back.m_windowSelectorYPos, 2000);
    EXPECT_EQ(back.m_savePath, s.m_savePath);
    EXPECT_EQ(back.m_baseName, s.m_baseName);
    EXPECT_EQ(back.m_printAction, 3);
    EXPECT_EQ(back.m_altPrintAction, 0);
    EXPECT_EQ(back.m_ctrlPrintAction, -1);
    EXPECT_EQ(back.m_fileType, FileType::Bmp);
    EXPECT_EQ(back.m_captureScreenHotkey, s.m_captureScreenHotkey);
    EXPECT_EQ(back.m_captureWindowHotkey, s.m_captureWindowHotkey);
    EXPECT_EQ(back.m_selectRegionHotkey, s.m_selectRegionHotkey);
}

TEST_F(ConfigFiles, LoadReadsTextWrittenWithCrLf) {
    // Called for its side effect: it creates the folder that writeFile needs.
    ASSERT_NE(userConfigPath(), "");
    // Covers a value ending in a backslash before the CRLF, a non-number, which leaves the default
    // of 1 standing, and a last line without a line end.
    writeFile(m_user, "SaveToFile=1\r\nSavePath=D:\\Shots\\\r\nFileType=2\r\nCopyToClipboard=x\r\nBaseName=b");
    Settings s;
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(s.m_saveToFile);
    EXPECT_EQ(s.m_savePath, "D:\\Shots\\");
    EXPECT_EQ(s.m_fileType, FileType::Jpeg);
    EXPECT_TRUE(s.m_copyToClipboard);
    EXPECT_EQ(s.m_baseName, "b");
}

// Every way the replacement can be refused: save reports it and the old file stays whole.
TEST_F(ConfigFiles, FailedSaveKeepsTheOldFile) {
    // block sets up the obstacle and returns the handle that keeps it in force, or
    // INVALID_HANDLE_VALUE when nothing has to stay open.
    struct Blocker {
        const char* name;
        HANDLE (*block)(const std::string& target);
    };
    const Blocker blockers[] = {
        {"target held open without delete sharing",
         [](const std::string& target) {
             // Sharing for writing is allowed on purpose: a save that wrote straight into the
             // target would succeed and be caught by the content check.
             return CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
         }},
        {"temporary name taken by a folder",
         [](const std::string& target) {
             CreateDirectoryA((target + ".tmp").c_str(), nullptr);
             return INVALID_HANDLE_VALUE;
         }},
        {"temporary name held open by another writer",
         [](const std::string& target) {
             return CreateFileA((target + ".tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         }},
        {"target read-only",
         [](const std::string& target) {
             SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
             return INVALID_HANDLE_VALUE;
         }},
    };
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.name);
        for (bool portable : {false, true}) {
            SCOPED_TRACE(portable ? "portable" : "user");
            const std::string target = portable ? m_portable : m_user;
            // Needed in each round, because clear() at the end of the previous one removes the
            // folder.
            ASSERT_NE(userConfigPath(), "");
            writeFile(target, kOldFile);
            // After clear() this is false, so the check below expects a temporary name exactly
            // where the blocker made one: true for the two temporary-name cases, false for the
            // others.
            const bool tempExisted = exists(target + ".tmp");
            const HANDLE held = b.block(target);
            const bool tempBlocked = exists(target + ".tmp");
            Settings s;
            s.m_portable = portable;
            EXPECT_FALSE(s.save());
            // Must come before clear(), which could not delete a file still held open without
            // delete sharing.
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
            EXPECT_EQ(contentOf(target), kOldFile);
            // The save leaves no file of its own behind; a blocker's own stays.
            EXPECT_EQ(exists(target + ".tmp"), tempBlocked && !tempExisted);
            clear();
        }
    }
}

// %APPDATA%\Kelvora is a file, so the folder cannot be made.
TEST_F(ConfigFiles, FolderNotCreatable) {
    // Possible because SetUp has removed the folder, leaving its name free for a file.
    writeFile(m_folder, "not a folder");
    Settings s;
    s.m_baseName = "kept";
    EXPECT_FALSE(s.load());
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.m_baseName, "kept");
    EXPECT_EQ(contentOf(m_folder), "not a folder");
}

// Moves the application-data folder away for a while, so that SHGetFolderPathA fails.
class AppDataGone {
public:
    explicit AppDataGone(const std::string& folder) : m_folder(folder), m_aside(folder + ".aside") {
        // The outcome is kept so that the destructor renames back only what was really moved.
        m_moved = MoveFileA(m_folder.c_str(), m_aside.c_str()) != FALSE;
    }
    ~AppDataGone() {
        if (m_moved) MoveFileA(m_aside.c_str(), m_folder.c_str());
    }
    AppDataGone(const AppDataGone&) = delete;
    AppDataGone& operator=(const AppDataGone&) = delete;
    bool moved() const { return m_moved; }

private:
    std::string m_folder, m_aside;
    bool m_moved = false;
};

TEST_F(ConfigFiles, NoApplicationDataFolder) {
    // Remembered beforehand, since appData() returns an empty string while the folder is away.
    const std::string roaming = appData();
    {
        // The inner block ends this object's life before TearDown, which needs the folder back; a
        // failed assertion inside also runs the destructor.
        AppDataGone gone(roaming);
        ASSERT_TRUE(gone.moved());
        ASSERT_EQ(appData(), "");
        EXPECT_EQ(userConfigPath(), "");
        Settings s;
        s.m_baseName = "kept";
        EXPECT_FALSE(s.load());
        EXPECT_FALSE(s.save());
        EXPECT_EQ(s.m_baseName, "kept");
        EXPECT_FALSE(exists(roaming));  // nothing made in its place
        // Portable mode does not need the folder.
        s.m_portable = true;
        EXPECT_TRUE(s.save());
    }
    EXPECT_EQ(appData(), roaming);
    // The line breaks on both sides make this match a whole line, not part of another value.
    EXPECT_NE(contentOf(m_portable).find("\r\nBaseName=kept\r\n"), std::string::npos);
}

}  // namespace
