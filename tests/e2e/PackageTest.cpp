// The release packages as a user gets them, in a Wine prefix where Kelvora was never installed:
// the zip run portable, the installer and its uninstaller run silently, the installer refusing
// while Kelvora runs, the installer's pages in the system's language with our pictures.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <set>

#include "E2eFixture.h"
#include "capture/ScreenCapture.h"
#include "handles/GdiGuards.h"
#include "handles/Win32Handles.h"
#include "resources/WindowNames.h"
#include "tests/support/Images.h"

namespace {

const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvora";
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A file of the build machine, as Wine's Z: drive shows it.
std::string buildMachineFile(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
std::string distFile(const std::string& name) { return buildMachineFile(KELVORA_DIST_DIR "/" + name); }
const std::string kSetup = distFile("kelvora-" KELVORA_VERSION "-setup.exe");
// The installer's pictures as the build-time tool drew them.
const std::string kWizardPicture = buildMachineFile(KELVORA_INSTALLER_WIZARD);
const std::string kHeaderPicture = buildMachineFile(KELVORA_INSTALLER_HEADER);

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
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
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
    const bool found =
        RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ;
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

// Any text of a window of another process: what WM_GETTEXT gives, also for a rich edit control.
std::string textOf(HWND window) {
    const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(size_t(length) + 1, '\0');
    text.resize(size_t(SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
    return text;
}

std::string classOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// How many pixels of the control, as the screen shows it, differ from the picture file loaded at
// the control's size the way the installer loads it (-1: the file does not load).
int pixelsDifferingFrom(HWND control, const std::string& pictureFile) {
    RECT area;
    GetClientRect(control, &area);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const int width = area.right - area.left, height = area.bottom - area.top;
    const GdiObject<HBITMAP> picture(
        static_cast<HBITMAP>(LoadImageA(nullptr, pictureFile.c_str(), IMAGE_BITMAP, width, height, LR_LOADFROMFILE)));
    if (!picture || width <= 0 || height <= 0) return -1;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<Bgra> expected(size_t(width) * height);
    if (GetDIBits(ScreenDc().get(), picture.get(), 0, height, expected.data(), &info, DIB_RGB_COLORS) != height)
        return -1;
    ScreenCapture shown;
    shown.captureScreen(&area);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Bgra want = expected[size_t(y) * width + x], got = pixelAt(shown.image(), x, y);
            if (want.b != got.b || want.g != got.g || want.r != got.r) ++differing;
        }
    return differing;
}

// A visible dialog window of any process with exactly that title, or null.
HWND visibleDialog(const std::string& title) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, "#32770", nullptr)) != nullptr)
        if (IsWindowVisible(window) && textOf(window) == title) return window;
    return nullptr;
}

// Ended if still running when the test leaves it, also when the test fails.
struct RunningProcessTraits {
    using Handle = HANDLE;
    static Handle empty() { return nullptr; }
    static bool close(Handle process) {
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 97);
        return CloseHandle(process) != FALSE;
    }
};
using RunningProcess = Owned<RunningProcessTraits>;

// The installer as a user of that locale starts it: Wine takes the language of the Unix
// locale it is started in, as Windows takes the user's; the test itself keeps its own.
bool startInstaller(const char* locale) {
    return startUnixProgram(std::string("/bin/sh -c \"LC_ALL=") + locale +
                            " exec wine '" KELVORA_DIST_DIR "/kelvora-" KELVORA_VERSION "-setup.exe'\"");
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A text with the lines inside each paragraph joined by a blank, as a text box that wraps them
// itself wants it; paragraphs stay apart by their empty line, and the end loses its line break.
std::string joinedParagraphs(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool insideParagraph =
            text[i] == '\n' && i > 0 && text[i - 1] != '\n' && i + 1 < text.size() && text[i + 1] != '\n';
        joined += insideParagraph ? ' ' : text[i];
    }
    return joined;
}

std::string withoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The height a text needs in a dialog's font ("MS Shell Dlg" 8 at the screen's DPI) when wrapped
// to that width, as a static control of that width draws it.
int textHeight(const std::string& text, int width) {
    const ScreenDc screen;
    const GdiObject<HFONT> font(CreateFontA(-MulDiv(8, GetDeviceCaps(screen.get(), LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                                            0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Shell Dlg"));
    const HGDIOBJ previous = SelectObject(screen.get(), font.get());
    RECT needed{0, 0, width, 0};
    DrawTextA(screen.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(screen.get(), previous);
    return needed.bottom - needed.top;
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
    // Kelvora's MIT licence in Windows' line ends, and FreeImage's licence as it came.
    static void expectBothLicences(const std::string& folder) {
        const std::string ours = readFile(buildMachineFile(KELVORA_SOURCE_DIR "/LICENSE.txt"));
        EXPECT_EQ(
            ours.rfind("MIT License\n\nCopyright (c) 2026 The Kelvora developers\n\nPermission is hereby granted", 0),
            0u);
        EXPECT_EQ(ours.find('\r'), std::string::npos);
        EXPECT_EQ(readFile(folder + "\\LICENSE.txt"), withCrLf(ours));
        const std::string freeImage = readFile(buildMachineFile(KELVORA_FREEIMAGE_LICENSE));
        EXPECT_NE(freeImage.find("FreeImage Public License"), std::string::npos);
        EXPECT_EQ(readFile(folder + "\\license-freeimage.txt"), freeImage);
    }
    // The installer's licence page: our licence, each paragraph one line for the text box to wrap,
    // then FreeImage's as it came, in Windows' line ends.
    static std::string licencePage() {
        const std::string ours = readFile(buildMachineFile(KELVORA_SOURCE_DIR "/LICENSE.txt"));
        const std::string freeImage = withoutCr(readFile(buildMachineFile(KELVORA_FREEIMAGE_LICENSE)));
        return withCrLf(joinedParagraphs(ours) + "\n\n\n" + freeImage);
    }
};

TEST_F(Packages, ZipUnpackedBesideAMarkerRunsPortable) {
    char unpacked[MAX_PATH];
    GetFullPathNameA("kv_zip", MAX_PATH, unpacked, nullptr);  // the zip, unpacked before this test
    // Unpacked "here", the zip gives one folder named after the version, which holds everything.
    const std::string own = "kelvora-" KELVORA_VERSION;
    std::set<std::string> contents{own};
    for (const char* file : {"FreeImage.dll", "LICENSE.txt", "kelvora.exe", "license-freeimage.txt", "readme.txt"})
        contents.insert(own + "\\" + file);
    ASSERT_EQ(tree(unpacked), contents);
    const std::string folder = std::string(unpacked) + "\\" + own;
    // The readme names the version it came with, and says both in German and English how to run portable.
    const std::string readme = readFile(folder + "\\readme.txt");
    EXPECT_EQ(readme.rfind("\xEF\xBB\xBF"
                           "Kelvora " KELVORA_VERSION "\r\n",
                           0),
              0u)
        << readme.substr(0, 40);
    // Its title underlined over the title's whole length.
    const size_t titleEnd = readme.find("\r\n");
    const size_t titleLength = titleEnd - 3;
    EXPECT_EQ(readme.substr(titleEnd + 2, titleLength + 3), std::string(titleLength, '=') + "\r\n\r");
    for (const char* needle : {"\r\nDeutsch\r\n", "\r\nEnglish\r\n", "Portabler Betrieb:", "Portable mode:",
                               "MIT-Lizenz (LICENSE.txt)", "MIT licence (LICENSE.txt)"})
        EXPECT_NE(readme.find(needle), std::string::npos) << needle;
    expectBothLicences(folder);
    writeFile(folder + "\\klv_portable", "");
    const std::string appData = shellFolder(CSIDL_APPDATA);
    const std::set<std::string> appDataBefore = tree(appData);

    // Started by its full path from elsewhere, as a shortcut or a launcher starts it.
    EXPECT_TRUE(capturesAndEnds("C:\\", folder + "\\kelvora.exe"));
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
        const std::set<std::string> installed{"FreeImage.dll",         "LICENSE.txt", "kelvora.exe",
                                              "license-freeimage.txt", "readme.txt",  "uninstall.exe"};
        EXPECT_EQ(tree(folder), installed);
        expectBothLicences(folder);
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

TEST_F(Packages, InstallerSpeaksTheSystemsLanguageUnderItsCaptionWithOurPictures) {
    const std::string licence = licencePage();
    // Our licence's paragraphs are each one line there: the MIT text has five, and four empty lines between.
    EXPECT_EQ(licence.rfind("MIT License\r\n\r\nCopyright (c) 2026 The Kelvora developers\r\n\r\nPermission is hereby "
                            "granted, free of charge, to any person obtaining a copy of this software",
                            0),
              0u);
    struct Case {
        const char* locale;
        const char* caption;  // the whole title bar, nothing after it
        const char* next;
        const char* licenceTitle;
    };
    const Case cases[] = {
        {"C", "Kelvora " KELVORA_VERSION " Setup", "&Next >", "License Agreement"},
        {"de_DE.UTF-8", "Kelvora " KELVORA_VERSION " Installation", "&Weiter >", "Lizenzabkommen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(startInstaller(c.locale));
        HWND wizard = nullptr;
        ASSERT_TRUE(waitFor([&] { return (wizard = visibleDialog(c.caption)) != nullptr; }, 30000))
            << "no installer window titled \"" << c.caption << "\"";
        DWORD pid = 0;
        GetWindowThreadProcessId(wizard, &pid);
        const RunningProcess setup(
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
        ASSERT_TRUE(setup);
        EXPECT_EQ(textOf(GetDlgItem(wizard, IDOK)), c.next);

        // The welcome page: the tall picture beside the text, as the resource tool drew it.
        WindowQuery inWizard;
        inWizard.processId = pid;
        inWizard.parent = wizard;
        WindowQuery bitmap = inWizard;
        bitmap.className = "Static";
        bitmap.styleBits = SS_BITMAP;
        HWND picture = findWindow(bitmap);  // the header's picture is hidden on this page
        ASSERT_TRUE(picture);
        int differing = -1;
        EXPECT_TRUE(waitFor([&] { return (differing = pixelsDifferingFrom(picture, kWizardPicture)) == 0; }, 10000))
            << differing << " pixels differ";
        RECT page;
        GetWindowRect(wizard, &page);
        ScreenCapture shot;
        shot.captureScreen(&page);
        shot.saveToFile(std::string("installer-first-page-") + c.locale + ".png", ImageFormat::Png);  // to look at

        // The licence page: its header in the same language, the licence as it stands, our header picture.
        PostMessageA(wizard, WM_COMMAND, IDOK, 0);
        HWND title = GetDlgItem(wizard, 1037);
        EXPECT_TRUE(waitFor([&] { return textOf(title) == c.licenceTitle; })) << textOf(title);
        const std::vector<HWND> shown = findWindows(inWizard);
        const auto richEdit =
            std::find_if(shown.begin(), shown.end(), [](HWND w) { return classOf(w).rfind("RichEdit", 0) == 0; });
        ASSERT_NE(richEdit, shown.end());
        HWND licenceText = *richEdit;
        EXPECT_EQ(textOf(licenceText), licence);
        if (std::string(c.locale) == "C") {
            GetWindowRect(wizard, &page);
            shot.captureScreen(&page);
            shot.saveToFile("installer-licence-page.png", ImageFormat::Png);  // to look at
        }
        EXPECT_TRUE(waitFor([&] {
            return (differing = pixelsDifferingFrom(GetDlgItem(wizard, 1046), kHeaderPicture)) == 0;
        })) << differing
            << " pixels differ";
        EXPECT_EQ(textOf(wizard), c.caption) << "the title bar has changed";

        PostMessageA(wizard, WM_COMMAND, IDCANCEL, 0);
        DWORD exitCode = 0;
        EXPECT_TRUE(waitFor([&] { return WaitForSingleObject(setup.get(), 0) == WAIT_OBJECT_0; }, 10000));
        GetExitCodeProcess(setup.get(), &exitCode);
        EXPECT_EQ(exitCode, 1u);  // cancelled by the user
        EXPECT_FALSE(exists(installFolder()));
    }
}

// The way a user installs: a click on the button of each page; the finish page says where Kelvora
// lives and offers to start it, checked; Finish starts the installed copy.
TEST_F(Packages, TheFinishPageStartsKelvoraAndSaysWhereItLives) {
    const std::string folder = installFolder();
    struct Case {
        const char* locale;
        const char* caption;
        const char* start;  // the check box's text
        const char* where;  // in the finish page's text
    };
    const Case cases[] = {
        {"C", "Kelvora " KELVORA_VERSION " Setup", "Start Kelvora", "notification area"},
        {"de_DE.UTF-8", "Kelvora " KELVORA_VERSION " Installation", "Kelvora starten", "Infobereich der Taskleiste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(startInstaller(c.locale));
        HWND wizard = nullptr;
        ASSERT_TRUE(waitFor([&] { return (wizard = visibleDialog(c.caption)) != nullptr; }, 30000));
        DWORD pid = 0;
        GetWindowThreadProcessId(wizard, &pid);
        const RunningProcess setup(
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
        ASSERT_TRUE(setup);
        WindowQuery inWizard;
        inWizard.processId = pid;
        inWizard.parent = wizard;
        // The page's control of that class whose text passes the test, or null.
        const auto control = [&](const char* className, auto matches) -> HWND {
            for (HWND w : findWindows(inWizard))
                if (classOf(w).rfind(className, 0) == 0 && matches(textOf(w))) return w;
            return nullptr;
        };
        const auto any = [](const std::string&) { return true; };
        const auto next = [&] { return clickOn(GetDlgItem(wizard, IDOK)); };
        // Welcome, licence (its text box), folder (the field holding the folder), progress, finish.
        ASSERT_TRUE(next());
        ASSERT_TRUE(waitFor([&] { return control("RichEdit", any) != nullptr; }, 10000));
        ASSERT_TRUE(next());
        ASSERT_TRUE(waitFor(
            [&] { return control("Edit", [&](const std::string& t) { return t == folder; }) != nullptr; }, 10000));
        ASSERT_TRUE(next());
        HWND startBox = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                return (startBox = control("Button", [&](const std::string& t) { return t == c.start; })) != nullptr;
            },
            30000));
        EXPECT_EQ(SendMessageA(startBox, BM_GETCHECK, 0, 0), BST_CHECKED);
        HWND text = control("Static", [&](const std::string& t) { return t.find(c.where) != std::string::npos; });
        EXPECT_TRUE(text) << "no text naming \"" << c.where << "\"";
        if (text) {
            // Whole, in the page's font, and above the check box.
            RECT box{}, shown{};
            GetWindowRect(startBox, &box);
            GetWindowRect(text, &shown);
            EXPECT_LE(shown.bottom, box.top);
            EXPECT_GE(shown.bottom - shown.top, textHeight(textOf(text), shown.right - shown.left));
        }
        RECT page;
        GetWindowRect(wizard, &page);
        ScreenCapture shot;
        shot.captureScreen(&page);
        shot.saveToFile(std::string("installer-finish-page-") + c.locale + ".png", ImageFormat::Png);  // to look at

        ASSERT_TRUE(next());
        DWORD exitCode = 1;
        EXPECT_TRUE(waitFor([&] { return WaitForSingleObject(setup.get(), 0) == WAIT_OBJECT_0; }, 10000));
        GetExitCodeProcess(setup.get(), &exitCode);
        EXPECT_EQ(exitCode, 0u);
        // The installed copy runs, and is ended again before it is uninstalled.
        HWND handler = nullptr;
        EXPECT_TRUE(waitFor(
            [&] { return (handler = FindWindowA(HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE)) != nullptr; }, 15000));
        if (handler) {
            DWORD kelvoraPid = 0;
            GetWindowThreadProcessId(handler, &kelvoraPid);
            const RunningProcess kelvora(
                OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, kelvoraPid));
            char image[MAX_PATH] = {};
            DWORD size = sizeof image;
            EXPECT_TRUE(kelvora && QueryFullProcessImageNameA(kelvora.get(), 0, image, &size));
            EXPECT_EQ(_stricmp(image, (folder + "\\kelvora.exe").c_str()), 0) << image;
            PostMessageA(handler, WM_CLOSE, 0, 0);
            EXPECT_TRUE(waitFor([&] { return WaitForSingleObject(kelvora.get(), 0) == WAIT_OBJECT_0; }, 10000));
        }
        KelvoraProcess uninstaller(m_scratch, folder + "\\uninstall.exe", "/S");
        EXPECT_EQ(uninstaller.waitExit(), 0);
        EXPECT_TRUE(waitFor([&] { return !exists(folder) && !keyExists(HKEY_LOCAL_MACHINE, kUninstallKey); }, 20000));
    }
}

}  // namespace
