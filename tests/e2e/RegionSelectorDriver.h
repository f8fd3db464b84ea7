#pragma once
// The running program's region selector seen and driven from outside: its window, real drags
// with xdotool, the screen's pixels, and the program's GUI object counts.
#include <windows.h>

#include <string>
#include <vector>

#include "KelvoraProcess.h"

// The visible "ScreenSelectorClass" window of that process (the program, or a test's own
// selector), or null.
HWND regionSelector(DWORD processId);
HWND regionSelector(const KelvoraProcess& kelvora);
// How many windows of that class the program has, visible or not.
int regionSelectorCount(const KelvoraProcess& kelvora);
// The selector window of that process once it is shown, after whatever way in opened it; null
// when none comes.
HWND shownRegionSelector(DWORD processId);
HWND shownRegionSelector(const KelvoraProcess& kelvora);
// Ctrl+Print (the default select-region action) and the selector window once it is shown.
HWND openRegionSelector(const KelvoraProcess& kelvora);

// The X pointer coordinates of a screen point: X's root begins at the virtual screen's origin.
std::string xPoint(int x, int y);
// A real left-button drag (press at from, one move, release at to) with pauseSeconds between
// the steps; true once that process's selector window is gone.
bool dragRegion(DWORD processId, POINT from, POINT to, const char* pauseSeconds = "0.1");
bool dragRegion(const KelvoraProcess& kelvora, POINT from, POINT to, const char* pauseSeconds = "0.1");
// A real press at from and a move to to, the button left down; true once the pointer is there.
bool holdDrag(POINT from, POINT to);

// The screen's pixels (0x00RRGGBB, rows from the top) of a rectangle in screen coordinates.
std::vector<DWORD> screenPixels(const RECT& area);
// The screen's pixels once they have stopped changing (for up to a second).
std::vector<DWORD> settledPixels(const RECT& area);
std::vector<DWORD> virtualScreenPixels();
// What the selector shows of a frozen pixel (0x00RRGGBB) outside its selection: each channel at
// half, rounded down.
inline DWORD dimmed(DWORD pixel) { return (pixel >> 1) & 0x7F7F7F; }
// Pixels of a captured DIB that differ from what the live screen shows of that area now; -1 when
// the DIB is not of the area's size.
int mismatchesWithScreen(const std::vector<unsigned char>& dib, const RECT& area);

// The region selector's magnifier at 96 DPI: the square's top left corner for the pointer, below
// and right of it, below and left, or above and right.
POINT magnifierBelowRight(POINT pointer);
POINT magnifierBelowLeft(POINT pointer);
POINT magnifierAboveRight(POINT pointer);
// Pixels of a magnifier square at that corner that do not show the frozen picture round the
// pointer enlarged: the inside of each enlarged pixel, off the grid and the outline, against the
// virtual screen as virtualScreenPixels() read it before the pass; a missing outline of the
// pointer's pixel counts as many.
int magnifierMismatches(const std::vector<DWORD>& frozen, POINT pointer, POINT square);
// The text box under a square at that corner is on the screen: its grey frame and dark inside.
bool magnifierTextBoxShown(POINT square);

struct GuiObjects {
    long gdi;
    long user;
    // Where Wine's GDI handle table is readable: each live bitmap as slot << 16 | generation << 8,
    // so a bitmap deleted and made anew shows as another one. Empty elsewhere.
    std::vector<DWORD> bitmaps;
};
// The process's GDI and USER objects: GetGuiResources where the system counts them; where it does
// not (Wine gives 0), the live entries of the process's GDI handle table and its windows.
GuiObjects guiObjects(const KelvoraProcess& kelvora);
