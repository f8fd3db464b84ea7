#include "ImageLogic.h"

#include <cassert>

namespace {

// Mask byte at column x and row y (y from the top) of a bottom-up 8-bit bitmap.
class MaskReader {
public:
    explicit MaskReader(FIBITMAP* mask)
        : m_bits(FreeImage_GetBits(mask)),
          m_pitch(FreeImage_GetPitch(mask)),
          m_width(static_cast<int>(FreeImage_GetWidth(mask))),
          m_height(static_cast<int>(FreeImage_GetHeight(mask))) {}

    bool isSet(int x, int y) const {
        assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
        return m_bits[static_cast<size_t>(m_height - 1 - y) * m_pitch + x] != 0;
    }
    bool rowHasSet(int y) const {
        for (int x = 0; x < m_width; ++x)
            if (isSet(x, y)) return true;
        return false;
    }
    bool columnHasSet(int x, int top, int bottom) const {
        for (int y = top; y < bottom; ++y)
            if (isSet(x, y)) return true;
        return false;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    const BYTE* m_bits;
    unsigned m_pitch;
    int m_width;
    int m_height;
};

FREE_IMAGE_FORMAT formatOf(std::int32_t fileType) {
    switch (fileType) {
        case 1: return FIF_PNG;
        case 2: return FIF_JPEG;
        case 3: return FIF_BMP;
        default: return FIF_UNKNOWN;
    }
}

}  // namespace

bool findMaskBounds(FIBITMAP* mask, MaskBounds& bounds) {
    if (!mask || FreeImage_GetBPP(mask) != 8) return false;
    const MaskReader m(mask);
    int top = 0;
    while (top < m.height() && !m.rowHasSet(top)) ++top;
    if (top == m.height()) return false;
    int bottom = m.height() - 1;
    while (bottom >= top && !m.rowHasSet(bottom)) --bottom;
    ++bottom;
    int left = 0;
    while (left < m.width() && !m.columnHasSet(left, top, bottom)) ++left;
    int right = m.width() - 1;
    while (right >= left && !m.columnHasSet(right, top, bottom)) --right;
    ++right;
    bounds = MaskBounds{left, top, right, bottom};
    return true;
}

void applyRegionMask(FiBitmapPtr& image, FIBITMAP* mask) {
    if (!image || !mask) return;
    FreeImage_SetChannel(image.get(), mask, FICC_ALPHA);
    MaskBounds b;
    if (findMaskBounds(mask, b)) {
        FiBitmapPtr cropped(FreeImage_Copy(image.get(), b.left, b.top, b.right, b.bottom));
        if (cropped) image = std::move(cropped);
    }
}

std::string fileExtension(std::int32_t fileType) {
    switch (fileType) {
        case 1: return "png";
        case 2: return "jpg";
        case 3: return "bmp";
        default: return "";
    }
}

std::string finalSavePath(const std::string& path, std::int32_t fileType) {
    const std::string ext = fileExtension(fileType);
    const auto dot = path.rfind('.');
    const auto sep = path.find_last_of("\\/");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        return path.substr(0, dot + 1) + ext;
    return path + "." + ext;
}

namespace {

// Writes a 32-bit image as a 24-bit file without a 24-bit copy, whose fresh memory costs more than
// the conversion itself: the rows are packed to 24 bits in place, written through a header over
// the same bits, and unpacked again. Only when every alpha byte is the same, so that unpacking
// restores the image exactly; false when it does not apply (nothing was written or changed).
bool saveAs24BitsInPlace(FIBITMAP* image, FREE_IMAGE_FORMAT format, const std::string& path, bool& saved) {
    if (FreeImage_GetBPP(image) != 32) return false;
    BYTE* const bits = FreeImage_GetBits(image);
    const unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    const size_t pitch32 = FreeImage_GetPitch(image), pitch24 = ((width * 24 + 31) / 32) * 4;
    if (!bits || width == 0 || height == 0) return false;
    const BYTE alpha = bits[3];
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            if (bits[y * pitch32 + 4 * x + 3] != alpha) return false;
    // Forward, every byte is written at or below the place it was read from.
    for (size_t y = 0; y < height; ++y) {
        const BYTE* src = bits + y * pitch32;
        BYTE* dst = bits + y * pitch24;
        for (size_t x = 0; x < width; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
        for (size_t i = 3 * size_t(width); i < pitch24; ++i) dst[i] = 0;  // as a new bitmap's padding
    }
    if (FIBITMAP* view = FreeImage_ConvertFromRawBitsEx(FALSE, bits, FIT_BITMAP, int(width), int(height),
                                                        int(pitch24), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                        FI_RGBA_BLUE_MASK, FALSE)) {
        FreeImage_CloneMetadata(view, image);  // resolution and tags, as a converted copy gets them
        saved = FreeImage_Save(format, view, path.c_str(), 0) != FALSE;
        FreeImage_Unload(view);  // the bits stay the image's
    } else {
        saved = false;
    }
    // Backward, every byte goes back at or above the place it is read from.
    for (size_t y = height; y-- > 0;) {
        const BYTE* src = bits + y * pitch24;
        BYTE* dst = bits + y * pitch32;
        for (size_t x = width; x-- > 0;) {
            dst[4 * x + 3] = alpha;
            dst[4 * x + 2] = src[3 * x + 2];
            dst[4 * x + 1] = src[3 * x + 1];
            dst[4 * x] = src[3 * x];
        }
    }
    return true;
}

}  // namespace

bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, std::int32_t fileType) {
    if (!image) return false;
    const FREE_IMAGE_FORMAT format = formatOf(fileType);
    if (format == FIF_UNKNOWN) return false;
    const bool keepAlpha = hasAlpha && fileType != 2;
    // A 32-bit image keeping its mask is written as it is: a converted copy would hold the same bytes.
    if (keepAlpha && FreeImage_GetBPP(image) == 32)
        return FreeImage_Save(format, image, finalSavePath(path, fileType).c_str(), 0) != FALSE;
    bool saved = false;
    if (!keepAlpha && saveAs24BitsInPlace(image, format, finalSavePath(path, fileType), saved)) return saved;
    FiBitmapPtr copy(keepAlpha ? FreeImage_ConvertTo32Bits(image) : FreeImage_ConvertTo24Bits(image));
    if (!copy) return false;
    return FreeImage_Save(format, copy.get(), finalSavePath(path, fileType).c_str(), 0) != FALSE;
}
