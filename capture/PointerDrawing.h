#pragma once
#include <windows.h>

#include "../handles/FreeImageHandle.h"

// Draws the mouse pointer as the user sees it into a picture of the screen whose top left pixel
// shows the screen point (area.left, area.top): the system's pointer now, at its own size (the
// size the user chose and the DPI's) with its hot spot where the pointer is, alpha-blended as the
// system draws it, and only where it lies over the area. Nothing while the pointer is hidden. The
// picture's alpha bytes stay as they are: outside a window's region the pointer stays unseen.
void drawPointer(FIBITMAP* image, const RECT& area);
