// A portable copy unpacked into a folder where a browser has dropped files named like system DLLs
// (dwmapi.dll, shcore.dll, version.dll, wtsapi32.dll): the program starts there and captures
// windows without loading them.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dib.h"
#include "E2eFixture.h"
#include "tests/support/TestWindow.h"
#include "tests/support/WinTestMain.h"

namespace {

std::string testFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self = path;
    return self.substr(0, self.rfind('\\'));
}

std::string readFile(const std::string& path) {
    std::string bytes;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[64];
    DWORD n = 0;
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(f);
    return bytes;
}

// The markers that the planted DLLs left, "name: when" for each one that was loaded.
std::vector<std::string> markersIn(const std::string& folder) {
    std::vector<std::string> markers;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*.loaded").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return markers;
    do markers.push_back(std::string(data.cFileName) + ": " + readFile(folder + "\\" + data.cFileName));
    while (FindNextFileA(find, &data));
    FindClose(find);
    return markers;
}

// Wine's own shlwapi imports shcore, and Wine's loader takes a shcore.dll from the program's folder
// for it as the process starts, before any code of the program runs (Windows 8.1 and later keep
// shcore among the KnownDLLs, which never come from there). That load is Wine's; it also leaves the
// program nothing to load later, since a module of that name is then loaded already.
// Likewise Wine's own user32 imports version.dll, which Windows' does not; that load leaves the
// plain marker, and the program's own imports bound to the planted file would say "for the program".
const std::string kWinesOwnLoads[] = {"shcore.dll.loaded: at the start", "version.dll.loaded: at the start"};

std::vector<std::string> withoutWinesOwnLoads(std::vector<std::string> markers) {
    for (const std::string& load : kWinesOwnLoads)
        markers.erase(std::remove(markers.begin(), markers.end(), load), markers.end());
    return markers;
}

const char* const kPlantedNames[] = {"dwmapi.dll", "shcore.dll", "version.dll", "wtsapi32.dll"};

// version.dll is no KnownDLL, so Windows takes it from the program's folder first; Wine prefers
// its builtin unless told otherwise. The test's own value is kept (no Mono or Gecko prompts).
std::string windowsLoadOrder() {
    char own[256] = "";
    const DWORD length = GetEnvironmentVariableA("WINEDLLOVERRIDES", own, sizeof own);
    const std::string kept = length > 0 && length < sizeof own ? std::string(own) + ";" : "";
    return "WINEDLLOVERRIDES='" + kept + "version=n,b'";
}

TEST_F(E2e, DllsNamedLikeTheSystemsBesideTheProgramAreNeverLoaded) {
    const std::string folder = m_scratch + "\\Downloads";
    ASSERT_TRUE(copyProgramTo(folder));
    for (const char* name : kPlantedNames)
        ASSERT_TRUE(CopyFileA((testFolder() + "\\planted.dll").c_str(), (folder + "\\" + name).c_str(), FALSE)) << name;
    // The planted file does what such a file would: once loaded, it leaves its marker.
    {
        const std::string probe = folder + "\\probe.dll";
        ASSERT_TRUE(CopyFileA((testFolder() + "\\planted.dll").c_str(), probe.c_str(), FALSE));
        const HMODULE loaded = LoadLibraryA(probe.c_str());
        ASSERT_NE(loaded, nullptr);
        FreeLibrary(loaded);
        ASSERT_EQ(markersIn(folder), std::vector<std::string>{"probe.dll.loaded: later"});
        DeleteFileA((probe + ".loaded").c_str());
        DeleteFileA(probe.c_str());
    }

    const auto teal = [](int, int) { return RGB(0, 128, 128); };
    TestWindow window(200, 150, 180, 110, teal, nullptr, "Foreground", 0);
    ASSERT_TRUE(window.waitShown(90, 55));
    // Started from that folder, which is its current directory too, with Windows' load order.
    KelvoraProcess kelvora(KelvoraProcess::ThroughWineLoader{}, folder + "\\kelvora.exe", windowsLoadOrder());
    ASSERT_TRUE(kelvora.waitReady());
    // Wine's user32 took the planted version.dll: the load order reached the program's process.
    EXPECT_NE(GetFileAttributesA((folder + "\\version.dll.loaded").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(withoutWinesOwnLoads(markersIn(folder)), std::vector<std::string>{}) << "after the start";

    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    SetForegroundWindow(window.hwnd());
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == window.hwnd(); }));
    const DWORD before = clip.sequence();
    pressKeys({VK_MENU, VK_SNAPSHOT});
    EXPECT_EQ(clip.settledDelta(before), oneCopy);
    const std::vector<unsigned char> dib = clip.dib();
    ASSERT_EQ(dib.size(), 40u + 180 * 110 * 4);
    EXPECT_EQ(dibWidth(dib), 180);
    EXPECT_EQ(withoutWinesOwnLoads(markersIn(folder)), std::vector<std::string>{}) << "after a window capture";
    EXPECT_EQ(kelvora.close(), 0);
}

}  // namespace
