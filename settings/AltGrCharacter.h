#pragma once
#include <windows.h>

// How the program asks the keyboard layout what a key types: ToUnicodeEx's own signature.
using KeyTranslation = int(WINAPI*)(UINT key, UINT scanCode, const BYTE* keyState, LPWSTR text, int size, UINT flags,
                                    HKL layout);

// The character that Ctrl+Alt with this key types on the thread's keyboard layout, where Ctrl+Alt
// works as AltGr (German: Q gives @, 7 gives {); 0 where it types none. The layout is left as it was.
wchar_t altGrCharacter(UINT key);

// Tests play a layout through this in place of ToUnicodeEx; null puts ToUnicodeEx back.
void setKeyTranslation(KeyTranslation translation);
