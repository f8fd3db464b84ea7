#pragma once
// The running program's window selector seen and driven from outside: its button, real drags of
// the reticle with xdotool, and the captures it leads to.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "KelvoraProcess.h"

// The program's button, shown or not; null when it has none.
HWND selectorButton(const KelvoraProcess& kelvora);
// The reticle's spot on the button, where the drag cursor's hot spot lies when a drag starts there.
POINT reticleSpot(const KelvoraProcess& kelvora);
// The button as the screen shows it: the idle face carries the reticle, the drag face does not.
bool showsFace(const KelvoraProcess& kelvora, bool idle);
// Pixels of the button on the screen that differ from its face as the art describes it for the
// button's size: idle, with the reticle, or dragging, without.
int faceMismatches(const KelvoraProcess& kelvora, bool idle);
// Presses on the reticle, moves through the points and, when asked, releases on the last one.
// True once the drag has started and, with the release, once it has ended.
bool dragReticle(const KelvoraProcess& kelvora, std::initializer_list<POINT> path, bool release = true);
// xdotool moves from one screen point to another as a hand makes them: small steps about 12 ms apart.
std::string glide(POINT from, POINT to);
// A drag as a hand makes it: a press on the button's pixel `grip` (in the button's own pixels),
// continuous moves to `to` and, when asked, the release there, with `afterRelease` (xdotool
// commands) right after it. True once the pointer has arrived and, with the release, the button's
// left button is up again; what the drag did is for the caller to see.
bool dragButtonFrom(const KelvoraProcess& kelvora, POINT grip, POINT to, bool release = true,
                    const std::string& afterRelease = "");

RECT windowRect(HWND window);
// Pixels of the DIB (a capture from the clipboard) that differ from the screen inside the window's
// rectangle now; -1 when the sizes differ.
int mismatchesWithScreen(const std::vector<unsigned char>& dib, HWND window);
