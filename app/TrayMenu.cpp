#include "TrayMenu.h"

#include <cstring>
#include <string>

#include "../handles/Win32Handles.h"
#include "../resources/Texts.h"
#include "Messages.h"
// The build's version, the one the version resource gives as ProductVersion: reading that resource
// back would take version.dll, which Windows loads from the program's folder first.
#include "version.h"

namespace {

// Replaces the whole state of the item, so 0 also clears a check mark; FALSE means that the item
// is named by command id, not by position.
void setItemState(HMENU menu, UINT command, UINT state) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    item.fState = state;
    SetMenuItemInfoA(menu, command, FALSE, &item);
}

static_assert(sizeof(MSGBOXPARAMSA) == 40, "message box parameter layout");

// The string table's text with %1 in place of the version.
std::string aboutText() { return loadText(IDS_ABOUT_TEXT, {KELVORA_VERSION}); }

struct BoxSearch {
    HWND owner;
    std::string caption;
    HWND found;
};

// Message boxes have the dialog class #32770, as other dialogs do, so owner and caption must match
// too. TRUE goes on with the enumeration, FALSE ends it at the first match.
BOOL CALLBACK findBox(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<BoxSearch*>(lParam);
    char className[16] = {}, caption[128] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (GetWindow(window, GW_OWNER) != search.owner || std::strcmp(className, "#32770") != 0 ||
        search.caption != caption)
        return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

UINT showContextMenu(HWND window, bool selectorVisible, bool saving, bool canEdit) {
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    UINT command = 0;
    {
        MenuHandle menu(loadMenuOf(IDR_CONTEXT_MENU));
        if (HMENU popup = menu ? GetSubMenu(menu.get(), 0) : nullptr) {
            setItemState(popup, ID_TOGGLE_WINDOW_SELECTOR, selectorVisible ? MFS_CHECKED : 0);
            // Bold, like the double click on the icon that opens the settings too.
            setItemState(popup, ID_SETTINGS, MFS_DEFAULT);
            setItemState(popup, ID_OPEN_FOLDER, saving ? 0 : MFS_GRAYED);
            setItemState(popup, ID_EDIT, canEdit ? MFS_ENABLED : MFS_GRAYED);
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
    // The parameters hold bare pointers, so both strings must live until the box is closed.
    const std::string text = aboutText(), caption = loadText(IDS_ABOUT_CAPTION);
    params.lpszText = text.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = MB_USERICON | MB_OK;
    params.lpszIcon = MAKEINTRESOURCEA(IDI_KELVORA);
    MessageBoxIndirectA(&params);
}

HWND openAboutBox(HWND window) {
    BoxSearch search{window, loadText(IDS_ABOUT_CAPTION), nullptr};
    // Looks only at windows of the calling thread, so it must run on the thread that opened the
    // box.
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
