#pragma once
#include <cstdint>

#include "../system/ScreenRect.h"

// The region selector's shade, without windows: outside the selection the frozen picture shows at
// half its brightness, inside it as it is.

// One pixel (0x00RRGGBB or 0xAARRGGBB) at half its brightness, each channel rounded down.
constexpr std::uint32_t halfBright(std::uint32_t pixel) { return (pixel >> 1) & 0x7F7F7F7Fu; }

// Darkens the pixels of `piece` that lie outside `clear` (both in the same coordinates; an empty
// `clear` darkens the whole piece). `pixels` holds the piece's rows top first, `stride` pixels
// apart, its first pixel the piece's top left one.
void shadeOutside(std::uint32_t* pixels, int stride, const ScreenRect& piece, const ScreenRect& clear);
