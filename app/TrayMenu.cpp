#include "TrayMenu.h"

#include "../handles/Win32Handles.h"
#include "../resources/Texts.h"
#include "Messages.h"

namespace {

void setItemState(HMENU menu, UINT command, UINT state) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    item.fState = state;
    SetMenuItemInfoA(menu, command, FALSE, &item);
}

static_assert(sizeof(MSGBOXPARAMSA) == 40, "message box parameter layout");

}  // namespace

UINT showContextMenu(HWND window, bool selectorVisible) {
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    UINT command = 0;
    {
        MenuHandle menu(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_CONTEXT_MENU)));
        if (HMENU popup = menu ? GetSubMenu(menu.get(), 0) : nullptr) {
            setItemState(popup, ID_TOGGLE_WINDOW_SELECTOR, selectorVisible ? MFS_CHECKED : 0);
            // Bold, like the double click on the icon that opens the settings too.
            setItemState(popup, ID_SETTINGS, MFS_DEFAULT);
            POINT cursor{};
            GetCursorPos(&cursor);
            command = UINT(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, 0, window, nullptr));
        }
    }
    // Lets the menu close properly when the next click goes elsewhere.
    PostMessageA(window, WM_NULL, 0, 0);
    if (command) PostMessageA(window, WM_COMMAND, command, 0);
    return command;
}

void showAboutBox(HWND window) {
    MSGBOXPARAMSA params{};
    params.cbSize = sizeof params;
    params.hwndOwner = window;
    params.hInstance = GetModuleHandleA(nullptr);
    const std::string text = loadText(IDS_ABOUT_TEXT), caption = loadText(IDS_ABOUT_CAPTION);
    params.lpszText = text.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = MB_USERICON | MB_OK;
    params.lpszIcon = MAKEINTRESOURCEA(IDI_KELVORA);
    MessageBoxIndirectA(&params);
}
