#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "E2eFixture.h"

namespace {

const char* const kDefaultFile =
    "SaveToFile=0\r\nUseWndTitle=0\r\nCopyToClipboard=1\r\nUsePrintWindow=0\r\nWindowSelectorVisible=1\r\n"
    "WindowSelectorXPos=10\r\nWindowSelectorYPos=10\r\nSavePath=\r\nBaseName=\r\nPrintAction=2\r\n"
    "AltPrintAction=1\r\nCtrlPrintAction=3\r\nFileType=1\r\nCaptureScreenHotkey=00000\r\n"
    "CaptureWindowHotkey=00000\r\nSelectAreaHotkey=00000\r\n";

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new prefix links the user's Pictures folder to the machine's home folder: for the test it is a
// folder of the prefix's own, and whatever was there comes back afterwards, also when the test
// fails. Wine cannot move such a link, so a Unix shell does, and the test waits for its work.
class OwnPicturesFolder {
public:
    OwnPicturesFolder() {
        char path[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, path);
        m_path = path;
        const size_t slash = m_path.rfind('\\');
        m_parent = slash == std::string::npos ? "" : unixFileName(m_path.substr(0, slash));
        if (m_parent.empty()) return;
        m_name = m_path.substr(slash + 1);
        // An earlier run that ended halfway put its folder back first; the folder made here is
        // marked, so that only it is ever removed.
        m_made = shell(restoreCommand() + "; { [ -e '" + m_name + "' ] || [ -L '" + m_name + "' ]; } && mv '" + m_name +
                           "' '" + aside() + "'; mkdir '" + m_name + "' && touch '" + m_name + "/.kv-own'",
                       [&] { return exists(m_path + "\\.kv-own"); });
    }
    ~OwnPicturesFolder() {
        if (m_made) shell(restoreCommand(), [&] { return !exists(m_path + "\\.kv-own") && !exists(asidePath()); });
    }
    OwnPicturesFolder(const OwnPicturesFolder&) = delete;
    OwnPicturesFolder& operator=(const OwnPicturesFolder&) = delete;
    bool ready() const { return m_made; }
    const std::string& path() const { return m_path; }

private:
    std::string aside() const { return m_name + ".kv-aside"; }
    std::string asidePath() const { return m_path + ".kv-aside"; }
    std::string restoreCommand() const {
        return "{ [ -e '" + aside() + "' ] || [ -L '" + aside() + "' ]; } && rm -rf '" + m_name + "' && mv '" +
               aside() + "' '" + m_name + "'";
    }
    template <typename Done>
    bool shell(const std::string& command, Done done) const {
        return startUnixProgram("/bin/sh -c \"cd '" + m_parent + "' && { " + command + "; }\"") && waitFor(done);
    }
    std::string m_path, m_parent, m_name;
    bool m_made = false;
};

TEST_F(E2e, WithoutFileDefaultsApplyAndExitWritesThem) {
    ASSERT_FALSE(exists(userConfigFile()));
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    ClipboardWatch clip;
    const DWORD before = clip.sequence();
    pressKeys({VK_SNAPSHOT});
    EXPECT_TRUE(waitFor([&] { return clip.sequence() != before; }));
    EXPECT_EQ(kelvora.close(), 0);
    EXPECT_EQ(readFile(userConfigFile()), kDefaultFile);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((m_scratch + "\\*.png").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "defaults save no file";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(E2e, SaveToFileWritesNumberedFilesIntoSavePath) {
    const std::string folder = m_scratch + "\\Bilder=alt\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    writeUserConfig("SaveToFile=1\r\nCopyToClipboard=0\r\nSavePath=" + folder + "\r\nBaseName=shot\r\nFileType=3");
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    for (const char* name : {"shot001.bmp", "shot002.bmp"}) {
        pressKeys({VK_SNAPSHOT});
        EXPECT_TRUE(waitFor([&] { return exists(folder + name); })) << name;
    }
    EXPECT_EQ(kelvora.close(), 0);
    // Read back: a 24-bit BMP of the screen's size.
    const std::string bmp = readFile(folder + "shot001.bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(*reinterpret_cast<const LONG*>(bmp.data() + 18), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(*reinterpret_cast<const WORD*>(bmp.data() + 28), 24);
    // The settings written at exit keep what was read.
    const std::string saved = readFile(userConfigFile());
    EXPECT_NE(saved.find("SavePath=" + folder + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("SaveToFile=1\r\n"), std::string::npos);
}

TEST_F(E2e, AnEmptyFolderSavesIntoThePicturesFolder) {
    const OwnPicturesFolder pictures;
    ASSERT_TRUE(pictures.ready()) << pictures.path();
    writeUserConfig("SaveToFile=1\r\nCopyToClipboard=0\r\nSavePath=\r\nBaseName=shot\r\n");
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    pressKeys({VK_SNAPSHOT});
    const std::string saved = pictures.path() + "\\shot001.png";
    EXPECT_TRUE(waitFor([&] { return exists(saved); })) << saved;
    EXPECT_EQ(kelvora.close(), 0);
    EXPECT_EQ(readFile(saved).substr(0, 4), "\x89PNG");
    EXPECT_FALSE(exists(m_scratch + "\\shot001.png")) << "not into the current directory";
    EXPECT_EQ(configValue("SavePath"), "") << "the folder stays empty";
}

TEST_F(E2e, PortableMarkerBesideTheProgramOrInTheCurrentDirectory) {
    // Two copies of the program, one with the marker beside it; a folder with a marker of its own.
    // A portable start reads PrintAction=0 beside its program, a normal one AltPrintAction=0 from %APPDATA%.
    const std::string marked = m_scratch + "\\marked", plain = m_scratch + "\\plain",
                      elsewhere = m_scratch + "\\elsewhere";
    ASSERT_TRUE(copyProgramTo(marked));
    ASSERT_TRUE(copyProgramTo(plain));
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    writeFile(marked + "\\klv_portable", "");
    writeFile(elsewhere + "\\klv_portable", "");
    struct Case {
        const char* what;
        std::string program, cwd;
        bool portable;
    };
    const Case cases[] = {
        {"marker beside the program, started from its folder", marked, marked, true},
        {"marker beside the program, started from another folder", marked, m_scratch, true},
        {"marker beside the program, started from C:\\", marked, "C:\\", true},
        {"marker in the current directory only", plain, elsewhere, true},
        {"no marker", plain, m_scratch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(marked + "\\klv.ini", "PrintAction=0\r\n");
        writeFile(plain + "\\klv.ini", "PrintAction=0\r\n");
        writeUserConfig("PrintAction=2\r\nAltPrintAction=0\r\n");
        KelvoraProcess kelvora(c.cwd, c.program + "\\kelvora.exe");
        ASSERT_TRUE(kelvora.waitReady());
        EXPECT_EQ(hotkeyHeldElsewhere(0, VK_SNAPSHOT), !c.portable);       // PrintAction
        EXPECT_EQ(hotkeyHeldElsewhere(MOD_ALT, VK_SNAPSHOT), c.portable);  // AltPrintAction
        EXPECT_EQ(kelvora.close(), 0);
        // The exit wrote the file of its mode, beside the program or under %APPDATA%, and no other.
        const std::string besideProgram = readFile(c.program + "\\klv.ini");
        EXPECT_EQ(besideProgram.find("AltPrintAction=1\r\n") != std::string::npos, c.portable) << besideProgram;
        EXPECT_EQ(readFile(userConfigFile()) == "PrintAction=2\r\nAltPrintAction=0\r\n", c.portable);
        if (c.cwd != c.program) {
            EXPECT_FALSE(exists(c.cwd + (c.cwd.back() == '\\' ? "" : "\\") + "klv.ini"));
        }
    }
}

TEST_F(E2e, UnwritableConfigurationIsToldAtExitAndHurtsNothing) {
    // Portable mode beside a program whose klv.ini is a folder: neither load nor save can open it.
    const std::string app = m_scratch + "\\app";
    ASSERT_TRUE(copyProgramTo(app));
    writeFile(app + "\\klv_portable", "");
    CreateDirectoryA((app + "\\klv.ini").c_str(), nullptr);
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    KelvoraProcess kelvora(app, app + "\\kelvora.exe");
    ASSERT_TRUE(kelvora.waitReady());
    EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));  // defaults
    EXPECT_EQ(relay.balloons(), std::vector<std::string>{});
    EXPECT_EQ(kelvora.close(), 0);
    EXPECT_EQ(relay.balloons(),
              std::vector<std::string>{"Die Einstellungen konnten nicht in " + app + "\\klv.ini gespeichert werden."});
    EXPECT_TRUE(GetFileAttributesA((app + "\\klv.ini").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(exists(app + "\\klv.ini.tmp"));
}

TEST_F(E2e, BrokenFileNeverHurtsTheProgram) {
    writeUserConfig(
        std::string("SaveToFile=x\r\nPrintAction=0\r\n\0\xff\xfe=\r\nAltPrintAction=99999999999\r\n"
                    "CtrlPrintAction=0\r\n",
                    82));
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));       // the line after the bad one applies
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_ALT, VK_SNAPSHOT));  // out of range: default kept
    EXPECT_FALSE(hotkeyHeldElsewhere(MOD_CONTROL, VK_SNAPSHOT));
    EXPECT_EQ(kelvora.close(), 0);
}

}  // namespace
