#pragma once

// Windows' own screen snipping, which current Windows 11 opens on Print out of the box, holding
// the key for itself while its per-user switch (HKCU\Control Panel\Keyboard,
// PrintScreenKeyForSnippingEnabled) is 1.
bool snippingTakesPrint();

// Turns the switch off (REG_DWORD 0) and tells every program that the keyboard settings changed;
// the system lets go of Print once it has read the change. False when the value cannot be written.
bool switchSnippingOff();
