#include "ImageLogic.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "../settings/Settings.h"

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

// The one place that ties a stored file type to its library format and its extension.
struct FileFormat {
    std::int32_t fileType;
    FREE_IMAGE_FORMAT format;
    const char* extension;
};
constexpr FileFormat kFileFormats[] = {
    {FileType::Png, FIF_PNG, "png"},
    {FileType::Jpeg, FIF_JPEG, "jpg"},
    {FileType::Bmp, FIF_BMP, "bmp"},
};

// Null for a value that names no format (a hand-edited 7, say).
const FileFormat* fileFormatOf(std::int32_t fileType) {
    for (const FileFormat& f : kFileFormats)
        if (f.fileType == fileType) return &f;
    return nullptr;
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

void cropTo(FiBitmapPtr& image, const MaskBounds& box) {
    if (!image) return;
    FiBitmapPtr cropped(FreeImage_Copy(image.get(), box.left, box.top, box.right, box.bottom));
    if (cropped) image = std::move(cropped);
}

void applyRegionMask(FiBitmapPtr& image, FIBITMAP* mask) {
    if (!image || !mask) return;
    FreeImage_SetChannel(image.get(), mask, FICC_ALPHA);
    MaskBounds b;
    if (findMaskBounds(mask, b)) cropTo(image, b);
}

std::string fileExtension(std::int32_t fileType) {
    const FileFormat* f = fileFormatOf(fileType);
    return f ? f->extension : "";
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

// Writes the packed bits through a 24-bit header over them.
bool savePacked(FIBITMAP* image, FREE_IMAGE_FORMAT format, const std::string& path) {
    const unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    // A header over the image's own bits: unloading it leaves the bits to the image.
    FiBitmapPtr view(FreeImage_ConvertFromRawBitsEx(FALSE, FreeImage_GetBits(image), FIT_BITMAP, int(width),
                                                    int(height), int(pitch24(width)), 24, FI_RGBA_RED_MASK,
                                                    FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE));
    if (!view) return false;
    FreeImage_CloneMetadata(view.get(), image);  // resolution and tags, as a converted copy gets them
    return FreeImage_Save(format, view.get(), path.c_str(), 0) != FALSE;
}

}  // namespace

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

void copyOpaqueWords(BYTE* destination, const BYTE* source, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, source += 4, destination += 4) {
        std::uint32_t word;  // through memcpy: the rows need not be aligned for the type
        std::memcpy(&word, source, sizeof word);
        word |= kOpaque;
        std::memcpy(destination, &word, sizeof word);
    }
}

#if defined(__i386__) || defined(__x86_64__)
// Eight pixels a step: as fast as the plain copy it replaces, where word by word costs about 2 % of a
// whole-screen capture at 3840 x 2160.
__attribute__((target("sse2"))) void copyOpaqueSse2(BYTE* destination, const BYTE* source, size_t pixels) {
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * i), _mm_or_si128(low, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * i + 16), _mm_or_si128(high, opaque));
    }
    copyOpaqueWords(destination + 4 * i, source + 4 * i, pixels - i);
}
#endif

}  // namespace

void copyOpaque(BYTE* destination, const BYTE* source, size_t pixels) {
#if defined(__i386__) || defined(__x86_64__)
    // Every system since Windows 8 has SSE2; the rare older processor copies word by word.
    if (__builtin_cpu_supports("sse2")) return copyOpaqueSse2(destination, source, pixels);
#endif
    copyOpaqueWords(destination, source, pixels);
}

bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, std::int32_t fileType) {
    PackedRows packed;  // restores the image on the way out
    return saveImage(image, hasAlpha, path, fileType, packed);
}

bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, std::int32_t fileType, PackedRows& packed) {
    packed.restore();
    if (!image) return false;
    const FileFormat* fileFormat = fileFormatOf(fileType);
    if (!fileFormat) return false;
    const FREE_IMAGE_FORMAT format = fileFormat->format;
    const bool keepAlpha = hasAlpha && fileType != FileType::Jpeg;
    // A 32-bit image keeping its mask is written as it is: a converted copy would hold the same bytes.
    if (keepAlpha && FreeImage_GetBPP(image) == 32)
        return FreeImage_Save(format, image, finalSavePath(path, fileType).c_str(), 0) != FALSE;
    // Without a 24-bit copy, whose fresh memory costs more than the conversion itself.
    if (!keepAlpha && packed.pack(image)) return savePacked(image, format, finalSavePath(path, fileType));
    FiBitmapPtr copy(keepAlpha ? FreeImage_ConvertTo32Bits(image) : FreeImage_ConvertTo24Bits(image));
    if (!copy) return false;
    return FreeImage_Save(format, copy.get(), finalSavePath(path, fileType).c_str(), 0) != FALSE;
}
