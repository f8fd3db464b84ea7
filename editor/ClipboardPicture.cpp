/*
 * Reads the picture on the Windows clipboard, either its header alone, to tell whether the editor
 * could open it, or the whole of it through readDib. Both ways close the clipboard again once they
 * have opened it, as other programs can't use it meanwhile. The memory block belongs to the
 * clipboard: it is locked, read and unlocked, but not freed.
 */
#include "ClipboardPicture.h"

#include <new>

namespace {

// The header of the clipboard's CF_DIB, or false without one.
bool dibHeader(BITMAPINFOHEADER& header) {
    HANDLE block = GetClipboardData(CF_DIB);
    const void* data = block ? GlobalLock(block) : nullptr;
    if (!data) return false;
    // A block shorter than the header must not be copied from.
    const bool whole = GlobalSize(block) >= sizeof header;
    if (whole) header = *static_cast<const BITMAPINFOHEADER*>(data);
    GlobalUnlock(block);
    return whole;
}

}  // namespace

bool clipboardHoldsEditablePicture(HWND owner) {
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(owner)) return false;
    BITMAPINFOHEADER header{};
    const bool read = dibHeader(header);
    CloseClipboard();
    return read && (header.biBitCount == 24 || header.biBitCount == 32) &&
           (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS);
}

std::optional<DibPicture> clipboardPicture(HWND owner, DibRefusal& refusal) {
    refusal = DibRefusal::NotAPicture;
    if (!OpenClipboard(owner)) return std::nullopt;
    std::optional<DibPicture> picture;
    HANDLE block = GetClipboardData(CF_DIB);
    if (const void* data = block ? GlobalLock(block) : nullptr) {
        // Caught here so that the block is still unlocked and the clipboard closed when memory
        // runs out.
        try {
            picture = readDib(static_cast<const std::uint8_t*>(data), GlobalSize(block), kMostEditorPixels, refusal);
        } catch (const std::bad_alloc&) {
            refusal = DibRefusal::TooLarge;
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
    return picture;
}
