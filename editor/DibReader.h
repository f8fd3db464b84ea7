#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Raster.h"

// A picture read from a CF_DIB block: its pixels and the DPI it names (96 where it names none).
struct DibPicture {
    Raster raster;
    unsigned dpi = 96;
};

// Why a block could not be read.
enum class DibRefusal { None, NotAPicture, UnsupportedFormat, TooLarge };

// A block of 24 or 32 bits a pixel, BI_RGB or BI_BITFIELDS (masks after a 40-byte header or
// inside a larger one), bottom-up or top-down; anything else is refused with its reason.
// maxPixels bounds what the editor takes on.
std::optional<DibPicture> readDib(const std::uint8_t* block, size_t size, size_t maxPixels, DibRefusal& refusal);
