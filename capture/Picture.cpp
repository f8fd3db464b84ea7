#include "Picture.h"

#include <cstring>

#include "../handles/Win32Handles.h"
#include "../system/LargeAllocation.h"
#include "ImageMask.h"

Picture::Picture(Picture&& other) noexcept { *this = std::move(other); }

// Packed rows belong to their image's place in memory: put back before the image changes hands.
Picture& Picture::operator=(Picture&& other) noexcept {
    if (this == &other) return *this;
    drop();
    other.m_packed.restore();
    m_image = std::move(other.m_image);
    m_hasAlpha = other.m_hasAlpha;
    m_dpi = other.m_dpi;
    m_windowTitle = std::move(other.m_windowTitle);
    m_grabbedAt = other.m_grabbedAt;
    other.m_windowTitle.reset();
    return *this;
}

void Picture::drop() {
    m_packed.forget();
    m_image.reset();
}

size_t Picture::byteSize() const {
    return m_image ? size_t(FreeImage_GetPitch(m_image.get())) * FreeImage_GetHeight(m_image.get()) : 0;
}

void Picture::hold(FiBitmapPtr image, bool hasAlpha, unsigned dpi) {
    drop();
    m_image = std::move(image);
    m_hasAlpha = hasAlpha;
    m_dpi = dpi;
    m_grabbedAt = std::chrono::system_clock::now();
    setResolution(m_image.get(), dpi);
}

std::string Picture::saveToFile(const std::string& path, ImageFormat format, const NextName& another) {
    return saveImageAs(m_image.get(), m_hasAlpha, path, format, m_packed, another);
}

namespace {

// Clipboard managers and remote-desktop clients hold the clipboard open for a moment all the
// time; waiting a little keeps the capture without blocking the program for long.
bool openClipboardPatiently(HWND owner) {
    constexpr DWORD kRetryMs = 20, kPatienceMs = 500;
    const DWORD start = GetTickCount();
    while (!OpenClipboard(owner)) {
        if (GetTickCount() - start >= kPatienceMs) return false;
        Sleep(kRetryMs);
    }
    return true;
}

}  // namespace

bool Picture::copyToClipboard(HWND owner) {
    m_packed.restore();
    if (!m_image) return false;
    // While the clipboard holds this program's previous capture, that block is still memory of this
    // process: it goes before the new one is made, so that no third picture is held for the moment.
    // Someone else's content stays until the new block is ready.
    const bool emptiedFirst = GetClipboardOwner() == owner && openClipboardPatiently(owner);
    if (emptiedFirst) EmptyClipboard();
    GlobalMemory block = clipboardBlock();
    if (!block || (!emptiedFirst && !openClipboardPatiently(owner))) {
        if (emptiedFirst) CloseClipboard();
        return false;
    }
    if (!emptiedFirst) EmptyClipboard();
    // Once accepted, the block belongs to the clipboard.
    const bool accepted = SetClipboardData(CF_DIB, block.get()) != nullptr;
    CloseClipboard();
    if (accepted) block.release();
    return accepted;
}

GlobalMemory Picture::clipboardBlock() {
    const SIZE_T size = FreeImage_GetDIBSize(m_image.get());
    GlobalMemory block(largeAllocationGranted() ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr);
    void* data = block ? GlobalLock(block.get()) : nullptr;
    if (!data) return GlobalMemory();
    const size_t header = sizeof(BITMAPINFOHEADER);
    std::memcpy(data, FreeImage_GetInfoHeader(m_image.get()), header);
    BYTE* const rows = static_cast<BYTE*>(data) + header;
    // Without a mask the alpha bytes are whatever GDI left (mostly 0, some not), and programs that
    // honour alpha would paste a transparent or black picture: the block says opaque instead.
    if (m_hasAlpha) std::memcpy(rows, FreeImage_GetBits(m_image.get()), size - header);
    else copyOpaque(rows, FreeImage_GetBits(m_image.get()), (size - header) / 4);
    GlobalUnlock(block.get());
    return block;
}
