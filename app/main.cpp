#include <windows.h>
#include <objbase.h>

#include "../handles/FreeImageHandle.h"
#include "../handles/Win32Handles.h"
#include "MessageHandler.h"

namespace {
const char* const kMutexName = "KLVSingleInstanceChecker";
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Held until the entry point returns; without a mutex at all the program runs unprotected.
    KernelHandle mutex(CreateMutexA(nullptr, TRUE, kMutexName));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxA(nullptr, "Kelvora läuft bereits!", "Kelvora", MB_ICONINFORMATION | MB_OK);
        return 0;
    }
    FreeImage_Initialise(FALSE);
    CoInitialize(nullptr);  // single-threaded apartment: the folder browser runs on this thread
    if (!createMessageHandlerWindow(instance)) {
        MessageBoxA(nullptr, "Kann Hauptfenster nicht erzeugen!", "Kelvora - Schwerer Fehler", MB_ICONERROR | MB_OK);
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
