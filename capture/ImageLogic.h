#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../handles/FreeImageHandle.h"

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
// mask's bounds when it has any; the image pointer may be replaced by the cropped copy.
void applyRegionMask(FiBitmapPtr& image, FIBITMAP* mask);

// Extension for a FileType value, empty for values that name no format.
std::string fileExtension(std::int32_t fileType);

// The path actually written: the extension replaces what follows the file name's last dot,
// or is appended when the file name has no dot.
std::string finalSavePath(const std::string& path, std::int32_t fileType);

// A 32-bit image written as 24 bits without a 24-bit copy: its rows packed to 24 bits in place,
// with the alpha bytes kept aside (one per row where the row has a single alpha, the row's own
// where it has more, as where the screen shows icons drawn with alpha). restore() puts the 32-bit
// rows back exactly as they were, and so does the destructor. Empty when no image is packed.
class PackedRows {
public:
    PackedRows() = default;
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;
    ~PackedRows() { restore(); }

    // False, with nothing changed, for an image that is not 32-bit, when memory is short, or when
    // an image is packed already.
    bool pack(FIBITMAP* image);
    void restore();
    // Lets go without restoring: only for an image that is about to be freed or replaced.
    void forget();
    bool empty() const { return m_image == nullptr; }

private:
    FIBITMAP* m_image = nullptr;
    std::vector<BYTE> m_rowAlpha;
    std::vector<bool> m_rowMixed;
    std::unique_ptr<BYTE[]> m_mixedAlpha;  // width x height, only the mixed rows' pages ever touched
};

// Writes the 32-bit image with 32 bits and the mask when hasAlpha (not for JPEG), else with 24; the
// image is left as it was.
bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, std::int32_t fileType);

// The same, except that a 24-bit file may leave the image packed in `packed` (restored first if it
// holds one), for an owner that restores it before anything reads the image, or frees it unread.
bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, std::int32_t fileType, PackedRows& packed);
