#pragma once
// Real input from a test: keys through SendInput or X, mouse clicks and Unix programs (xdotool).
#include <windows.h>

#include <initializer_list>
#include <string>

// Key presses through SendInput: all keys down in order, then up in reverse order.
void pressKeys(std::initializer_list<WORD> keys);

// One key pressed through SendInput and let go after heldMs, as a hand taps or holds it. Keys of
// X (xdotool) reach a window of the test only while X hands them to the test's process, which it
// stops doing once an earlier window of the test that had them has closed.
void holdKey(WORD key, DWORD heldMs);

// A hotkey's keys pressed the same way, through X where X delivers them to Wine (the virtual
// desktop), so that a modifier is not lost when a Wine window gets the X focus or the pointer
// meanwhile; through SendInput elsewhere. False when a key has no X name or xdotool cannot start.
bool pressHotkey(std::initializer_list<WORD> keys);

// True when someone else (Kelvora) holds the combination: registering it fails with 1409.
bool hotkeyHeldElsewhere(UINT modifiers, UINT key);

// Starts /usr/bin/xdotool with these arguments, for real X input (mouse clicks that reach the
// tray). Wine runs the Unix program directly but gives back no process to wait on, so the caller
// waits for the input's effect. False when it cannot be started.
bool xdotool(const std::string& arguments);
bool startUnixProgram(std::string command);
// The Unix name Wine gives a Windows path, for such a command; "" where there is none.
std::string unixFileName(const std::string& path);

// Real left clicks (xdotool) at a screen point, or at the centre of a window. Asynchronous, like
// xdotool(): the caller waits for the effect.
bool clickAt(POINT point, int clicks = 1);
bool clickOn(HWND window);

// The window that has the keyboard focus in the thread of that window, or null.
HWND focusOf(HWND window);

// Windows-1252 text typed through SendInput as Unicode key events, as a keyboard would type it.
void typeText(const std::string& text);
