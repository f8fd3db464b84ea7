#include <windows.h>
#include <objbase.h>

#include "../handles/FreeImageHandle.h"
#include "../handles/Win32Handles.h"
#include "../resources/Texts.h"
#include "MessageHandler.h"

namespace {
const char* const kMutexName = "KLVSingleInstanceChecker";
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Held until the entry point returns; without a mutex at all the program runs unprotected.
    KernelHandle mutex(CreateMutexA(nullptr, TRUE, kMutexName));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxA(nullptr, loadText(IDS_ALREADY_RUNNING).c_str(), loadText(IDS_APP_NAME).c_str(),
                    MB_ICONINFORMATION | MB_OK);
        return 0;
    }
    FreeImage_Initialise(FALSE);
    CoInitialize(nullptr);  // single-threaded apartment: the folder browser runs on this thread
    if (!createMessageHandlerWindow(instance)) {
        MessageBoxA(nullptr, loadText(IDS_NO_HANDLER_WINDOW).c_str(), loadText(IDS_FATAL_CAPTION).c_str(),
                    MB_ICONERROR | MB_OK);
        return -1;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    CoUninitialize();
    FreeImage_DeInitialise();
    return 0;
}
