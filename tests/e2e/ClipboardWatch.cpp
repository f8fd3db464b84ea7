#include "ClipboardWatch.h"

#include "Wait.h"

ClipboardWatch::ClipboardWatch()
    : m_window(CreateWindowExA(0, "STATIC", "clipboard watch", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
    warmUp();
}

ClipboardWatch::~ClipboardWatch() { DestroyWindow(m_window); }

namespace {

void copyOnePixel(HWND owner) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 44);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 2835, 2835, 0, 0};
    GlobalUnlock(block);
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        if (!SetClipboardData(CF_DIB, block)) GlobalFree(block);
        CloseClipboard();
    } else {
        GlobalFree(block);
    }
}

}  // namespace

// The first copy ever made in a Wine prefix moves the sequence once more, about half a second
// after the copy; only the first. A copy made and left to settle once per process takes that move
// out of whatever this process measures next, in a new prefix as in a used one.
// The first copy ever made in a Wine prefix moves the sequence once more, about half a second
// after the copy; only the first. A copy made and left to settle once per process takes that move
// out of whatever this process watches next, in a new prefix as in a used one.
void ClipboardWatch::warmUp() {
    static bool warmedUp = false;
    if (warmedUp) return;
    warmedUp = true;
    const DWORD before = sequence();
    copyOnePixel(m_window);
    settledDelta(before);
}

DWORD ClipboardWatch::deltaOfOneCopy() {
    // Counted as a capture's copy is, once the sequence has stayed still.
    const DWORD before = sequence();
    copyOnePixel(m_window);
    return settledDelta(before);
}

DWORD ClipboardWatch::settledDelta(DWORD before, DWORD timeoutMs) const {
    if (!waitFor([&] { return sequence() != before; }, timeoutMs)) return 0;
    // Still once no move has come for 700 ms; a move restarts that wait (bounded all the same).
    DWORD last = sequence(), lastMove = GetTickCount();
    waitFor(
        [&] {
            const DWORD now = sequence();
            if (now != last) {
                last = now;
                lastMove = GetTickCount();
            }
            return GetTickCount() - lastMove >= 700;
        },
        timeoutMs + 700);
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
