/*
 * Converts between a captured picture's FreeImage bitmap and the top-down word raster that the
 * editor draws on. Both ways turn the row order round and report failure through the result: no
 * raster, or a picture holding no image.
 */
#include "PictureRaster.h"

#include <cstring>
#include <new>

#include "../system/LargeAllocation.h"

std::optional<Raster> rasterOf(Picture& picture) {
    FIBITMAP* image = picture.image();
    // The copy below reads each pixel as one 32-bit word, so another depth is refused.
    if (!image || FreeImage_GetBPP(image) != 32 || !largeAllocationGranted()) return std::nullopt;
    const int width = int(FreeImage_GetWidth(image)), height = int(FreeImage_GetHeight(image));
    try {
        Raster raster(width, height);
        for (int y = 0; y < height; ++y) {
            // FreeImage's first scan line is the bottom one.
            const auto* source = reinterpret_cast<const std::uint32_t*>(FreeImage_GetScanLine(image, height - 1 - y));
            std::uint32_t* target = raster.row(y);
            for (int x = 0; x < width; ++x) target[x] = source[x] | 0xFF000000;
        }
        return raster;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Picture pictureOf(const Raster& raster, const Box& wanted, unsigned dpi) {
    Picture picture;
    const Box box = wanted.intersection(raster.bounds());
    if (box.empty() || !largeAllocationGranted()) return picture;
    FiBitmapPtr image(FreeImage_Allocate(box.width(), box.height(), 32, 0, 0, 0));
    if (!image) return picture;
    for (int y = box.top; y < box.bottom; ++y)
        std::memcpy(FreeImage_GetScanLine(image.get(), box.bottom - 1 - y), raster.row(y) + box.left,
                    size_t(box.width()) * 4);
    picture.hold(std::move(image), false, dpi);
    return picture;
}
