/*
 * Measures clipboard traffic by differences of the system's sequence number and copies out the
 * bitmap there. A test notes sequence() first, triggers a capture, then compares settledDelta()
 * with the result of deltaOfOneCopy(), which itself replaces the clipboard's content.
 */
#include "ClipboardWatch.h"

#include "Wait.h"

ClipboardWatch::ClipboardWatch()
    : m_window(CreateWindowExA(0, "STATIC", "clipboard watch", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {}

ClipboardWatch::~ClipboardWatch() { DestroyWindow(m_window); }

DWORD ClipboardWatch::deltaOfOneCopy() {
    const DWORD before = sequence();
    // A 40-byte header plus one 32-bit pixel: 40 + 4 = 44.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 44);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 2835, 2835, 0, 0};
    GlobalUnlock(block);
    if (OpenClipboard(m_window)) {
        EmptyClipboard();
        // On success the system owns the block, so it is freed only on failure.
        if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
    return sequence() - before;
}

DWORD ClipboardWatch::settledDelta(DWORD before, DWORD timeoutMs) const {
    if (!waitFor([&] { return sequence() != before; }, timeoutMs)) return 0;
    DWORD last = sequence();
    // Bounded: it returns false until the time is up, noting every further move on the way.
    waitFor(
        [&] {
            // With before at 10, moves to 12 and then 14 within the 700 ms give 4.
            last = sequence();
            return false;
        },
        700);
    return last - before;
}

std::vector<unsigned char> ClipboardWatch::dib() {
    std::vector<unsigned char> bytes;
    if (!waitFor([&] { return OpenClipboard(m_window) != FALSE; }, 3000)) return bytes;
    if (HANDLE data = GetClipboardData(CF_DIB)) {
        const auto* p = static_cast<const unsigned char*>(GlobalLock(data));
        // The handle stays the clipboard's, so the bytes are copied before closing; GlobalSize may
        // exceed the size asked for at allocation.
        if (p) bytes.assign(p, p + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}
