#pragma once
#include <windows.h>

#include <optional>

#include "../capture/Picture.h"
#include "Raster.h"

// The picture's pixels top-down and opaque, or none when memory is short.
std::optional<Raster> rasterOf(Picture& picture);

// The box of the raster as a picture to deliver, opaque, at that DPI; empty when memory is short.
Picture pictureOf(const Raster& raster, const Box& box, unsigned dpi);
