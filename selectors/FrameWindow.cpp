#include "FrameWindow.h"

#include <cstdint>
#include <new>
#include <vector>

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"
#include "../resources/WindowNames.h"
#include "../system/CaptureAffinity.h"
#include "../system/Gdi.h"
#include "../system/SystemCalls.h"
#include "../system/VirtualScreen.h"

namespace {

const char* const kClassName = WINDOW_SELECTOR_FRAME_CLASS;
constexpr int kFrameWidth = 3;
constexpr DWORD kUncoverWaitMs = 300;

GdiObject<HRGN> copyOf(HRGN region) {
    GdiObject<HRGN> copy(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(copy.get(), region, nullptr, RGN_COPY);
    return copy;
}

// The target's outline in frame coordinates: its window region where it has one, else its bounds.
GdiObject<HRGN> outlineOf(HWND target, const RECT& bounds) {
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    GdiObject<HRGN> outline(CreateRectRgn(0, 0, width, height));
    GdiObject<HRGN> shape(CreateRectRgn(0, 0, 0, 0));
    RECT window{};
    if (GetWindowRgn(target, shape.get()) != ERROR && GetWindowRect(target, &window)) {
        // The region lies in window coordinates; the visible bounds may start inside the window.
        OffsetRgn(shape.get(), window.left - bounds.left, window.top - bounds.top);
        CombineRgn(outline.get(), outline.get(), shape.get(), RGN_AND);
    }
    return outline;
}

// The pixels of the outline that lie within the frame's width of its edge, across or along: the
// outline without what remains of it when shifted that far left, right, up and down.
GdiObject<HRGN> bandOf(HRGN outline) {
    GdiObject<HRGN> inner = copyOf(outline);
    const POINT shifts[] = {{-kFrameWidth, 0}, {kFrameWidth, 0}, {0, -kFrameWidth}, {0, kFrameWidth}};
    for (const POINT shift : shifts) {
        GdiObject<HRGN> shifted = copyOf(outline);
        OffsetRgn(shifted.get(), shift.x, shift.y);
        CombineRgn(inner.get(), inner.get(), shifted.get(), RGN_AND);
    }
    GdiObject<HRGN> band = copyOf(outline);
    CombineRgn(band.get(), band.get(), inner.get(), RGN_DIFF);
    return band;
}

// Past this many rectangles (a round or shaped window), one box around the band keeps the pixels.
constexpr std::size_t kMostPieces = 8;

// The band of the target's outline that lies on the screen, in the coordinates of `shown`, the
// target's bounds cut to the screen.
GdiObject<HRGN> shownBandOf(HWND target, const RECT& bounds, const RECT& shown) {
    GdiObject<HRGN> band = bandOf(outlineOf(target, bounds).get());
    OffsetRgn(band.get(), bounds.left - shown.left, bounds.top - shown.top);
    GdiObject<HRGN> screen(CreateRectRgn(0, 0, shown.right - shown.left, shown.bottom - shown.top));
    CombineRgn(band.get(), band.get(), screen.get(), RGN_AND);
    return band;
}

}  // namespace

// What the screen showed under one part of the band: one of its rectangles, or a box around it all.
struct FrameWindow::Piece {
    explicit Piece(const RECT& where)
        : at(where),
          width(at.right - at.left),
          height(at.bottom - at.top),
          bitmap(topDownDibSection(width, height, &bits)),
          dc(nullptr) {
        selected.select(dc.get(), bitmap.get());
    }
    bool contains(const RECT& r) const {
        return r.left >= at.left && r.top >= at.top && r.right <= at.right && r.bottom <= at.bottom;
    }
    RECT at;  // in frame coordinates
    int width, height;
    std::uint32_t* bits = nullptr;  // null where the memory was not there
    GdiObject<HBITMAP> bitmap;
    MemoryDc dc;
    LastingSelection selected;  // undone before the DC and the bitmap go
};

// The screen under the frame's band as it was before the frame came: only what the band covers,
// and only on the screen, so that a window far larger than the screen costs no more than the screen.
struct FrameWindow::Covered {
    Covered(HWND target, const RECT& targetBounds) : bounds(targetBounds) {
        const RECT screen = virtualScreenRect();
        IntersectRect(&bounds, &targetBounds, &screen);
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
        if (width <= 0 || height <= 0) return;
        band = shownBandOf(target, targetBounds, bounds);
        bandRects = rectanglesOf(band.get());
        if (bandRects.size() <= kMostPieces) {
            for (const RECT& r : bandRects) pieces.push_back(std::make_unique<Piece>(r));
        } else {
            RECT box{};
            GetRgnBox(band.get(), &box);
            pieces.push_back(std::make_unique<Piece>(box));
        }
    }
    // Something to show, and the memory for all of it.
    bool complete() const {
        if (!band || bandRects.empty() || pieces.empty()) return false;
        for (const auto& piece : pieces)
            if (!piece->bits || !piece->dc) return false;
        return true;
    }
    const Piece* pieceHolding(const RECT& r) const {
        for (const auto& piece : pieces)
            if (piece->contains(r)) return piece.get();
        return nullptr;
    }
    // What the screen shows there now; where an earlier frame lies, what that one covered.
    void grab(const Covered* earlier) {
        ScreenDc screen;
        for (const auto& piece : pieces) {
            const int x = bounds.left + piece->at.left, y = bounds.top + piece->at.top;
            BitBlt(piece->dc.get(), 0, 0, piece->width, piece->height, screen.get(), x, y, SRCCOPY);
            if (!earlier) continue;
            GdiObject<HRGN> overlap = copyOf(earlier->band.get());
            OffsetRgn(overlap.get(), earlier->bounds.left - x, earlier->bounds.top - y);
            SelectClipRgn(piece->dc.get(), overlap.get());
            for (const auto& old : earlier->pieces)
                BitBlt(piece->dc.get(), earlier->bounds.left + old->at.left - x, earlier->bounds.top + old->at.top - y,
                       old->width, old->height, old->dc.get(), 0, 0, SRCCOPY);
            SelectClipRgn(piece->dc.get(), nullptr);
        }
    }

    RECT bounds;  // the frame window's place: the target's bounds on the screen
    int width = 0, height = 0;
    GdiObject<HRGN> band;  // in frame coordinates
    std::vector<RECT> bandRects;
    std::vector<std::unique_ptr<Piece>> pieces;
};

FrameWindow::FrameWindow() : m_windowClass(kClassName, nullptr, nullptr) {}

FrameWindow::~FrameWindow() { hide(false); }

void FrameWindow::show(HWND target, const RECT& bounds) {
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return hide(false);
    // Memory that is not there means no frame, never a failed drag.
    std::unique_ptr<Covered> covered;
    try {
        covered = std::make_unique<Covered>(target, bounds);
    } catch (const std::bad_alloc&) {
        return hide(false);
    }
    if (!covered->complete()) return hide(false);
    covered->grab(m_covered.get());
    m_covered = std::move(covered);
    const RECT& at = m_covered->bounds;
    const int width = m_covered->width, height = m_covered->height;
    if (!m_window) {
        m_window = CreateWindowExA(
            WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, kClassName, "",
            WS_POPUP, at.left, at.top, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
        SetLayeredWindowAttributes(m_window, 0, 255, LWA_ALPHA);
        // Like the button, never in a capture; where the system cannot be trusted with that, it
        // leaves the screen for each of our grabs.
        m_excludedBySystem = leaveOutOfCaptures(m_window);
    }
    if (!m_window) return;
    SetWindowRgn(m_window, copyOf(m_covered->band.get()).release(), FALSE);  // the system owns the copy
    SetWindowPos(m_window, HWND_TOPMOST, at.left, at.top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_window, nullptr, FALSE);
    UpdateWindow(m_window);
}

void FrameWindow::hide(bool waitUncovered) {
    if (m_window) DestroyWindow(m_window);
    m_window = nullptr;
    if (waitUncovered && m_covered) this->waitUncovered();
    m_covered.reset();
}

bool FrameWindow::hideForGrab() {
    if (!m_window || !m_covered || m_excludedBySystem || !IsWindowVisible(m_window)) return false;
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    waitUncovered();
    return true;
}

void FrameWindow::showAfterGrab() {
    if (!m_window) return;
    SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(m_window);
}

// The compositor shows the change with its next frame; without one, the windows below repaint
// what the frame uncovered, each in its own time.
void FrameWindow::waitUncovered() const {
    if (const auto flush = systemCalls().dwmFlush) flush();
    const DWORD start = GetTickCount();
    while (!uncovered() && GetTickCount() - start < kUncoverWaitMs) Sleep(5);
}

// The band's pixels on the screen are the ones the frame covered.
bool FrameWindow::uncovered() const {
    const Covered& c = *m_covered;
    ScreenDc screen;
    for (const RECT& r : c.bandRects) {
        const Piece* piece = c.pieceHolding(r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::uint32_t* bits = nullptr;
        GdiObject<HBITMAP> now = topDownDibSection(w, h, &bits);
        MemoryDc dc(screen.get());
        Selection selected(dc.get(), now.get());
        if (!piece || !bits ||
            !BitBlt(dc.get(), 0, 0, w, h, screen.get(), c.bounds.left + r.left, c.bounds.top + r.top, SRCCOPY))
            return true;  // nothing to compare: no reason to wait
        GdiFlush();
        const int dx = r.left - piece->at.left, dy = r.top - piece->at.top;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((bits[y * w + x] ^ piece->bits[(dy + y) * piece->width + dx + x]) & 0xFFFFFF) return false;
    }
    return true;
}

void FrameWindow::paint(HWND window) {
    PaintDc dc(window);
    if (!m_covered) return;
    for (const auto& piece : m_covered->pieces)
        BitBlt(dc.get(), piece->at.left, piece->at.top, piece->width, piece->height, piece->dc.get(), 0, 0, NOTSRCCOPY);
}

LRESULT FrameWindow::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: paint(window); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_NCHITTEST: return HTTRANSPARENT;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
