#include "Shell.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "Input.h"
#include "KelvoraProcess.h"
#include "RemoteBlock.h"
#include "Wait.h"
#include "WindowFinder.h"
#include "resources/resource.h"

namespace {
bool notifyIcon(DWORD command, HWND window, UINT id) {
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V2_SIZE;  // 488 bytes, what every shell reads
    record.hWnd = window;
    record.uID = id;
    return Shell_NotifyIconA(command, &record) != FALSE;
}
}  // namespace

bool trayIconShown(HWND window, UINT id) { return notifyIcon(NIM_MODIFY, window, id); }

bool deleteTrayIcon(HWND window, UINT id) { return notifyIcon(NIM_DELETE, window, id); }

POINT trayIconCentre() {
    RECT bar{0, GetSystemMetrics(SM_CYSCREEN) - 20, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND tray = shellTray()) GetWindowRect(tray, &bar);
    return POINT{bar.right - 10, (bar.top + bar.bottom) / 2};
}

namespace {
// Down presses from a freshly opened tray menu to the item of that command, read from the
// program's menu resource: the first Down selects the first item, and Down skips separators.
// 0 when the menu has no such item.
int downsToMenuCommand(UINT command) {
    HMODULE exe = LoadLibraryExA(kelvoraExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMENU menu = exe ? LoadMenuA(exe, MAKEINTRESOURCEA(IDR_CONTEXT_MENU)) : nullptr;
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    int downs = 0, found = 0;
    for (int position = 0; popup && !found && position < GetMenuItemCount(popup); ++position) {
        if (GetMenuState(popup, position, MF_BYPOSITION) & MF_SEPARATOR) continue;
        ++downs;
        if (GetMenuItemID(popup, position) == command) found = downs;
    }
    if (menu) DestroyMenu(menu);
    if (exe) FreeLibrary(exe);
    return found;
}
}  // namespace

bool chooseFromTrayMenu(const KelvoraProcess& kelvora, UINT command) {
    return chooseFromTrayMenu(GetProcessId(kelvora.handle()), command);
}

bool chooseFromTrayMenu(DWORD processId, UINT command) {
    const int downs = command ? downsToMenuCommand(command) : 0;
    const POINT icon = trayIconCentre();
    WindowQuery menus;
    menus.processId = processId;
    menus.className = "#32768";
    const auto menuShown = [&] { return findWindow(menus) != nullptr; };
    if ((command && !downs) ||
        !xdotool("mousemove " + std::to_string(icon.x) + " " + std::to_string(icon.y) + " click 3") ||
        !waitFor(menuShown))
        return false;
    for (int i = 0; i < downs; ++i) pressKeys({VK_DOWN});
    pressKeys({WORD(command ? VK_RETURN : VK_ESCAPE)});
    return waitFor([&] { return !menuShown(); });
}

HWND shownBalloon() {
    WindowQuery query;
    if (HWND tray = shellTray()) GetWindowThreadProcessId(tray, &query.processId);
    if (!query.processId) return nullptr;
    query.className = "tooltips_class32";
    // The icon's plain tooltip is a tooltip window of the shell too; only the balloon has TTS_BALLOON.
    query.styleBits = TTS_BALLOON;
    return findWindow(query);
}

std::string shownBalloonText() {
    // Wine's shell shows a balloon as a tooltip control of its own with one tool, whose window text
    // is empty; the tool's text is fetched with TTM_ENUMTOOLSW into memory of the shell's process.
    HWND balloon = shownBalloon();
    if (!balloon) return "";
    DWORD shellPid = 0;
    GetWindowThreadProcessId(balloon, &shellPid);
    constexpr SIZE_T kTextOffset = 256, kTextChars = 1024;  // a tool's text holds up to 1024 characters
    RemoteBlock block(shellPid, kTextOffset + kTextChars * sizeof(wchar_t));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = reinterpret_cast<LPWSTR>(block.at(kTextOffset));
    const wchar_t none = 0;
    if (!block.valid() || !block.write(0, &tool, sizeof tool) || !block.write(kTextOffset, &none, sizeof none) ||
        !SendMessageW(balloon, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(block.at(0))))
        return "";
    std::vector<wchar_t> text(kTextChars + 1, 0);
    if (!block.read(kTextOffset, text.data(), kTextChars * sizeof(wchar_t))) return "";
    char ansi[kTextChars * 2] = {};
    WideCharToMultiByte(1252, 0, text.data(), -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
}

HWND shellTray() {
    for (HWND tray = FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr); tray;
         tray = FindWindowExA(nullptr, tray, "Shell_TrayWnd", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(tray, &pid);
        if (pid != GetCurrentProcessId()) return tray;  // not a TrayRelay of this test
    }
    return nullptr;
}
