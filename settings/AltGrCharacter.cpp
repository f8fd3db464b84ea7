#include "AltGrCharacter.h"

namespace {

KeyTranslation translate = ToUnicodeEx;

// Bit 2: the layout keeps its state, a pending dead key included (Windows 10 1607 and later).
constexpr UINT kKeepState = 4;

}  // namespace

wchar_t altGrCharacter(UINT key) {
    const HKL layout = GetKeyboardLayout(0);
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_LMENU] = 0x80;
    wchar_t text[8] = {};
    const int length =
        translate(key, MapVirtualKeyExA(key, MAPVK_VK_TO_VSC, layout), state, text, 8, kKeepState, layout);
    if (length < 0) {
        // A dead key: older Windows ignore the flag and keep it pending, and the user's next key
        // would come out accented. A space takes it up; where the flag held, that changes nothing.
        const BYTE none[256] = {};
        wchar_t spent[8];
        for (int tries = 0; tries < 2; ++tries)
            if (translate(VK_SPACE, MapVirtualKeyExA(VK_SPACE, MAPVK_VK_TO_VSC, layout), none, spent, 8, kKeepState,
                          layout) >= 0)
                break;
    }
    // A control character (Ctrl+Alt+letter on some layouts) is no character typing needs.
    if (length == 0 || text[0] < L' ' || text[0] == 0x7F) return 0;
    return text[0];
}

void setKeyTranslation(KeyTranslation translation) { translate = translation ? translation : ToUnicodeEx; }
