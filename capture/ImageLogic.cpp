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

bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, std::int32_t fileType) {
    if (!image) return false;
    const FREE_IMAGE_FORMAT format = formatOf(fileType);
    if (format == FIF_UNKNOWN) return false;
    const bool keepAlpha = hasAlpha && fileType != 2;
    // A 32-bit image keeping its mask is written as it is: a converted copy would hold the same bytes.
    if (keepAlpha && FreeImage_GetBPP(image) == 32)
        return FreeImage_Save(format, image, finalSavePath(path, fileType).c_str(), 0) != FALSE;
    FiBitmapPtr copy(keepAlpha ? FreeImage_ConvertTo32Bits(image) : FreeImage_ConvertTo24Bits(image));
    if (!copy) return false;
    return FreeImage_Save(format, copy.get(), finalSavePath(path, fileType).c_str(), 0) != FALSE;
}
