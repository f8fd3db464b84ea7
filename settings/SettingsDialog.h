#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

struct Settings;

// Runs the modal settings dialog (resource 105) on the record, which it changes only on OK;
// true exactly when the user confirmed with OK. While the dialog is open, a further call brings
// it to the front instead of opening a second one, and returns false.
bool showSettingsDialog(Settings& settings);

// The dialog's procedure; only showSettingsDialog starts it, with the dialog's state as creation parameter.
INT_PTR CALLBACK settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Greys the output controls while "In Datei:" is off, and the base name while the window title names the file.
void updateOutputControls(HWND dialog);

// Fills one Print-key list with the seven actions and selects the given one (none when out of range).
void fillActionCombo(HWND dialog, int controlId, std::int32_t action);

// The shell's folder browser, opened with the start folder selected (none: the desktop); the
// chosen folder as the system names it, or empty.
std::wstring browseForFolder(HWND owner, const char* title, const std::string& start);
