#pragma once
// The running program's window selector seen and driven from outside: its button, real drags of
// the reticle with xdotool, and the captures it leads to.
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "KelvoraProcess.h"

constexpr UINT kCaptureSelectedWindow = WM_USER + 16;

// The program's button, shown or not; null when it has none.
HWND selectorButton(const KelvoraProcess& kelvora);
// Where a drag moves the pointer when it starts. Pressing there keeps the pointer still: under
// Wine a warp while the mouse button is held loses the rest of that press's input.
POINT reticleSpot(const KelvoraProcess& kelvora);
// The button as the screen shows it: the idle face carries the reticle, the drag face does not.
bool showsFace(const KelvoraProcess& kelvora, bool idle);
// Pixels of the button on the screen that differ from its face as the art describes it for the
// button's size: idle, with the reticle, or dragging, without.
int faceMismatches(const KelvoraProcess& kelvora, bool idle);
// Presses on the reticle, moves through the points and, when asked, releases on the last one.
// True once the drag has started and, with the release, once it has ended.
bool dragReticle(const KelvoraProcess& kelvora, std::initializer_list<POINT> path, bool release = true);

RECT windowRect(HWND window);
// Pixels of the DIB (a capture from the clipboard) that differ from the screen inside the window's
// rectangle now; -1 when the sizes differ.
int mismatchesWithScreen(const std::vector<unsigned char>& dib, HWND window);
