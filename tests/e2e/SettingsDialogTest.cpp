// The settings dialog and the autostart entry of the real program, driven as a user drives them:
// clicks through xdotool, keys and typing through SendInput; read back through the dialog's
// controls, the configuration file and the registry of the prefix.
#include <windows.h>
#include <commctrl.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "E2eFixture.h"
#include "RegionSelectorDriver.h"
#include "RemoteBlock.h"
#include "tests/support/TestWindow.h"

namespace {

const char* const kCaption = "Kelvora - Einstellungen";
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr UINT kIconId = 1;
const std::string kBusy = "Diese Tastenk\xFCrzel sind belegt und wirken nicht: ";

// The dialog's control ids, as other programs see them.
enum : int {
    SaveToFile = 1003,
    SavePath = 1004,
    Browse = 1005,
    BaseName = 1006,
    UseWndTitle = 1007,
    TypePng = 1008,
    TypeJpeg = 1009,
    TypeBmp = 1010,
    CopyToClipboard = 1011,
    ScreenHotkey = 1014,
    WindowHotkey = 1016,
    AreaHotkey = 1018,
    UsePrintWindow = 1019,
    PrintList = 1020,
    AltPrintList = 1021,
    CtrlPrintList = 1022,
    Autostart = 1023,
    CaptureCursor = 1024,
    NotifySaved = 1025,
};

struct RunValue {
    bool exists = false;
    DWORD type = 0;
    std::string data;  // as stored, terminator included
};

// The value "Kelvora" under that key of HKEY_CURRENT_USER, as stored.
RunValue kelvoraValueUnder(const char* keyPath) {
    RunValue value;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    char data[1024];
    DWORD size = sizeof data;
    value.exists =
        RegQueryValueExA(key, "Kelvora", nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
    if (value.exists) value.data.assign(data, size);
    RegCloseKey(key);
    return value;
}

RunValue runValue() { return kelvoraValueUnder(kRunKey); }

// The system's own switch for the Run value (Task Manager's Startup tab).
const char* const kSwitchKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

RunValue switchValue() { return kelvoraValueUnder(kSwitchKey); }

void writeSwitchValue(DWORD type, const std::string& data) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSwitchKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Kelvora", 0, type, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void resetSwitchValue() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSwitchKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, "Kelvora");
    RegCloseKey(key);
}

void writeRunValue(DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegSetValueExA(key, "Kelvora", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// The Run key there and without our value: what a fresh user profile has.
void resetRunKey() {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, "Kelvora");
    RegCloseKey(key);
}

void removeRunKey() {
    HKEY parent;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_ALL_ACCESS, &parent),
        ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "Run"), ERROR_SUCCESS);
    RegCloseKey(parent);
}

// A combination this test program holds, as another program might, until it lets it go.
class HeldHotkey {
public:
    HeldHotkey(int id, UINT modifiers, UINT key)
        : m_id(id), m_held(RegisterHotKey(nullptr, id, modifiers, key) != FALSE) {}
    ~HeldHotkey() { release(); }
    HeldHotkey(const HeldHotkey&) = delete;
    HeldHotkey& operator=(const HeldHotkey&) = delete;
    bool held() const { return m_held; }
    void release() {
        if (m_held) UnregisterHotKey(nullptr, m_id);
        m_held = false;
    }

private:
    int m_id;
    bool m_held;
};

class Dialog : public E2e {
public:
    void SetUp() override {
        E2e::SetUp();
        resetRunKey();
        resetSwitchValue();
    }
    void TearDown() override {
        m_kelvora.reset();
        resetRunKey();
        resetSwitchValue();
        E2e::TearDown();
    }

    void start(const std::string& config = "", const std::string& exe = kelvoraExePath(), bool throughLoader = false) {
        if (!config.empty()) writeUserConfig(config);
        m_kelvora = throughLoader ? std::make_unique<KelvoraProcess>(KelvoraProcess::ThroughWineLoader{}, exe)
                                  : std::make_unique<KelvoraProcess>(m_scratch, exe);
        ASSERT_TRUE(m_kelvora->waitReady());
        ASSERT_TRUE(waitFor([&] { return trayIconShown(m_kelvora->handler(), kIconId); }));
    }

    HWND findDialog() const { return m_kelvora->visibleWindow("#32770", kCaption); }
    int dialogCount() const {
        WindowQuery dialogs;
        dialogs.processId = GetProcessId(m_kelvora->handle());
        dialogs.title = kCaption;
        return countWindows(dialogs);
    }
    bool isForeground() const { return GetForegroundWindow() == m_dialog; }

    // "Einstellungen..." of the icon's menu, chosen with real input.
    void requestFromMenu() {
        const POINT icon = trayIconCentre();
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3"));
        ASSERT_TRUE(waitFor([&] { return m_kelvora->visibleWindow("#32768") != nullptr; }));
        pressKeys({VK_DOWN});
        pressKeys({VK_RETURN});
    }
    // A real double click on the tray icon, or the menu; keys go to the dialog once it is in front.
    void open(bool fromMenu = false) {
        if (fromMenu) {
            ASSERT_NO_FATAL_FAILURE(requestFromMenu());
        } else {
            ASSERT_TRUE(clickAt(trayIconCentre(), 2));
        }
        ASSERT_TRUE(waitFor([&] { return (m_dialog = findDialog()) != nullptr; }));
        ASSERT_TRUE(waitFor([&] { return isForeground(); }));
    }
    // Gone, and the handler is through with what follows OK (saving, registering): a message
    // sent to it is handled only once it is back in its loop.
    bool closed() const {
        return waitFor([&] { return !IsWindow(m_dialog); }) &&
               SendMessageTimeoutA(m_kelvora->handler(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr) != 0;
    }
    void press(int button) {
        ASSERT_TRUE(clickOn(item(button)));
        ASSERT_TRUE(closed());
    }

    HWND item(int id) const { return GetDlgItem(m_dialog, id); }
    bool checked(int id) const { return IsDlgButtonChecked(m_dialog, id) == BST_CHECKED; }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    std::string text(int id) const {
        char t[1024] = {};
        GetDlgItemTextA(m_dialog, id, t, sizeof t);
        return t;
    }
    // WM_GETTEXTLENGTH does not reach across processes under Wine; the text itself does.
    size_t textLength(int id) const { return text(id).size(); }
    WORD hotkey(int id) const { return static_cast<WORD>(SendMessageA(item(id), HKM_GETHOTKEY, 0, 0)); }
    int selection(int id) const { return static_cast<int>(SendMessageA(item(id), CB_GETCURSEL, 0, 0)); }
    bool dropped(int id) const { return SendMessageA(item(id), CB_GETDROPPEDSTATE, 0, 0) != FALSE; }
    HWND mouseCapture() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(m_dialog, nullptr), &info) ? info.hwndCapture : nullptr;
    }

    // Clicks a control and waits until it has the focus, so that the keys typed next reach it.
    void focus(int id) {
        ASSERT_TRUE(clickOn(item(id)));
        ASSERT_TRUE(waitFor([&] { return focusOf(m_dialog) == item(id); }));
    }
    void toggle(int id) {
        const bool before = checked(id);
        ASSERT_TRUE(clickOn(item(id)));
        ASSERT_TRUE(waitFor([&] { return checked(id) != before; }));
    }
    void selectAllIn(int id) {
        ASSERT_NO_FATAL_FAILURE(focus(id));
        pressKeys({VK_END});
        pressKeys({VK_SHIFT, VK_HOME});
    }
    void replaceText(int id, const std::string& with) {
        ASSERT_NO_FATAL_FAILURE(selectAllIn(id));
        pressKeys({VK_DELETE});
        typeText(with);
        ASSERT_TRUE(waitFor([&] { return text(id) == with; })) << text(id);
    }
    void typeHotkey(int id, std::initializer_list<WORD> keys, WORD expected) {
        ASSERT_NO_FATAL_FAILURE(focus(id));
        pressKeys(keys);
        ASSERT_TRUE(waitFor([&] { return hotkey(id) == expected; })) << std::hex << hotkey(id);
    }

    // OK, answered by the autostart warning with that text, which Enter closes; the dialog ends.
    void okWithAutostartWarning(const char* expected) {
        ASSERT_TRUE(clickOn(item(IDOK)));
        HWND box = nullptr;
        ASSERT_TRUE(
            waitFor([&] { return (box = m_kelvora->visibleWindow("#32770", "Kelvora - Autostart")) != nullptr; }));
        char message[128] = {};
        GetDlgItemTextA(box, 0xFFFF, message, sizeof message);
        EXPECT_STREQ(message, expected);
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == box; }));
        pressKeys({VK_RETURN});
        EXPECT_TRUE(closed());
    }

    // A message box of the dialog's own, once it is in front, or null.
    HWND ownedBox() const {
        WindowQuery ownedBox;
        ownedBox.processId = GetProcessId(m_kelvora->handle());
        ownedBox.title = kCaption;
        ownedBox.owner = m_dialog;
        HWND box = nullptr;
        if (!waitFor([&] { return (box = findWindow(ownedBox)) != nullptr; })) return nullptr;
        return waitFor([&] { return GetForegroundWindow() == box; }) ? box : nullptr;
    }
    static std::string boxText(HWND box) {
        char message[512] = {};
        GetDlgItemTextA(box, 0xFFFF, message, sizeof message);
        return message;
    }

    // OK, answered by a warning of the dialog's own, which Enter closes; its text.
    std::string okRefused() {
        EXPECT_TRUE(clickOn(item(IDOK)));
        const HWND box = ownedBox();
        if (!box) {
            ADD_FAILURE() << "no warning";
            return "";
        }
        const std::string message = boxText(box);
        pressKeys({VK_RETURN});
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box); }));
        return message;
    }

    // Wine's folder browser, owned by the dialog; its caption is Wine's own, in the locale's language
    // ("Browse for Folder" in English), so it is told from the dialog's message boxes by their caption.
    HWND browser() const {
        WindowQuery owned;
        owned.processId = GetProcessId(m_kelvora->handle());
        owned.className = "#32770";
        owned.owner = m_dialog;
        for (HWND window : findWindows(owned)) {
            char caption[128] = {};
            GetWindowTextA(window, caption, sizeof caption);
            if (std::string(caption) != kCaption) return window;
        }
        return nullptr;
    }
    HWND openBrowser() {
        HWND found = nullptr;
        EXPECT_TRUE(clickOn(item(Browse)));
        EXPECT_TRUE(waitFor([&] { return (found = browser()) != nullptr; }));
        return found;
    }
    // Picks "Documents" under the desktop by typing its first letters, and confirms.
    void chooseDocuments() {
        HWND found = openBrowser();
        ASSERT_TRUE(found);
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == found; }));
        for (WORD key : {WORD('D'), WORD('O'), WORD('C')}) pressKeys({key});
        pressKeys({VK_RETURN});
        ASSERT_TRUE(waitFor([&] { return browser() == nullptr; }));
    }

    // The caption's close box, found the way the system finds it.
    POINT closeBox() const {
        RECT r{};
        GetWindowRect(m_dialog, &r);
        const int y = r.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYSIZE) / 2;
        for (int x = r.right - 2; x > r.left; --x)
            if (SendMessageA(m_dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return POINT{x - 4, y};
        return POINT{-1, -1};
    }

    std::unique_ptr<KelvoraProcess> m_kelvora;
    HWND m_dialog = nullptr;
};

std::string knownFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TEST_F(Dialog, ShowsTheRecordAndGreysTheOutputControls) {
    const std::string config =
        "SaveToFile=1\r\nUseWndTitle=1\r\nCopyToClipboard=0\r\nUsePrintWindow=1\r\nSavePath=C:\\Bilder\\\r\n"
        "BaseName=shot\r\nFileType=2\r\nCaptureScreenHotkey=011083\r\nCaptureWindowHotkey=1000112\r\n"
        "SelectAreaHotkey=0001065\r\nPrintAction=1\r\nAltPrintAction=0\r\nCtrlPrintAction=3\r\nCaptureCursor=1\r\n"
        "NotifySaved=1\r\n";
    ASSERT_NO_FATAL_FAILURE(start(config));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(focusOf(m_dialog), item(SaveToFile));
    EXPECT_TRUE(checked(CaptureCursor));
    EXPECT_TRUE(checked(NotifySaved));
    EXPECT_EQ(text(CaptureCursor), "Mauszeiger aufnehmen");
    EXPECT_EQ(text(NotifySaved), "Nach dem Speichern benachrichtigen");
    EXPECT_TRUE(checked(SaveToFile));
    EXPECT_TRUE(checked(UseWndTitle));
    EXPECT_FALSE(checked(CopyToClipboard));
    EXPECT_TRUE(checked(UsePrintWindow));
    EXPECT_FALSE(checked(Autostart));
    EXPECT_EQ(text(SavePath), "C:\\Bilder\\");
    EXPECT_EQ(text(BaseName), "shot");
    EXPECT_FALSE(checked(TypePng));
    EXPECT_TRUE(checked(TypeJpeg));
    EXPECT_FALSE(checked(TypeBmp));
    EXPECT_EQ(hotkey(ScreenHotkey), 0x0353);  // Ctrl+Shift+S
    EXPECT_EQ(hotkey(WindowHotkey), 0x0470);  // Alt+F1
    EXPECT_EQ(hotkey(AreaHotkey), 0x0041);    // Win+A: the control has no Windows key
    EXPECT_EQ(selection(PrintList), 1);
    EXPECT_EQ(selection(AltPrintList), 0);
    EXPECT_EQ(selection(CtrlPrintList), 3);
    const char* const entries[] = {"Nichts tun",
                                   "Aktuelles Fenster kopieren",
                                   "Gesamten Bildschirm kopieren",
                                   "Bildschirmbereich ausw\xE4hlen",
                                   "Letzten Bereich erneut kopieren",
                                   "Bildschirm unter dem Mauszeiger kopieren",
                                   "Gesamten Bildschirm nach 3 Sekunden kopieren",
                                   "Bereich w\xE4hlen und bearbeiten"};
    for (int list : {PrintList, AltPrintList, CtrlPrintList}) {
        ASSERT_EQ(SendMessageA(item(list), CB_GETCOUNT, 0, 0), 8);
        for (int i = 0; i < 8; ++i) {
            // Wine hands list texts to other processes correctly only as UTF-16.
            wchar_t wide[64] = {};
            SendMessageW(item(list), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide));
            char entry[64] = {};
            WideCharToMultiByte(1252, 0, wide, -1, entry, sizeof entry, nullptr, nullptr);
            EXPECT_STREQ(entry, entries[i]);
        }
    }

    const int output[] = {SavePath, Browse, BaseName, UseWndTitle, TypePng, TypeJpeg, TypeBmp};
    const int always[] = {SaveToFile,    CopyToClipboard, ScreenHotkey,  WindowHotkey,   AreaHotkey,
                          PrintList,     AltPrintList,    CtrlPrintList, UsePrintWindow, Autostart,
                          CaptureCursor, NotifySaved,     IDOK,          IDCANCEL};
    struct Step {
        const char* what;
        int click;           // 0: as opened
        bool outputEnabled;  // the seven output controls but the base name
        bool baseNameEnabled;
    };
    const Step steps[] = {
        {"as opened, with the window title", 0, true, false},
        {"In Datei: off", SaveToFile, false, false},
        {"In Datei: on again", SaveToFile, true, false},
        {"window title off", UseWndTitle, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.click) {
            ASSERT_NO_FATAL_FAILURE(toggle(s.click));
        }
        for (int id : output) EXPECT_EQ(enabled(id), id == BaseName ? s.baseNameEnabled : s.outputEnabled) << id;
        for (int id : always) EXPECT_TRUE(enabled(id)) << id;
    }
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
    EXPECT_EQ(readFile(userConfigFile()), config);
}

TEST_F(Dialog, OkStoresEveryMemberAndRegistersTheHotkeysAtOnce) {
    // An unknown action and an unknown type from the file, and a window hotkey to be emptied.
    ASSERT_NO_FATAL_FAILURE(start("PrintAction=9\r\nFileType=7\r\nCaptureWindowHotkey=011083\r\n"));
    ASSERT_TRUE(hotkeyHeldElsewhere(MOD_CONTROL | MOD_SHIFT, 'S'));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(selection(PrintList), -1);
    EXPECT_FALSE(checked(TypePng) || checked(TypeJpeg) || checked(TypeBmp));

    ASSERT_NO_FATAL_FAILURE(toggle(SaveToFile));
    ASSERT_NO_FATAL_FAILURE(replaceText(BaseName, "Bild"));
    ASSERT_NO_FATAL_FAILURE(typeHotkey(ScreenHotkey, {VK_CONTROL, VK_SHIFT, VK_F9}, 0x0378));
    ASSERT_NO_FATAL_FAILURE(typeHotkey(WindowHotkey, {VK_BACK}, 0));
    ASSERT_NO_FATAL_FAILURE(focus(AltPrintList));  // the click opens the list
    // Open, and the click's release handled: the list holds the mouse then, no longer the box. A
    // key closing the list before that release would leave the mouse to the hidden list, and the
    // next click elsewhere would open it again.
    ASSERT_TRUE(
        waitFor([&] { return dropped(AltPrintList) && mouseCapture() && mouseCapture() != item(AltPrintList); }));
    pressKeys({VK_HOME});
    pressKeys({VK_RETURN});
    ASSERT_TRUE(waitFor([&] { return selection(AltPrintList) == 0 && !dropped(AltPrintList); }));
    ASSERT_NO_FATAL_FAILURE(toggle(UsePrintWindow));
    ASSERT_NO_FATAL_FAILURE(toggle(UseWndTitle));  // greyed members are stored too
    EXPECT_FALSE(checked(CaptureCursor));
    EXPECT_FALSE(checked(NotifySaved));
    ASSERT_NO_FATAL_FAILURE(toggle(CaptureCursor));
    ASSERT_NO_FATAL_FAILURE(toggle(NotifySaved));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));

    struct Stored {
        const char* key;
        const char* value;
    };
    const Stored stored[] = {
        {"SaveToFile", "1"},
        {"UseWndTitle", "1"},
        {"CopyToClipboard", "1"},
        {"UsePrintWindow", "1"},
        {"SavePath", ""},
        {"BaseName", "Bild"},
        {"FileType", "7"},
        {"PrintAction", "-1"},
        {"AltPrintAction", "0"},
        {"CtrlPrintAction", "3"},
        {"CaptureScreenHotkey", "0110120"},
        {"CaptureWindowHotkey", "00000"},
        {"SelectAreaHotkey", "00000"},
        {"CaptureCursor", "1"},
        {"NotifySaved", "1"},
    };
    for (const Stored& s : stored) EXPECT_EQ(configValue(s.key), s.value) << s.key;

    // Registered anew at once: the typed hotkey captures, the emptied one and Alt+Print are free.
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_CONTROL | MOD_SHIFT, VK_F9));
    EXPECT_FALSE(hotkeyHeldElsewhere(MOD_CONTROL | MOD_SHIFT, 'S'));
    EXPECT_FALSE(hotkeyHeldElsewhere(MOD_ALT, VK_SNAPSHOT));
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const DWORD before = clip.sequence();
    pressKeys({VK_CONTROL, VK_SHIFT, VK_F9});
    EXPECT_EQ(clip.settledDelta(before), oneCopy);
}

TEST_F(Dialog, TheNewActionsAreChosenFromTheListsAndOkStoresTheirIndex) {
    ASSERT_NO_FATAL_FAILURE(start("PrintAction=0\r\n"));
    ASSERT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
    ASSERT_NO_FATAL_FAILURE(open());
    // Each list opened with a click, then its entry chosen with keys from the top.
    const struct {
        int list;
        int index;
        const char* key;
        UINT modifiers;
    } choices[] = {
        {PrintList, 4, "PrintAction", 0},
        {AltPrintList, 5, "AltPrintAction", MOD_ALT},
        {CtrlPrintList, 6, "CtrlPrintAction", MOD_CONTROL},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.key);
        ASSERT_NO_FATAL_FAILURE(focus(c.list));
        // Open, and the click's release handled (see OkStoresEveryMemberAndRegistersTheHotkeysAtOnce).
        ASSERT_TRUE(waitFor([&] { return dropped(c.list) && mouseCapture() && mouseCapture() != item(c.list); }));
        pressKeys({VK_HOME});
        for (int i = 0; i < c.index; ++i) pressKeys({VK_DOWN});
        pressKeys({VK_RETURN});
        ASSERT_TRUE(waitFor([&] { return selection(c.list) == c.index && !dropped(c.list); })) << selection(c.list);
    }
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    for (const auto& c : choices) {
        EXPECT_EQ(configValue(c.key), std::to_string(c.index)) << c.key;
        EXPECT_TRUE(hotkeyHeldElsewhere(c.modifiers, VK_SNAPSHOT)) << c.key;
    }
    // Shown again as stored.
    ASSERT_NO_FATAL_FAILURE(open());
    for (const auto& c : choices) EXPECT_EQ(selection(c.list), c.index) << c.key;
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

// Keys Windows marks extended share their scan code with another key (Mute's is D's): without the
// flag the control would name that other key. A stored Ctrl+Alt+Mute is shown with it and kept.
TEST_F(Dialog, AStoredCtrlAltMuteIsShownAsMuteAndSurvivesAnOk) {
    ASSERT_NO_FATAL_FAILURE(start("CaptureScreenHotkey=1100173\r\n"));
    ASSERT_TRUE(hotkeyHeldElsewhere(MOD_CONTROL | MOD_ALT, VK_VOLUME_MUTE));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(hotkey(ScreenHotkey), 0x0EAD);
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("CaptureScreenHotkey"), "1100173");
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_CONTROL | MOD_ALT, VK_VOLUME_MUTE));
}

TEST_F(Dialog, TheControlsExtendedFlagNamesTheKeyAndNeverTheWindowsKey) {
    // Win+F9 and a key code the control cannot hold, from the file: an unrelated OK keeps both.
    ASSERT_NO_FATAL_FAILURE(start("CaptureWindowHotkey=0001120\r\nSelectAreaHotkey=0100300\r\n"));
    ASSERT_TRUE(hotkeyHeldElsewhere(MOD_WIN, VK_F9));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(hotkey(WindowHotkey), 0x0078);
    // Ctrl+Alt+Right as Windows' control reports it typed, with its extended-key flag (Wine's
    // control never sets it).
    ASSERT_NO_FATAL_FAILURE(typeHotkey(ScreenHotkey, {VK_CONTROL, VK_MENU, VK_RIGHT}, 0x0627));
    SendMessageA(item(ScreenHotkey), HKM_SETHOTKEY, 0x0E27, 0);
    ASSERT_EQ(hotkey(ScreenHotkey), 0x0E27);
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("CaptureScreenHotkey"), "110039");
    EXPECT_EQ(configValue("CaptureWindowHotkey"), "0001120");
    EXPECT_EQ(configValue("SelectAreaHotkey"), "0100300");
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_CONTROL | MOD_ALT, VK_RIGHT));
    EXPECT_FALSE(hotkeyHeldElsewhere(MOD_WIN | MOD_CONTROL | MOD_ALT, VK_RIGHT));
    EXPECT_TRUE(hotkeyHeldElsewhere(MOD_WIN, VK_F9));
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const DWORD before = clip.sequence();
    pressKeys({VK_CONTROL, VK_MENU, VK_RIGHT});
    EXPECT_EQ(clip.settledDelta(before), oneCopy);

    // Shown again with the flag that makes the control name the arrow, not the numpad key.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(hotkey(ScreenHotkey), 0x0E27);
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

TEST_F(Dialog, AKeyThatTypingNeedsTypedAloneIsRefusedAndNothingStored) {
    // A bare B from the file still loads and registers, and an OK that leaves it keeps it.
    const std::string config = "CaptureWindowHotkey=000066\r\n";
    ASSERT_NO_FATAL_FAILURE(start(config));
    ASSERT_TRUE(hotkeyHeldElsewhere(0, 'B'));
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        int field;
        std::initializer_list<WORD> keys;
        WORD value;
        const char* refused;  // the name in the warning; null: allowed alone
    };
    const Case cases[] = {
        {AreaHotkey, {'A'}, 0x0041, "A"},
        {AreaHotkey, {VK_PAUSE}, 0x0013, nullptr},
        {ScreenHotkey, {VK_SHIFT, '1'}, 0x0131, "Umschalt+1"},
        {ScreenHotkey, {VK_OEM_COMMA}, 0x00BC, ","},
        {ScreenHotkey, {VK_RIGHT}, 0x0027, "Nach-rechts"},
        {ScreenHotkey, {VK_F5}, 0x0074, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_NO_FATAL_FAILURE(typeHotkey(c.field, c.keys, c.value));
        if (!c.refused) continue;
        EXPECT_EQ(okRefused(), std::string("Dieses Tastenk\xFCrzel w\xFCrde die Taste in allen anderen "
                                           "Programmen sperren: ") +
                                   c.refused + ". Bitte mit Strg oder Alt kombinieren.");
        // The dialog stays, with the refused field focused, and nothing is stored.
        EXPECT_TRUE(waitFor([&] { return focusOf(m_dialog) == item(c.field); }));
        EXPECT_TRUE(IsWindowVisible(m_dialog));
        EXPECT_EQ(hotkey(c.field), c.value);
        EXPECT_EQ(readFile(userConfigFile()), config);
    }
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("CaptureScreenHotkey"), "0000116");
    EXPECT_EQ(configValue("SelectAreaHotkey"), "000019");
    EXPECT_EQ(configValue("CaptureWindowHotkey"), "000066");
    EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_F5));
    EXPECT_TRUE(hotkeyHeldElsewhere(0, 'B'));
}

TEST_F(Dialog, ABaseNameThatWindowsRefusesIsNamedFocusedAndNotStored) {
    // A name from the file is checked too, while it names files.
    const std::string config = "SaveToFile=1\r\nBaseName=a|b\r\n";
    ASSERT_NO_FATAL_FAILURE(start(config));
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string character =
        "Die Namensbasis enth\xE4lt ein Zeichen, das Windows in Dateinamen nicht zul\xE4sst: \x84";
    const std::string characterEnd = "\x93.\nNicht erlaubt sind \\ / : * ? \" < > | und Steuerzeichen.";
    const std::string device =
        "Die Namensbasis beginnt mit einem Ger\xE4tenamen, den Windows vor einem Punkt f\xFCr Dateien sperrt: \x84";
    const std::string deviceEnd =
        "\x93.\nCON, PRN, AUX, NUL, COM1 bis COM9 und LPT1 bis LPT9 sind vor einem Punkt nicht erlaubt.";
    struct Case {
        const char* typed;  // null: as the field shows it
        std::string warning;
    };
    const Case cases[] = {
        {nullptr, character + "|" + characterEnd},
        {"Bild:1/2", character + ":" + characterEnd},
        {"con.Bild", device + "con" + deviceEnd},
        {"LPT1.", device + "LPT1" + deviceEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "from the file");
        if (c.typed) {
            ASSERT_NO_FATAL_FAILURE(replaceText(BaseName, c.typed));
        }
        EXPECT_EQ(okRefused(), c.warning);
        // The dialog stays, with the name focused, and nothing is stored.
        EXPECT_TRUE(waitFor([&] { return focusOf(m_dialog) == item(BaseName); }));
        EXPECT_TRUE(IsWindowVisible(m_dialog));
        EXPECT_EQ(readFile(userConfigFile()), config);
    }
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));

    // The counter follows the name: "CON001.png", "Bild.001.png" and "Bild 001.png" are files.
    for (const char* name : {"Bild 1.Teil", "CON", "Bild.", "Bild "}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(replaceText(BaseName, name));
        ASSERT_NO_FATAL_FAILURE(press(IDOK));
        EXPECT_EQ(configValue("BaseName"), name);
    }

    // Greyed, the name names no file and is kept as typed; it is checked once it names files again.
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(replaceText(BaseName, "nul.x"));
    ASSERT_NO_FATAL_FAILURE(toggle(SaveToFile));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("BaseName"), "nul.x");
    EXPECT_EQ(configValue("SaveToFile"), "0");
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(toggle(SaveToFile));
    EXPECT_EQ(okRefused(), device + "nul" + deviceEnd);
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

TEST_F(Dialog, OkNamesAHotkeyThatAnotherProgramTookMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(typeHotkey(AreaHotkey, {VK_CONTROL, VK_SHIFT, VK_F11}, 0x037A));
    // This test program takes the combination before OK, as another program might.
    HeldHotkey held(0x200, MOD_CONTROL | MOD_SHIFT, VK_F11);
    ASSERT_TRUE(held.held());
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    const std::string notice = kBusy + "Strg+Umschalt+F11";
    EXPECT_TRUE(waitFor([&] { return shownBalloonText() == notice; }, 8000)) << shownBalloonText();
    EXPECT_EQ(configValue("SelectAreaHotkey"), "0110122");  // stored as entered
}

TEST_F(Dialog, EachRoundNamesEveryHeldKeyInOneBalloon) {
    // Two keys held throughout: the start and an OK each ask the shell for one balloon naming both.
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    HeldHotkey print(0x200, 0, VK_SNAPSHOT), ctrlPrint(0x201, MOD_CONTROL, VK_SNAPSHOT);
    ASSERT_TRUE(print.held() && ctrlPrint.held());
    const std::string notice = kBusy + "Druck, Strg+Druck";
    std::vector<std::string> asked;
    for (const bool afterOk : {false, true}) {
        SCOPED_TRACE(afterOk ? "OK" : "start");
        if (afterOk) {
            ASSERT_NO_FATAL_FAILURE(open());
            ASSERT_NO_FATAL_FAILURE(press(IDOK));  // keys still held
        } else {
            ASSERT_NO_FATAL_FAILURE(start());
        }
        asked.push_back(notice);
        // The shell shows it about two seconds after the call; a further call would come meanwhile
        // or in the second after.
        EXPECT_TRUE(
            waitFor([&] { return relay.balloons().size() >= asked.size() && shownBalloonText() == notice; }, 8000))
            << shownBalloonText();
        EXPECT_FALSE(waitFor([&] { return relay.balloons().size() > asked.size(); }, 1000));
        EXPECT_EQ(relay.balloons(), asked);
    }
    EXPECT_TRUE(relay.inFront());  // it saw every call
}

TEST_F(Dialog, CancelLeavesAKeyThatWasHeldAtTheStartFreeAndOkTakesIt) {
    // Print is held at the start and let go afterwards: Cancel does not try it again, OK does.
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    HeldHotkey print(0x200, 0, VK_SNAPSHOT);
    ASSERT_TRUE(print.held());
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<std::string> asked{kBusy + "Druck"};
    ASSERT_TRUE(waitFor([&] { return shownBalloonText() == asked[0]; }, 8000)) << shownBalloonText();
    print.release();  // the other program lets it go
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    struct Case {
        int button;
        bool registered;
    };
    for (const Case& c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
        SCOPED_TRACE(c.button == IDOK ? "OK" : "Abbrechen");
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(press(c.button));
        EXPECT_EQ(hotkeyHeldElsewhere(0, VK_SNAPSHOT), c.registered);
        // A real press copies the screen only when Kelvora holds the key.
        const DWORD before = clip.sequence();
        pressKeys({VK_SNAPSHOT});
        EXPECT_EQ(clip.settledDelta(before, 3000), c.registered ? oneCopy : 0);
        EXPECT_EQ(relay.balloons(), asked);  // Cancel: no round; OK: nothing failed
    }
    EXPECT_TRUE(relay.inFront());
}

// A configuration file that cannot be written is told in a balloon each time the settings are kept:
// at OK, at the end of the session, and at exit, where the icon stays until the balloon has been
// seen. The file stays as it was.
TEST_F(Dialog, SettingsThatCannotBeSavedAreToldInABalloon) {
    const std::string kept = "BaseName=fest\r\n";
    const struct Moment {
        const char* what;
        std::function<void()> keep;
    } moments[] = {
        {"OK of the settings dialog",
         [this] {
             ASSERT_NO_FATAL_FAILURE(open());
             ASSERT_NO_FATAL_FAILURE(press(IDOK));
         }},
        {"the end of the session",
         [this] {
             DWORD_PTR answer = 0;
             ASSERT_TRUE(
                 SendMessageTimeoutA(m_kelvora->handler(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &answer));
             EXPECT_EQ(answer, 1u);
         }},
        {"exit", [this] { PostMessageA(m_kelvora->handler(), WM_CLOSE, 0, 0); }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        TrayRelay relay;
        ASSERT_TRUE(relay.inFront());
        ASSERT_NO_FATAL_FAILURE(start(kept));
        ASSERT_TRUE(SetFileAttributesA(userConfigFile().c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_NO_FATAL_FAILURE(moment.keep());
        const std::string notice = "Die Einstellungen konnten nicht in " + userConfigFile() + " gespeichert werden.";
        EXPECT_TRUE(waitFor([&] { return shownBalloonText() == notice; }, 8000)) << shownBalloonText();
        EXPECT_EQ(relay.balloons(), std::vector<std::string>{notice});
        EXPECT_EQ(readFile(userConfigFile()), kept);
        SetFileAttributesA(userConfigFile().c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(m_kelvora->close(), 0);
    }
}

TEST_F(Dialog, FolderGetsOneTrailingBackslashAndAnEmptyOneStaysEmpty) {
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=C:\\alt\\\r\n"));
    const std::string folder = m_scratch + "\\Bilder";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    struct Case {
        std::string typed;
        std::string stored;
    };
    const Case cases[] = {
        {folder, folder + "\\"},
        {folder + "\\", folder + "\\"},
        {"C:\\", "C:\\"},
        {"", ""},  // files then go to the Pictures folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(replaceText(SavePath, c.typed));
        ASSERT_NO_FATAL_FAILURE(press(IDOK));
        EXPECT_EQ(configValue("SavePath"), c.stored);
    }
}

TEST_F(Dialog, AFolderThatIsNotThereIsOfferedAndOnlyAFolderIsTaken) {
    const std::string config = "SaveToFile=1\r\nSavePath=C:\\alt\\\r\n";
    ASSERT_NO_FATAL_FAILURE(start(config));
    const std::string file = m_scratch + "\\Liste.txt";
    writeFile(file, "x");
    ASSERT_EQ(GetDriveTypeA("Q:\\"), UINT(DRIVE_NO_ROOT_DIR));
    const std::string isFile = "Unter %1 liegt eine Datei und kein Ordner.\nBitte einen Ordner zum Speichern angeben.";
    const std::string noDrive =
        "Das Laufwerk Q:\\ ist nicht vorhanden.\nBitte einen Ordner auf einem vorhandenen Laufwerk angeben.";
    const auto named = [](std::string text, const std::string& what) { return text.replace(text.find("%1"), 2, what); };
    struct Case {
        std::string typed;
        std::string message;  // the question or the warning
        int answer;           // the question's button; 0: a warning, which Enter closes
        bool closes;
    };
    const std::string missing = m_scratch + "\\Neu\\Tiefer";
    const Case cases[] = {
        {missing, "Der Ordner " + missing + " existiert nicht. Soll er angelegt werden?", IDNO, false},
        {file, named(isFile, file), 0, false},
        {file + "\\Unter\\", named(isFile, file), 0, false},
        {"Q:\\Bilder", noDrive, 0, false},
        {missing + "\\", "Der Ordner " + missing + "\\ existiert nicht. Soll er angelegt werden?", IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(replaceText(SavePath, c.typed));
        if (c.answer) {
            ASSERT_TRUE(clickOn(item(IDOK)));
            const HWND box = ownedBox();
            ASSERT_TRUE(box);
            EXPECT_EQ(boxText(box), c.message);
            ASSERT_TRUE(clickOn(GetDlgItem(box, c.answer)));
            ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
        } else {
            EXPECT_EQ(okRefused(), c.message);
        }
        if (c.closes) {
            ASSERT_TRUE(closed());
            EXPECT_EQ(configValue("SavePath"), missing + "\\");
            break;
        }
        // The dialog stays, with the folder focused; nothing is stored and nothing made.
        EXPECT_TRUE(waitFor([&] { return focusOf(m_dialog) == item(SavePath); }));
        EXPECT_TRUE(IsWindowVisible(m_dialog));
        EXPECT_EQ(readFile(userConfigFile()), config);
        EXPECT_EQ(GetFileAttributesA((m_scratch + "\\Neu").c_str()), INVALID_FILE_ATTRIBUTES);
        ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
    }
    // "Ja" made the folder with the one above it.
    const DWORD made = GetFileAttributesA(missing.c_str());
    EXPECT_TRUE(made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(Dialog, EditFieldsHoldNoMoreThanOkReadsBack) {
    // A folder longer than the field from the file is kept whole rather than cut on OK. "In Datei:"
    // is off at each OK: a folder that long can be neither made nor saved into, and would be refused.
    const std::string longFolder = "C:\\" + std::string(296, 'f') + "\\";
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=0\r\nSavePath=" + longFolder + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("SavePath"), longFolder);

    // Typed and pasted text stops at 255 characters, so what the field shows is what is stored.
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(toggle(SaveToFile));
    ASSERT_NO_FATAL_FAILURE(replaceText(BaseName, ""));
    typeText(std::string(300, 'n'));
    EXPECT_TRUE(waitFor([&] { return textLength(BaseName) == 255u; })) << textLength(BaseName);
    const std::string pasted = "D:\\" + std::string(297, 'p');
    ClipboardWatch clip;
    ASSERT_TRUE(OpenClipboard(clip.window()));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, pasted.size() + 1);
    std::memcpy(GlobalLock(block), pasted.c_str(), pasted.size() + 1);
    GlobalUnlock(block);
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
    ASSERT_NO_FATAL_FAILURE(selectAllIn(SavePath));
    pressKeys({VK_CONTROL, 'V'});
    EXPECT_TRUE(waitFor([&] { return text(SavePath) == pasted.substr(0, 255); })) << textLength(SavePath);
    ASSERT_NO_FATAL_FAILURE(toggle(SaveToFile));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("BaseName"), std::string(255, 'n'));
    EXPECT_EQ(configValue("SavePath"), pasted.substr(0, 255) + "\\");
}

TEST_F(Dialog, AnEmptyFolderShowsThePicturesFolderAsItsCue) {
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(text(SavePath), "");
    // The cue text, read inside the program's process.
    wchar_t expected[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK);
    RemoteBlock block(GetProcessId(m_kelvora->handle()), MAX_PATH * sizeof(wchar_t));
    ASSERT_TRUE(block.valid());
    EXPECT_TRUE(SendMessageW(item(SavePath), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(block.at(0)), MAX_PATH));
    wchar_t cue[MAX_PATH] = {};
    ASSERT_TRUE(block.read(0, cue, sizeof cue - sizeof(wchar_t)));
    EXPECT_STREQ(cue, expected);
    // As the user sees it: the empty field is not blank.
    RECT field{};
    GetClientRect(item(SavePath), &field);
    MapWindowPoints(item(SavePath), nullptr, reinterpret_cast<POINT*>(&field), 2);
    InflateRect(&field, -2, -2);  // not the caret at the left edge
    field.left += 2;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const DWORD blank = DWORD(GetRValue(window)) << 16 | GetGValue(window) << 8 | GetBValue(window);
    const auto inked = [&] {
        int n = 0;
        for (DWORD p : screenPixels(field)) n += (p & 0xFFFFFF) != blank;
        return n;
    };
    EXPECT_TRUE(waitFor([&] { return inked() > 40; })) << inked();
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

TEST_F(Dialog, ALongFolderFromTheFileKeepsWhatTheUserDeletedFromIt) {
    // Longer than the user may type; the user shortens it, and OK stores what the field shows.
    const std::string longFolder = "C:\\" + std::string(296, 'f') + "\\";
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=" + longFolder + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(text(SavePath), longFolder);
    ASSERT_NO_FATAL_FAILURE(focus(SavePath));
    pressKeys({VK_END});
    pressKeys({VK_BACK});
    pressKeys({VK_BACK});
    ASSERT_TRUE(waitFor([&] { return textLength(SavePath) == longFolder.size() - 2; })) << textLength(SavePath);
    // Off, so that OK does not refuse a folder too long to be made (see EditFieldsHoldNoMoreThanOkReadsBack).
    ASSERT_NO_FATAL_FAILURE(toggle(SaveToFile));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("SavePath"), "C:\\" + std::string(295, 'f') + "\\");
}

TEST_F(Dialog, FolderBrowserShowsItsTitleCancelsAndChooses) {
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=C:\\alt\\\r\n"));
    ASSERT_NO_FATAL_FAILURE(open());
    HWND found = openBrowser();
    ASSERT_TRUE(found);
    WindowQuery title;
    title.processId = GetProcessId(m_kelvora->handle());
    title.title = "Ordner zum Speichern der Screenshots ausw\xE4hlen:";
    title.visibleOnly = false;
    title.parent = found;
    EXPECT_TRUE(findWindow(title));
    ASSERT_TRUE(clickOn(GetDlgItem(found, IDCANCEL)));
    ASSERT_TRUE(waitFor([&] { return browser() == nullptr; }));
    EXPECT_EQ(text(SavePath), "C:\\alt\\");

    ASSERT_NO_FATAL_FAILURE(chooseDocuments());
    const std::string documents = knownFolder(CSIDL_PERSONAL) + "\\";
    EXPECT_TRUE(waitFor([&] { return text(SavePath) == documents; })) << text(SavePath) << " vs " << documents;
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(configValue("SavePath"), documents);
}

// The folder the browser's tree has selected, built from the labels of the selected item and of
// those above it up to the drive's ("(C:)"); the top item's label in brackets when no drive is above.
std::string selectedInBrowser(HWND browser) {
    const HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(browser, &pid);
    RemoteBlock block(pid, sizeof(TVITEMA) + MAX_PATH);
    if (!tree || !block.valid()) return "<no tree>";
    std::string below, top;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)))) {
        TVITEMA asked{};
        asked.mask = TVIF_TEXT | TVIF_HANDLE;
        asked.hItem = item;
        asked.pszText = block.at(sizeof(TVITEMA));
        asked.cchTextMax = MAX_PATH;
        char label[MAX_PATH] = {};
        if (!block.write(0, &asked, sizeof asked) ||
            !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(block.at(0))) ||
            !block.read(sizeof(TVITEMA), label, MAX_PATH - 1))
            return "<unreadable>";
        top = label;
        const size_t drive = top.find(":)");
        if (drive != std::string::npos && drive >= 2 && top[drive - 2] == '(')
            return top.substr(drive - 1, 2) + (below.empty() ? "\\" : below);
        below = "\\" + top + below;
    }
    return "<" + top + ">";
}

TEST_F(Dialog, TheFolderBrowserOpensAtTheFieldsFolder) {
    const std::string root = "C:\\Kelvora Test";
    const std::string holiday = root + "\\Bilder\\Urlaub";
    removeFolder(root);  // what a failed run left
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root + "\\Bilder").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(holiday.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\n"));
    struct Case {
        std::string field;
        std::string selected;
    };
    const Case cases[] = {
        {holiday, holiday}, {root + "\\Bilder\\", root + "\\Bilder"},
        {"C:\\", "C:\\"},   {root + "\\Fehlt", "<Desktop>"},  // not there: the desktop, as with no folder
        {"", "<Desktop>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(replaceText(SavePath, c.field));
        const HWND found = openBrowser();
        ASSERT_TRUE(found);
        ASSERT_TRUE(waitFor([&] { return IsWindowVisible(found) && selectedInBrowser(found) == c.selected; }))
            << selectedInBrowser(found);
        ASSERT_TRUE(clickOn(GetDlgItem(found, IDCANCEL)));
        ASSERT_TRUE(waitFor([&] { return browser() == nullptr; }));
        ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
    }
    removeFolder(root);
}

// The user's "Documents" shell folder pointed elsewhere for one test, and put back.
class DocumentsFolder {
public:
    DocumentsFolder() {
        RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key);
        DWORD size = sizeof m_old;
        m_had = m_key && RegQueryValueExA(m_key, "Personal", nullptr, &m_type, m_old, &size) == ERROR_SUCCESS;
        m_size = size;
    }
    ~DocumentsFolder() {
        if (!m_key) return;
        if (m_had) RegSetValueExA(m_key, "Personal", 0, m_type, m_old, m_size);
        else RegDeleteValueA(m_key, "Personal");
        RegCloseKey(m_key);
    }
    DocumentsFolder(const DocumentsFolder&) = delete;
    DocumentsFolder& operator=(const DocumentsFolder&) = delete;
    bool pointTo(const std::string& folder) const {
        return m_key &&
               RegSetValueExA(m_key, "Personal", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                              DWORD(folder.size() + 1)) == ERROR_SUCCESS;
    }

private:
    static constexpr const char* kShellFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY m_key = nullptr;
    bool m_had = false;
    DWORD m_type = 0, m_size = 0;
    BYTE m_old[1024] = {};
};

TEST_F(Dialog, ABrowsedFolderTooLongForTheFieldLeavesTheText) {
    // With its backslash a folder of 254 characters just fits the field; one of 255 would be cut on OK.
    DocumentsFolder documents;
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=C:\\alt\\\r\n"));
    struct Case {
        size_t length;
        bool taken;
    };
    for (const Case& c : {Case{254, true}, Case{255, false}}) {
        SCOPED_TRACE(c.length);
        ASSERT_LT(m_scratch.size() + 1, c.length);
        const std::string folder = m_scratch + "\\" + std::string(c.length - m_scratch.size() - 1, 'd');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(documents.pointTo(folder));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(chooseDocuments());
        // The dialog has handled the browser's result once it answers again.
        ASSERT_TRUE(SendMessageTimeoutA(m_dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr));
        EXPECT_EQ(text(SavePath), c.taken ? folder + "\\" : "C:\\alt\\");
        ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
    }
}

TEST_F(Dialog, CancelEscAndTheCloseBoxChangeNothing) {
    const std::string config = "SaveToFile=1\r\nSavePath=C:\\alt\\\r\nCopyToClipboard=1\r\n";
    ASSERT_NO_FATAL_FAILURE(start(config));
    struct Way {
        const char* what;
        void (*close)(Dialog& d);
    };
    const Way ways[] = {
        {"Abbrechen", [](Dialog& d) { clickOn(d.item(IDCANCEL)); }},
        {"Esc", [](Dialog&) { pressKeys({VK_ESCAPE}); }},
        {"close box", [](Dialog& d) { clickAt(d.closeBox()); }},
        {"Alt+F4",
         [](Dialog&) {
             pressKeys({VK_MENU, VK_F4});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_NO_FATAL_FAILURE(open());
        // Both the record and the autostart entry stay, also after the browser changed the folder.
        ASSERT_NO_FATAL_FAILURE(toggle(CopyToClipboard));
        ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
        ASSERT_NO_FATAL_FAILURE(chooseDocuments());
        ASSERT_TRUE(waitFor([&] { return text(SavePath) != "C:\\alt\\"; }));
        ASSERT_TRUE(waitFor([&] { return isForeground(); }));
        way.close(*this);
        ASSERT_TRUE(closed());
        EXPECT_EQ(readFile(userConfigFile()), config);
        EXPECT_FALSE(runValue().exists);
    }
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(text(SavePath), "C:\\alt\\");
    EXPECT_TRUE(checked(CopyToClipboard));
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

TEST_F(Dialog, SecondRequestBringsTheOpenDialogForward) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    const auto grey = [](int, int) { return RGB(128, 128, 128); };
    TestWindow other(100, 100, 300, 200, grey, nullptr, "Other", 0);
    struct Request {
        const char* what;
        bool viaMenu;
    };
    for (const Request& r : {Request{"double click", false}, Request{"menu", true}}) {
        SCOPED_TRACE(r.what);
        SetForegroundWindow(other.hwnd());
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == other.hwnd(); }));
        if (r.viaMenu) {
            ASSERT_NO_FATAL_FAILURE(requestFromMenu());
        } else {
            ASSERT_TRUE(clickAt(trayIconCentre(), 2));
        }
        EXPECT_TRUE(waitFor([&] { return isForeground(); }));
        EXPECT_EQ(dialogCount(), 1);
        EXPECT_EQ(findDialog(), m_dialog);
    }
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
    // Closed, it opens again, from the menu too.
    ASSERT_NO_FATAL_FAILURE(open(true));
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

TEST_F(Dialog, AutostartStoresTheQuotedPathAndRemovesIt) {
    const std::string folder = m_scratch + "\\Program Files";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(copyProgramTo(folder + "\\Kelvora Test"));
    const std::string exe = folder + "\\Kelvora Test\\kelvora.exe";
    ASSERT_NO_FATAL_FAILURE(start("", exe));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(checked(Autostart));
    ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    const RunValue value = runValue();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, DWORD(REG_SZ));
    const std::string quoted = "\"" + exe + "\"";
    ASSERT_EQ(value.data.size(), quoted.size() + 1);  // the terminator is counted
    EXPECT_EQ(_stricmp(value.data.c_str(), quoted.c_str()), 0) << value.data;

    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(checked(Autostart));
    ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_FALSE(runValue().exists);
    EXPECT_NE(GetFileAttributesA(exe.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(configValue("SaveToFile"), "<none>");
}

// The file's short (8.3) form, or the path itself where it has none.
std::string shortName(const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? buffer : path;
}

TEST_F(Dialog, ACheckedBoxMakesTheEntryStartThisCopy) {
    // A copy in a folder of its own, as after a portable folder was moved or upgraded.
    const std::string folder = m_scratch + "\\Kelvora Neu";
    ASSERT_TRUE(copyProgramTo(folder));
    const std::string exe = folder + "\\kelvora.exe";
    std::string upper = exe;
    CharUpperBuffA(&upper[0], DWORD(upper.size()));
    const std::string quoted = "\"" + exe + "\"";
    ASSERT_NE(shortName(exe), exe);  // Wine makes one up for "Kelvora Neu"
    const DWORD number = 5;
    struct Case {
        const char* what;
        DWORD type;
        std::string data;  // what is there before, terminator included
        bool rewritten;
    };
    const Case cases[] = {
        {"another copy", REG_SZ, std::string("\"C:\\Alt\\kelvora.exe\"") + '\0', true},
        {"not a string", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number), true},
        {"this copy, expandable", REG_EXPAND_SZ, quoted + '\0', true},
        {"this copy, unquoted in capitals", REG_SZ, upper + '\0', false},
        {"this copy, quoted", REG_SZ, quoted + '\0', false},
        {"this copy by its short name", REG_SZ, "\"" + shortName(exe) + "\"" + '\0', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(writeRunValue(c.type, c.data.data(), DWORD(c.data.size())));
        ASSERT_NO_FATAL_FAILURE(start("", exe));
        // Shown checked only where it starts this copy; an OK that leaves the box keeps the value.
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(checked(Autostart), !c.rewritten);
        ASSERT_NO_FATAL_FAILURE(press(IDOK));
        EXPECT_EQ(runValue().data, c.data);
        ASSERT_NO_FATAL_FAILURE(open());
        if (!checked(Autostart)) {
            ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
        }
        ASSERT_NO_FATAL_FAILURE(press(IDOK));
        const RunValue value = runValue();
        ASSERT_TRUE(value.exists);
        EXPECT_EQ(value.type, c.rewritten ? DWORD(REG_SZ) : c.type);
        if (c.rewritten) {
            ASSERT_EQ(value.data.size(), quoted.size() + 1);
            EXPECT_EQ(_stricmp(value.data.c_str(), quoted.c_str()), 0) << value.data;
        } else {
            EXPECT_EQ(value.data, c.data);
        }
        m_kelvora.reset();
        resetRunKey();
    }
}

TEST_F(Dialog, TheSystemsStartupSwitchDecidesTheBoxAndACheckedOkTurnsItOn) {
    const std::string folder = m_scratch + "\\Kelvora";
    ASSERT_TRUE(copyProgramTo(folder));
    const std::string quoted = "\"" + folder + "\\kelvora.exe\"";
    ASSERT_NO_FATAL_FAILURE(start("", folder + "\\kelvora.exe"));
    const std::string on(1, '\x02');
    const std::string zeros(11, '\0');
    const std::string when = std::string("\x10\x32\x54\x76\x98\xBA\xDC\x01", 8) + std::string(3, '\0');
    struct Switch {
        const char* what;
        bool exists;
        DWORD type;
        std::string data;
        bool shownOn;
        bool rewrittenWhenChecked;  // to on: 02 and eleven zeros
    };
    const Switch switches[] = {
        {"none", false, 0, "", true, false},
        {"on", true, REG_BINARY, on + when, true, false},
        {"off", true, REG_BINARY, "\x03" + when, false, true},
        {"off, wrong length", true, REG_BINARY, std::string("\x03\0\0\0", 4), true, true},
        {"odd, wrong type", true, REG_DWORD, std::string("\x03\0\0\0", 4), true, true},
    };
    for (const Switch& sw : switches) {
        for (bool wanted : {true, false}) {
            SCOPED_TRACE(std::string(sw.what) + (wanted ? ", checked" : ", unchecked"));
            ASSERT_NO_FATAL_FAILURE(writeRunValue(REG_SZ, quoted.c_str(), DWORD(quoted.size() + 1)));
            if (sw.exists) {
                ASSERT_NO_FATAL_FAILURE(writeSwitchValue(sw.type, sw.data));
            }
            ASSERT_NO_FATAL_FAILURE(open());
            EXPECT_EQ(checked(Autostart), sw.shownOn);
            if (checked(Autostart) != wanted) {
                ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
            }
            ASSERT_NO_FATAL_FAILURE(press(IDOK));
            EXPECT_EQ(m_kelvora->visibleWindow("#32770", "Kelvora - Autostart"), nullptr);
            const RunValue run = runValue();
            EXPECT_EQ(run.exists, wanted);
            if (wanted) {
                EXPECT_EQ(run.data, quoted + '\0');
            }
            const RunValue system = switchValue();
            EXPECT_EQ(system.exists, sw.exists);
            if (wanted && sw.rewrittenWhenChecked) {
                EXPECT_EQ(system.type, DWORD(REG_BINARY));
                EXPECT_EQ(system.data, on + zeros);
            } else {
                EXPECT_EQ(system.type, sw.type);
                EXPECT_EQ(system.data, sw.data);
            }
            // Opened again, the box shows what OK made of it.
            ASSERT_NO_FATAL_FAILURE(open());
            EXPECT_EQ(checked(Autostart), wanted);
            ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
            resetRunKey();
            resetSwitchValue();
        }
    }
}

TEST_F(Dialog, AProfileWithoutARunKeyGetsOneWithTheEntry) {
    ASSERT_NO_FATAL_FAILURE(removeRunKey());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(checked(Autostart));
    ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(m_kelvora->visibleWindow("#32770", "Kelvora - Autostart"), nullptr);
    const RunValue value = runValue();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, DWORD(REG_SZ));
    EXPECT_EQ(value.data.front(), '"');
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(checked(Autostart));
    ASSERT_NO_FATAL_FAILURE(press(IDCANCEL));
}

// The Run key made read-only for everyone, as a policy may lock it, and given back its own access.
class LockedRunKey {
public:
    LockedRunKey() {
        RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, READ_CONTROL | WRITE_DAC, &m_key);
        DWORD size = sizeof m_old;
        m_saved = m_key && RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_old, &size) == ERROR_SUCCESS;
        PSECURITY_DESCRIPTOR readOnly = nullptr;
        // Reading, and changing the access back, for everyone; nothing else.
        if (m_saved && ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KRWD;;;WD)", SDDL_REVISION_1,
                                                                            &readOnly, nullptr)) {
            m_locked = RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
            LocalFree(readOnly);
        }
    }
    ~LockedRunKey() {
        if (m_locked) RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_old);
        if (m_key) RegCloseKey(m_key);
    }
    LockedRunKey(const LockedRunKey&) = delete;
    LockedRunKey& operator=(const LockedRunKey&) = delete;
    // Locked for real: opening it for writing is refused.
    bool locked() const {
        HKEY key;
        if (!m_locked || RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS)
            return false;
        return true;
    }

private:
    HKEY m_key = nullptr;
    bool m_saved = false, m_locked = false;
    alignas(8) BYTE m_old[4096] = {};
};

TEST_F(Dialog, AKeyLockedByPolicyStillShowsTheEntry) {
    const std::string folder = m_scratch + "\\Kelvora";
    ASSERT_TRUE(copyProgramTo(folder));
    const std::string quoted = "\"" + folder + "\\kelvora.exe\"";
    ASSERT_NO_FATAL_FAILURE(writeRunValue(REG_SZ, quoted.c_str(), DWORD(quoted.size() + 1)));
    LockedRunKey lock;
    ASSERT_TRUE(lock.locked());
    ASSERT_NO_FATAL_FAILURE(start("", folder + "\\kelvora.exe"));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(checked(Autostart));
    // Taking it away is refused, and said so; the entry stays.
    ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
    ASSERT_NO_FATAL_FAILURE(okWithAutostartWarning("Beim Entfernen des Autostarts ist ein Fehler aufgetreten."));
    EXPECT_EQ(runValue().data, quoted + '\0');
}

// A program path longer than the 260-character buffer is asked for again with a larger one, and
// the entry names it whole.
TEST_F(Dialog, AutostartOfAProgramWhosePathFillsMaxPathNamesItWhole) {
    std::string deep = m_scratch + "\\" + std::string(120, 'a');
    const size_t rest = 261 - (deep.size() + 1 + std::strlen("\\kelvora.exe"));
    deep += "\\" + std::string(rest < 200 ? rest : 1, 'b');
    CreateDirectoryA((m_scratch + "\\" + std::string(120, 'a')).c_str(), nullptr);
    ASSERT_TRUE(copyProgramTo(deep));
    const std::string exe = deep + "\\kelvora.exe";
    ASSERT_GT(exe.size(), size_t(MAX_PATH));
    // Too long for CreateProcess: started through Wine's loader.
    ASSERT_NO_FATAL_FAILURE(start("", exe, true));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(checked(Autostart));
    ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
    ASSERT_NO_FATAL_FAILURE(press(IDOK));
    EXPECT_EQ(runValue().data, "\"" + exe + "\"" + '\0');
}

TEST_F(Dialog, AutostartThatCannotBeWrittenWarnsAndKeepsTheOtherSettings) {
    LockedRunKey lock;
    ASSERT_TRUE(lock.locked());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(checked(Autostart));
    ASSERT_NO_FATAL_FAILURE(toggle(Autostart));
    ASSERT_NO_FATAL_FAILURE(toggle(CopyToClipboard));
    ASSERT_NO_FATAL_FAILURE(okWithAutostartWarning("Beim Registrieren des Autostarts ist ein Fehler aufgetreten."));
    EXPECT_EQ(configValue("CopyToClipboard"), "0");
    EXPECT_FALSE(runValue().exists);
}

}  // namespace
