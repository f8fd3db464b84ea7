#pragma once
#include <cstddef>
#include <cstdint>

#include "../handles/FreeImageHandle.h"

// What is done to a captured image's own pixels: the window region's mask, the crop to what was
// seen, the opaque alpha of a copy, and the resolution the image carries.

// Bounds of the set pixels of a mask: right and bottom exclusive, y counted from the top row.
struct MaskBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// False when the mask is not 8-bit or has no set pixel; then the bounds are left as they were.
bool findMaskBounds(FIBITMAP* mask, MaskBounds& bounds);

// Writes the 8-bit mask into the alpha bytes of the 32-bit image and crops the image to the
// mask's bounds when it has any; the image pointer may be replaced by the cropped copy. False when
// the mask could not be written or the crop could not be made (memory short).
bool applyRegionMask(FiBitmapPtr& image, FIBITMAP* mask);

// Copies `pixels` 32-bit pixels with every alpha byte set to 255, in the one pass of the copy.
void copyOpaque(BYTE* destination, const BYTE* source, size_t pixels);

// Crops the image to the box (right and bottom exclusive, y from the top); the image pointer is
// replaced by the cropped copy, and stays as it was when the copy fails (false).
bool cropTo(FiBitmapPtr& image, const MaskBounds& box);

// Pixels per metre of a resolution in dots per inch, rounded: 3780 at 96, 5669 at 144.
std::int32_t pixelsPerMetre(unsigned dpi);

// The resolution that the clipboard block's header and every file carry, in both directions.
void setResolution(FIBITMAP* image, unsigned dpi);
