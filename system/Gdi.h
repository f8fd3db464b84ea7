#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "../handles/GdiGuards.h"

// The rectangles a region is made of, in its own coordinates; empty for an empty region and when
// they cannot be had.
std::vector<RECT> rectanglesOf(HRGN region);

// A 32-bit DIB section whose first row in memory is the top one, its pixels (0x00RRGGBB) at *bits;
// null, with *bits null, when it cannot be made.
GdiObject<HBITMAP> topDownDibSection(int width, int height, std::uint32_t** bits);
