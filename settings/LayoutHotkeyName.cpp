#include "LayoutHotkeyName.h"

#include <windows.h>

#include "HotkeyName.h"

std::string layoutHotkeyName(const Hotkey& hotkey) {
    char character = 0;
    if (hotkey.keyCode() <= 0xFF) {
        const UINT mapped = MapVirtualKeyA(hotkey.keyCode(), MAPVK_VK_TO_CHAR);
        if (mapped > ' ' && mapped <= 0xFF) {
            char text[2] = {static_cast<char>(mapped), 0};
            CharUpperBuffA(text, 1);
            character = text[0];
        }
    }
    return hotkeyName(hotkey, character);
}
