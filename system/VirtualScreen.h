#pragma once
#include <windows.h>

// The rectangle of all monitors together, in screen coordinates: it may begin left of or above
// the primary monitor, whose top-left corner is (0, 0).
RECT virtualScreenRect();
