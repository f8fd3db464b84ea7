#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../handles/Initialisation.h"
#include "../handles/Win32Handles.h"
#include "../resources/Texts.h"
#include "../system/SystemCalls.h"
#include "CommandLineRun.h"
#include "MessageHandler.h"
#include "Messages.h"
#include "RegistryWatch.h"

namespace {

// Users start a program again to reach it: the running copy is asked to open its settings. True
// when it answered within the time; the running copy may still be starting, so its window is
// waited for too.
bool askRunningCopyForSettings() {
    const DWORD start = GetTickCount();
    const auto elapsed = [&] { return GetTickCount() - start; };
    HWND handler = nullptr;
    while (!(handler = FindWindowA(HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE))) {
        if (elapsed() >= SETTINGS_REQUEST_TIMEOUT_MS) return false;
        Sleep(50);
    }
    // This copy was just started by the user, so it may hand the right to come to the front on.
    DWORD runningCopy = 0;
    GetWindowThreadProcessId(handler, &runningCopy);
    AllowSetForegroundWindow(runningCopy);
    const DWORD waited = elapsed();
    if (waited >= SETTINGS_REQUEST_TIMEOUT_MS) return false;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(handler, showSettingsMessage, 0, 0, SMTO_ABORTIFHUNG,
                               SETTINGS_REQUEST_TIMEOUT_MS - waited, &answer) &&
           answer == static_cast<DWORD_PTR>(SETTINGS_REQUEST_TAKEN);
}

// Sleeps until a message comes or the keyboard settings change (Windows' screen snipping lets go
// of Print there), with no timeout: idle, the program takes no CPU. Ends on WM_QUIT.
void runMessageLoop(HWND handler, RegistryWatch& keyboardSettings) {
    for (;;) {
        const HANDLE event = keyboardSettings.event();
        const DWORD count = event ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjectsEx(count, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (count && woke == WAIT_OBJECT_0) {
            keyboardSettings.arm();
            PostMessageA(handler, WM_KEYBOARD_SETTINGS_CHANGED, 0, 0);
        } else if (woke == WAIT_FAILED) {
            keyboardSettings.stop();  // never spin on a handle that cannot be waited on
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// The arguments after the program's name, as the run time split them.
std::vector<std::string> commandLineArguments() {
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
    return arguments;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    searchDllsInSafeFoldersOnly();  // before anything loads a DLL by name
    // A script's call: no tray icon, no hotkeys, and not the single-instance mutex.
    const std::vector<std::string> arguments = commandLineArguments();
    if (!arguments.empty()) return runCommandLine(arguments);
    // Held until the entry point returns; without a mutex at all the program runs unprotected.
    KernelHandle mutex(CreateMutexA(nullptr, TRUE, SINGLE_INSTANCE_MUTEX));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        if (askRunningCopyForSettings()) return 0;
        useLanguageOf(storedLanguageChoice());  // as the running copy speaks
        MessageBoxA(nullptr, loadText(IDS_ALREADY_RUNNING).c_str(), loadText(IDS_APP_NAME).c_str(),
                    MB_ICONINFORMATION | MB_OK);
        return 0;
    }
    // Every return path shuts both down, after the handler and its objects have gone.
    const FreeImageLibrary freeImage;
    const ComApartment com;  // single-threaded: the folder browser runs on this thread
    // Watched before the hotkeys are first registered, so that no change slips in between.
    RegistryWatch keyboardSettings(HKEY_CURRENT_USER, "Control Panel\\Keyboard");
    MessageHandler handler;
    if (!handler.create(instance)) {
        MessageBoxA(nullptr, loadText(IDS_NO_HANDLER_WINDOW).c_str(), loadText(IDS_FATAL_CAPTION).c_str(),
                    MB_ICONERROR | MB_OK);
        return -1;
    }
    runMessageLoop(handler.window(), keyboardSettings);
    return 0;
}
