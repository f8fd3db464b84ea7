// Paths that do not fit the ANSI code page (Windows-1252 here): a user's application data and a
// portable copy in folders named after users such as "Şükrü", "Łukasz" and "Дмитрий". Wine makes
// such file names only under a UTF-8 locale, so this program runs in a prefix of its own under
// de_DE.UTF-8, whose ANSI code page is still 1252. The test's own file calls are the wide ones.
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "E2eFixture.h"
#include "app/MessageHandler.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "tests/support/SystemCallOverride.h"

namespace {

// The names as escapes, whatever the compiler takes the source for.
const wchar_t* const kSukru = L"\u015E\u00FCkr\u00FC";
const wchar_t* const kLukasz = L"\u0141ukasz";
const wchar_t* const kDmitry = L"\u0414\u043C\u0438\u0442\u0440\u0438\u0439";

const wchar_t* const kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kCaption = "Kelvora - Einstellungen";
constexpr int kAutostart = 1023;
constexpr int kSavePath = 1004;
constexpr int kBrowse = 1005;
constexpr UINT kIconId = 1;

bool existsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void makeFolders(const std::wstring& path) {
    for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

void writeFileW(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string readFileW(const std::wstring& path) {
    std::string bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(f);
    return bytes;
}

std::wstring wide(const std::string& ansi) {
    std::wstring text(ansi.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &text[0], int(text.size())));
    return text;
}

// For the failure messages.
std::string utf8(const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], int(bytes.size()), nullptr, nullptr));
    return bytes;
}

std::wstring shortPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? buffer : L"";
}

std::string fieldText(HWND dialog) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, kSavePath, text, MAX_PATH);
    return text;
}

bool hasLine(const std::string& file, const std::string& line) {
    return ("\r\n" + file).find("\r\n" + line + "\r\n") != std::string::npos;
}

struct RunValue {
    bool exists = false;
    DWORD type = 0;
    std::wstring data;
};

RunValue runValue() {
    RunValue value;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    wchar_t data[1024] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    value.exists =
        RegQueryValueExW(key, L"Kelvora", nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    if (value.exists) value.data = data;
    RegCloseKey(key);
    return value;
}

void setRunValue(const std::wstring& data) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"Kelvora", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   DWORD((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void removeRunValue() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, L"Kelvora");
    RegCloseKey(key);
}

// One of the user's shell folders (a value of the User Shell Folders key: "AppData", "Personal")
// pointed elsewhere for the test, and put back afterwards.
class UserShellFolder {
public:
    explicit UserShellFolder(const wchar_t* value) : m_value(value) {
        RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key);
        DWORD size = sizeof m_old;
        m_had = m_key && RegQueryValueExW(m_key, m_value, nullptr, &m_type, m_old, &size) == ERROR_SUCCESS;
        m_size = size;
    }
    ~UserShellFolder() {
        if (!m_key) return;
        if (m_had) RegSetValueExW(m_key, m_value, 0, m_type, m_old, m_size);
        else RegDeleteValueW(m_key, m_value);
        RegCloseKey(m_key);
    }
    UserShellFolder(const UserShellFolder&) = delete;
    UserShellFolder& operator=(const UserShellFolder&) = delete;
    bool pointTo(const std::wstring& folder) const {
        return m_key && RegSetValueExW(m_key, m_value, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                       DWORD((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

private:
    const wchar_t* m_value;
    HKEY m_key = nullptr;
    bool m_had = false;
    DWORD m_type = 0, m_size = 0;
    BYTE m_old[2048] = {};
};

class ForeignPaths : public E2e {
protected:
    void SetUp() override {
        E2e::SetUp();
        removeRunValue();
    }
    void TearDown() override {
        m_kelvora.reset();
        removeRunValue();
        m_appData.reset();
        for (const std::wstring& folder : m_madeFolders) removeFolder(folder);
        E2e::TearDown();
    }
    // The application data of a profile C:\\users\\<user>, made for the test.
    void pointAppDataTo(const std::wstring& user) {
        const std::wstring profile = L"C:\\users\\" + user;
        if (!existsW(profile)) m_madeFolders.push_back(profile);
        m_userFolder = profile + L"\\AppData\\Roaming";
        makeFolders(m_userFolder);
        m_appData = std::make_unique<UserShellFolder>(L"AppData");
        ASSERT_TRUE(m_appData->pointTo(m_userFolder));
    }
    std::wstring userConfigFileW() const { return m_userFolder + L"\\Kelvora\\klv.ini"; }
    // The program and its library copied into that folder, made with its parents.
    bool copyProgramToW(const std::wstring& folder) {
        makeFolders(folder);
        const std::wstring exe = wide(kelvoraExePath());
        const std::wstring bin = exe.substr(0, exe.rfind(L'\\'));
        return CopyFileW(exe.c_str(), (folder + L"\\kelvora.exe").c_str(), FALSE) &&
               CopyFileW((bin + L"\\FreeImage.dll").c_str(), (folder + L"\\FreeImage.dll").c_str(), FALSE);
    }
    void start(const std::wstring& commandLine, const std::wstring& workDir) {
        m_kelvora.reset();
        m_kelvora = std::make_unique<KelvoraProcess>(KelvoraProcess::FromCommandLine{}, commandLine, workDir);
        ASSERT_TRUE(m_kelvora->waitReady()) << utf8(commandLine);
        ASSERT_TRUE(waitFor([&] { return trayIconShown(m_kelvora->handler(), kIconId); }));
    }
    // The settings dialog by a real double click on the tray icon.
    HWND openDialog() {
        HWND dialog = nullptr;
        EXPECT_TRUE(clickAt(trayIconCentre(), 2));
        EXPECT_TRUE(waitFor([&] { return (dialog = m_kelvora->visibleWindow("#32770", kCaption)) != nullptr; }));
        EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == dialog; }));
        return dialog;
    }
    static bool autostartChecked(HWND dialog) { return IsDlgButtonChecked(dialog, kAutostart) == BST_CHECKED; }
    // A real click on that button of the dialog, which closes it; true once the handler is through
    // with what followed.
    bool closeWith(HWND dialog, int button) {
        return clickOn(GetDlgItem(dialog, button)) && waitFor([&] { return !IsWindow(dialog); }) &&
               SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr) != 0;
    }

    std::unique_ptr<UserShellFolder> m_appData;
    std::wstring m_userFolder;
    std::vector<std::wstring> m_madeFolders;  // removed at the end
    std::unique_ptr<KelvoraProcess> m_kelvora;
};

TEST_F(ForeignPaths, SettingsInAnAppDataOutsideTheCodePageAreReadAndWritten) {
    for (const wchar_t* user : {kSukru, kLukasz, kDmitry}) {
        SCOPED_TRACE(utf8(user));
        ASSERT_NO_FATAL_FAILURE(pointAppDataTo(user));
        makeFolders(m_userFolder + L"\\Kelvora");
        ASSERT_NO_FATAL_FAILURE(writeFileW(userConfigFileW(), "PrintAction=0\r\nBaseName=Aufnahme\r\n"));
        ASSERT_NO_FATAL_FAILURE(start(L"\"" + wide(kelvoraExePath()) + L"\"", wide(m_scratch)));
        EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT)) << "PrintAction=0 was not read";
        EXPECT_EQ(m_kelvora->close(), 0);
        m_kelvora.reset();
        // Written back whole at the exit, into the same file.
        const std::string saved = readFileW(userConfigFileW());
        EXPECT_TRUE(hasLine(saved, "PrintAction=0")) << saved;
        EXPECT_TRUE(hasLine(saved, "BaseName=Aufnahme")) << saved;
        EXPECT_TRUE(hasLine(saved, "SelectAreaHotkey=00000")) << saved;
        m_appData.reset();
    }
}

TEST_F(ForeignPaths, APortableCopyOutsideTheCodePageKeepsItsSettingsAndStartsFromItsRunValue) {
    ASSERT_NO_FATAL_FAILURE(pointAppDataTo(kDmitry));
    const std::wstring root = std::wstring(L"C:\\") + kSukru;
    m_madeFolders.push_back(root);
    const std::wstring folder = root + L"\\Kelvora";
    const std::wstring exe = folder + L"\\kelvora.exe";
    ASSERT_TRUE(copyProgramToW(folder));
    ASSERT_NO_FATAL_FAILURE(writeFileW(folder + L"\\klv_portable", ""));
    ASSERT_NO_FATAL_FAILURE(writeFileW(folder + L"\\klv.ini", "PrintAction=0\r\n"));

    // Started from another folder: the marker beside the program makes it portable.
    ASSERT_NO_FATAL_FAILURE(start(L"\"" + exe + L"\"", wide(m_scratch)));
    EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT)) << "PrintAction=0 beside the program was not read";
    HWND dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(autostartChecked(dialog));
    ASSERT_TRUE(clickOn(GetDlgItem(dialog, kAutostart)));
    ASSERT_TRUE(waitFor([&] { return autostartChecked(dialog); }));
    ASSERT_TRUE(closeWith(dialog, IDOK));
    EXPECT_EQ(m_kelvora->visibleWindow("#32770", "Kelvora - Autostart"), nullptr) << "the entry was refused";
    const RunValue value = runValue();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, DWORD(REG_SZ));
    EXPECT_EQ(lstrcmpiW(value.data.c_str(), (L"\"" + exe + L"\"").c_str()), 0) << utf8(value.data);
    EXPECT_EQ(m_kelvora->close(), 0);
    const std::string saved = readFileW(folder + L"\\klv.ini");
    EXPECT_TRUE(hasLine(saved, "PrintAction=0")) << saved;
    EXPECT_TRUE(hasLine(saved, "AltPrintAction=1")) << saved;
    EXPECT_FALSE(existsW(userConfigFileW())) << "a portable copy keeps nothing in the profile";

    // Started as the logon starts it, from the value: the same copy, portable again.
    ASSERT_NO_FATAL_FAILURE(start(value.data, L"C:\\"));
    EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(autostartChecked(dialog));
    ASSERT_TRUE(closeWith(dialog, IDCANCEL));

    // The short form names this copy as well: shown checked, and an OK leaves it as it is.
    const std::wstring shortExe = shortPath(exe);
    ASSERT_FALSE(shortExe.empty());
    ASSERT_NE(shortExe, exe);
    ASSERT_NO_FATAL_FAILURE(setRunValue(L"\"" + shortExe + L"\""));
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(autostartChecked(dialog)) << utf8(shortExe);
    ASSERT_TRUE(closeWith(dialog, IDOK));
    EXPECT_EQ(runValue().data, L"\"" + shortExe + L"\"");
    EXPECT_EQ(m_kelvora->close(), 0);
}

// The folder browser's choice in a folder outside the code page is taken by its short name, and a
// capture lands in that folder.
TEST_F(ForeignPaths, AFolderChosenInTheBrowserOutsideTheCodePageReceivesTheCaptures) {
    const std::wstring root = std::wstring(L"C:\\") + kSukru;
    m_madeFolders.push_back(root);
    const std::wstring pictures = root + L"\\Bilder";
    makeFolders(pictures);
    const std::wstring shortPictures = shortPath(pictures);
    ASSERT_FALSE(shortPictures.empty());
    std::string shortAnsi(shortPictures.begin(), shortPictures.end());  // Wine's short names are ASCII
    ASSERT_EQ(wide(shortAnsi), shortPictures);
    // The browser opens at the folder the field names, as a user's earlier choice left it.
    writeUserConfig("SaveToFile=1\r\nCopyToClipboard=0\r\nBaseName=shot\r\nSavePath=C:\\alt\\\r\n");
    ASSERT_NO_FATAL_FAILURE(start(L"\"" + wide(kelvoraExePath()) + L"\"", wide(m_scratch)));
    HWND dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Typed as a user types a folder's short name.
    ASSERT_TRUE(clickOn(GetDlgItem(dialog, kSavePath)));
    ASSERT_TRUE(waitFor([&] { return focusOf(dialog) == GetDlgItem(dialog, kSavePath); }));
    pressKeys({VK_END});
    pressKeys({VK_SHIFT, VK_HOME});
    pressKeys({VK_DELETE});
    typeText(shortAnsi + "\\");
    ASSERT_TRUE(waitFor([&] { return fieldText(dialog) == shortAnsi + "\\"; })) << fieldText(dialog);
    ASSERT_TRUE(clickOn(GetDlgItem(dialog, kBrowse)));
    WindowQuery browser;
    browser.processId = GetProcessId(m_kelvora->handle());
    browser.className = "#32770";
    browser.owner = dialog;
    HWND found = nullptr;
    ASSERT_TRUE(waitFor([&] { return (found = findWindow(browser)) != nullptr && GetForegroundWindow() == found; }));
    pressKeys({VK_RETURN});
    ASSERT_TRUE(waitFor([&] { return !IsWindow(found); }));
    ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr));
    EXPECT_EQ(fieldText(dialog), shortAnsi + "\\");
    ASSERT_TRUE(closeWith(dialog, IDOK));
    pressKeys({VK_SNAPSHOT});
    EXPECT_TRUE(waitFor([&] { return existsW(pictures + L"\\shot001.png"); }));
    EXPECT_EQ(m_kelvora->close(), 0);
}

// A volume that keeps no short names (Windows lets them be switched off; Wine always makes one
// up) gives the long name back: then no ANSI path reaches the folder. The handler of the
// program's own code runs in this process over that answer.
DWORD WINAPI longNameBack(LPCWSTR path, LPWSTR buffer, DWORD size) {
    const DWORD length = DWORD(lstrlenW(path));
    if (size <= length) return length + 1;
    lstrcpyW(buffer, path);
    return length;
}

TEST_F(ForeignPaths, WithoutAShortNameTheDefaultsApplyNothingIsWrittenAndItIsSaidOnce) {
    const SystemCallOverride<decltype(SystemCalls::getShortPathNameW)> noShortNames(&SystemCalls::getShortPathNameW,
                                                                                    longNameBack);
    // Beside "Łukasz" lives a user "Lukasz", whose folder the closest ANSI name is.
    struct Case {
        const wchar_t* user;
        const char* shown;
        const wchar_t* lookAlike;
    };
    const Case cases[] = {{kLukasz, "C:\\users\\?ukasz", L"C:\\users\\Lukasz"},
                          {kDmitry, "C:\\users\\???????", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.user));
        const std::wstring lookAlike = c.lookAlike ? std::wstring(c.lookAlike) + L"\\AppData\\Roaming" : L"";
        if (c.lookAlike) {
            if (!existsW(c.lookAlike)) m_madeFolders.push_back(c.lookAlike);
            makeFolders(lookAlike);
        }
        ASSERT_NO_FATAL_FAILURE(pointAppDataTo(c.user));
        makeFolders(m_userFolder + L"\\Kelvora");
        ASSERT_NO_FATAL_FAILURE(writeFileW(userConfigFileW(), "PrintAction=0\r\n"));
        TrayRelay relay;
        ASSERT_TRUE(relay.inFront());
        auto handler = std::make_unique<MessageHandler>();
        ASSERT_TRUE(handler->create(GetModuleHandleA(nullptr)));
        EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_SNAPSHOT)) << "the defaults apply";
        const std::string expected = "Die Einstellungen werden weder gelesen noch gespeichert.\nDer Ordner " +
                                     std::string(c.shown) +
                                     "\\AppData\\Roaming\\Kelvora hat Zeichen im Namen, die Kelvora nicht nutzen "
                                     "kann, und keinen kurzen Namen.\nEs gelten die Standardeinstellungen.";
        EXPECT_EQ(relay.balloons(), std::vector<std::string>{expected});
        // The exit saves nothing and tells it no second time.
        handler.reset();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        EXPECT_EQ(relay.balloons(), std::vector<std::string>{expected});
        EXPECT_EQ(readFileW(userConfigFileW()), "PrintAction=0\r\n");
        EXPECT_FALSE(existsW(userConfigFileW() + L".tmp"));
        if (c.lookAlike) {
            EXPECT_FALSE(existsW(lookAlike + L"\\Kelvora")) << "written into another user's folder";
        }
        m_appData.reset();
    }
}

// The dialog of the program's own code, on a thread of this process as the program's message thread
// runs it, over the same volume: a folder chosen in the browser that no ANSI path reaches is
// refused with a warning naming it, and the field keeps its folder.
TEST_F(ForeignPaths, AFolderWithoutAnAnsiPathIsRefusedWhenChosenInTheBrowser) {
    const SystemCallOverride<decltype(SystemCalls::getShortPathNameW)> noShortNames(&SystemCalls::getShortPathNameW,
                                                                                    longNameBack);
    const std::wstring root = std::wstring(L"C:\\") + kDmitry;
    m_madeFolders.push_back(root);
    const std::wstring pictures = root + L"\\Bilder";
    makeFolders(pictures);
    UserShellFolder documents(L"Personal");
    ASSERT_TRUE(documents.pointTo(pictures));
    // Kept past the test, for a dialog thread that could not be ended.
    static Settings settings;
    settings.m_saveToFile = true;  // the folder controls are live
    settings.m_savePath = "C:\\alt\\";
    std::thread thread([&] {
        CoInitialize(nullptr);  // as the program's message thread, for the browser
        showSettingsDialog(settings);
        CoUninitialize();
    });
    WindowQuery query;
    query.processId = GetCurrentProcessId();
    query.title = kCaption;
    HWND dialog = nullptr;
    const bool opened = waitFor([&] { return (dialog = findWindow(query)) != nullptr; });
    WindowQuery owned;  // the browser and the boxes
    owned.processId = GetCurrentProcessId();
    owned.className = "#32770";
    owned.owner = dialog;
    EXPECT_TRUE(opened);
    std::string warning;
    if (opened) {
        SetForegroundWindow(dialog);
        EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == dialog; }));
        EXPECT_TRUE(clickOn(GetDlgItem(dialog, kBrowse)));
        // "Documents" under the desktop, by its first letters.
        HWND browser = nullptr;
        EXPECT_TRUE(
            waitFor([&] { return (browser = findWindow(owned)) != nullptr && GetForegroundWindow() == browser; }));
        for (WORD key : {WORD('D'), WORD('O')}) pressKeys({key});
        pressKeys({VK_RETURN});
        EXPECT_TRUE(waitFor([&] { return !IsWindow(browser); }));
        HWND box = nullptr;
        EXPECT_TRUE(waitFor([&] { return (box = findWindow(owned)) != nullptr && GetForegroundWindow() == box; }));
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        warning = text;
        pressKeys({VK_RETURN});
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
        EXPECT_EQ(fieldText(dialog), "C:\\alt\\");
    }
    // Whatever the dialog has open is closed first, then the dialog, also after a failure above.
    const bool ended = waitFor([&] {
        if (HWND open = findWindow(owned)) {
            PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
            PostMessageA(open, WM_COMMAND, IDNO, 0);
        } else if (dialog) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        return dialog && !IsWindow(dialog);
    });
    EXPECT_TRUE(ended);
    if (ended) thread.join();
    else thread.detach();
    EXPECT_EQ(warning,
              "Der Ordner C:\\???????\\Bilder\\ kann nicht genutzt werden: Sein Name hat Zeichen, die Kelvora nicht "
              "nutzen kann, und er hat keinen kurzen Namen.");
}

}  // namespace
