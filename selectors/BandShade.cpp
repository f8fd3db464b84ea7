#include "BandShade.h"

#include <algorithm>

namespace {

void shadeRun(std::uint32_t* from, std::uint32_t* to) {
    for (std::uint32_t* p = from; p < to; ++p) *p = halfBright(*p);
}

}  // namespace

void shadeOutside(std::uint32_t* pixels, int stride, const ScreenRect& piece, const ScreenRect& clear) {
    const int width = piece.right - piece.left;
    if (width <= 0) return;
    // The clear columns within the piece; none where the selection is empty or lies beside it.
    int clearFrom = std::clamp(clear.left - piece.left, 0, width);
    int clearTo = std::clamp(clear.right - piece.left, 0, width);
    if (clear.isEmpty() || clearTo <= clearFrom) clearFrom = clearTo = width;
    for (int y = piece.top; y < piece.bottom; ++y) {
        std::uint32_t* row = pixels + std::int64_t(y - piece.top) * stride;
        if (y < clear.top || y >= clear.bottom) {
            shadeRun(row, row + width);
            continue;
        }
        shadeRun(row, row + clearFrom);
        shadeRun(row + clearTo, row + width);
    }
}
