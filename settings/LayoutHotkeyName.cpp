#include "LayoutHotkeyName.h"

#include <windows.h>

#include <optional>

#include "../resources/Texts.h"
#include "HotkeyName.h"

namespace {

KeyNameTexts keyNameTextsOfTable() {
    KeyNameTexts t{loadText(IDS_KEY_WIN),
                   loadText(IDS_KEY_CTRL),
                   loadText(IDS_KEY_SHIFT),
                   loadText(IDS_KEY_ALT),
                   loadText(IDS_KEY_NUMPAD),
                   loadText(IDS_KEY_UNNAMED),
                   {}};
    for (std::uint32_t code = 1; code <= 0xFF; ++code) {
        std::string name = loadText(IDS_KEY_NAME_FIRST + code);
        if (!name.empty()) t.keys.emplace(code, std::move(name));
    }
    return t;
}

// Read once for each language: the string table does not change while the program runs.
const KeyNameTexts& keyNameTexts() {
    static std::optional<KeyNameTexts> german, english;
    std::optional<KeyNameTexts>& texts = textLanguage() == Language::German ? german : english;
    if (!texts) texts = keyNameTextsOfTable();
    return *texts;
}

}  // namespace

std::string layoutHotkeyName(const Hotkey& hotkey) {
    char character = 0;
    if (hotkey.keyCode() <= 0xFF) {
        const UINT mapped = MapVirtualKeyA(hotkey.keyCode(), MAPVK_VK_TO_CHAR);
        // Leaves out unmapped keys (0), control characters and the blank. Dead keys come with the
        // top bit set, exceed 0xFF and are left out too.
        if (mapped > ' ' && mapped <= 0xFF) {
            char text[2] = {static_cast<char>(mapped), 0};
            CharUpperBuffA(text, 1);
            character = text[0];
        }
    }
    return hotkeyName(hotkey, keyNameTexts(), character);
}
