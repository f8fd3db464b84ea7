#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "../handles/FreeImageHandle.h"

// A 32-bit image written as 24 bits without a 24-bit copy, whose fresh memory would cost more than
// the conversion itself: its rows are packed to 24 bits in place, and restore() puts the 32-bit
// rows back exactly as they were (so does the destructor). Empty when no image is packed.
//
// Where the bytes go. Row y (bottom-up, as the bits lie) moves from y * pitch32 to y * pitch24,
// the 24-bit pitch of a new bitmap, so no row ever moves up: packing runs from the first row to
// the last, each row from its first pixel to its last, and every byte is written only after the
// bytes at and below its new place have been read. Restoring runs the other way, from the last row
// back and from each row's last pixel to its first, so that every byte goes back at or above the
// place it is read from.
//
// The alpha bytes. Packing drops them; they are kept aside as one byte per row where the whole row
// has one alpha (the common case: a screen whose alpha GDI left 0), and as the row's own bytes
// where it has more (icons drawn with alpha). A row's bytes are still in place while it is packed
// once the rows are far enough down that the packed row ends below its own start,
// (y + 1) * pitch24 <= y * pitch32; the first few rows overlap themselves, so theirs are looked at
// before the row is packed.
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

// The 32-bit row's pixels as 24-bit ones at another place, zeros after them up to the 24-bit pitch.
void packRowTo(const BYTE* row32, BYTE* row24, unsigned width);

// Bytes in a row of a 24-bit bitmap of that width, padded to four as FreeImage lays them out.
inline std::size_t pitch24(unsigned width) { return ((std::size_t(width) * 24 + 31) / 32) * 4; }
