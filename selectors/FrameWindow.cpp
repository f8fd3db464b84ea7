#include "FrameWindow.h"

#include <cstdint>
#include <vector>

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"
#include "../system/SystemCalls.h"

namespace {

const char* const kClassName = "WndSelectorFrameClass";
constexpr int kFrameWidth = 3;
constexpr DWORD kUncoverWaitMs = 300;

// A 32-bit top-down DIB section of the given size, its pixels at bits.
GdiObject<HBITMAP> pixelBitmap(int width, int height, std::uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    *bits = static_cast<std::uint32_t*>(pixels);
    return bitmap;
}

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

std::vector<RECT> rectsOf(HRGN region) {
    std::vector<RECT> rects;
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (!size) return rects;
    std::vector<std::uint8_t> data(size);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (!GetRegionData(region, size, header)) return rects;
    const RECT* first = reinterpret_cast<const RECT*>(header->Buffer);
    rects.assign(first, first + header->rdh.nCount);
    return rects;
}

}  // namespace

// The screen under the frame's bounds as it was before the frame came, and the band it shows.
struct FrameWindow::Covered {
    Covered(HWND target, const RECT& frameBounds)
        : bounds(frameBounds),
          width(bounds.right - bounds.left),
          height(bounds.bottom - bounds.top),
          bitmap(pixelBitmap(width, height, &bits)),
          dc(nullptr),
          band(bandOf(outlineOf(target, bounds).get())),
          bandRects(rectsOf(band.get())) {
        selected.select(dc.get(), bitmap.get());
    }
    // What the screen shows there now; where an earlier frame lies, what that one covered.
    void grab(const Covered* earlier) {
        ScreenDc screen;
        BitBlt(dc.get(), 0, 0, width, height, screen.get(), bounds.left, bounds.top, SRCCOPY);
        if (!earlier) return;
        const int dx = earlier->bounds.left - bounds.left, dy = earlier->bounds.top - bounds.top;
        GdiObject<HRGN> overlap = copyOf(earlier->band.get());
        OffsetRgn(overlap.get(), dx, dy);
        SelectClipRgn(dc.get(), overlap.get());
        BitBlt(dc.get(), dx, dy, earlier->width, earlier->height, earlier->dc.get(), 0, 0, SRCCOPY);
        SelectClipRgn(dc.get(), nullptr);
    }

    RECT bounds;
    int width, height;
    std::uint32_t* bits = nullptr;
    GdiObject<HBITMAP> bitmap;
    MemoryDc dc;
    LastingSelection selected;  // undone before the DC and the bitmap go
    GdiObject<HRGN> band;
    std::vector<RECT> bandRects;
};

FrameWindow::FrameWindow() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
}

FrameWindow::~FrameWindow() {
    hide(false);
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
}

void FrameWindow::show(HWND target, const RECT& bounds) {
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return hide(false);
    auto covered = std::make_unique<Covered>(target, bounds);
    covered->grab(m_covered.get());
    m_covered = std::move(covered);
    const int width = m_covered->width, height = m_covered->height;
    if (!m_window) {
        m_window = CreateWindowExA(
            WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, kClassName, "",
            WS_POPUP, bounds.left, bounds.top, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
        SetLayeredWindowAttributes(m_window, 0, 255, LWA_ALPHA);
    }
    if (!m_window) return;
    SetWindowRgn(m_window, copyOf(m_covered->band.get()).release(), FALSE);  // the system owns the copy
    SetWindowPos(m_window, HWND_TOPMOST, bounds.left, bounds.top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_window, nullptr, FALSE);
    UpdateWindow(m_window);
}

void FrameWindow::hide(bool waitUncovered) {
    if (m_window) DestroyWindow(m_window);
    m_window = nullptr;
    if (waitUncovered && m_covered) {
        // The compositor shows the change with its next frame; without one, the windows below
        // repaint what the frame uncovered, each in its own time.
        if (const auto flush = systemCalls().dwmFlush) flush();
        const DWORD start = GetTickCount();
        while (!uncovered() && GetTickCount() - start < kUncoverWaitMs) Sleep(5);
    }
    m_covered.reset();
}

// The band's pixels on the screen are the ones the frame covered.
bool FrameWindow::uncovered() const {
    const Covered& c = *m_covered;
    ScreenDc screen;
    for (const RECT& r : c.bandRects) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::uint32_t* bits = nullptr;
        GdiObject<HBITMAP> now = pixelBitmap(w, h, &bits);
        MemoryDc dc(screen.get());
        Selection selected(dc.get(), now.get());
        if (!bits || !BitBlt(dc.get(), 0, 0, w, h, screen.get(), c.bounds.left + r.left, c.bounds.top + r.top, SRCCOPY))
            return true;  // nothing to compare: no reason to wait
        GdiFlush();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((bits[y * w + x] ^ c.bits[(r.top + y) * c.width + r.left + x]) & 0xFFFFFF) return false;
    }
    return true;
}

void FrameWindow::paint(HWND window) {
    PaintDc dc(window);
    if (m_covered) BitBlt(dc.get(), 0, 0, m_covered->width, m_covered->height, m_covered->dc.get(), 0, 0, NOTSRCCOPY);
}

LRESULT CALLBACK FrameWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_PAINT:
            reinterpret_cast<FrameWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA))->paint(window);
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_NCHITTEST: return HTTRANSPARENT;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
