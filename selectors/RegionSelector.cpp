#include "RegionSelector.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "../resources/WindowNames.h"
#include "../system/Gdi.h"
#include "../system/LargeAllocation.h"
#include "../system/VirtualScreen.h"
#include "BandShade.h"
#include "Loupe.h"

namespace {

const char* const kClassName = REGION_SELECTOR_CLASS;
const char* const kWindowTitle = REGION_SELECTOR_TITLE;

// Round the selection, one pixel outside it: white stands out against the shade on every picture,
// and every pixel that will be captured shows as it is.
const COLORREF kOutline = RGB(255, 255, 255);

// What a drag from corner to corner selects, in window coordinates, right and bottom exclusive.
RECT selectedArea(POINT a, POINT b, int left, int top) {
    return RECT{std::min(a.x, b.x) - left, std::min(a.y, b.y) - top, std::max(a.x, b.x) - left,
                std::max(a.y, b.y) - top};
}

// The pixels a band changes from the plain shade: the selection and its outline round it.
RECT bandArea(POINT a, POINT b, int left, int top) {
    RECT r = selectedArea(a, b, left, top);
    InflateRect(&r, 1, 1);
    return r;
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    // The cheapest solid fill GDI has: no brush to make.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Adds the band's outline, the one-pixel frame along its edges, to the region.
void addOutline(HRGN region, const RECT& band) {
    const RECT edges[] = {{band.left, band.top, band.right, band.top + 1},
                          {band.left, band.bottom - 1, band.right, band.bottom},
                          {band.left, band.top, band.left + 1, band.bottom},
                          {band.right - 1, band.top, band.right, band.bottom}};
    for (const RECT& edge : edges) {
        GdiObject<HRGN> strip(CreateRectRgnIndirect(&edge));
        if (strip) CombineRgn(region, region, strip.get(), RGN_OR);
    }
}

// More pieces than this are painted as one box: each piece costs a few calls of its own.
constexpr size_t kMostPieces = 32;
// The most pixels a piece is composed in at once (4 MiB of buffer).
constexpr int kBufferPixels = 1 << 20;

}  // namespace

// What one pass draws with and where its drag stands; it goes with the pass's window.
struct RegionSelector::Pass {
    // The screen as it was at the start; the selections are undone before the DCs and bitmaps go.
    MemoryDc frozenDC;
    GdiObject<HBITMAP> frozenBitmap;
    LastingSelection frozenSelected;
    bool dragging = false;
    POINT anchor{0, 0};
    POINT current{0, 0};
    POINT previous{0, 0};
    // Started by Enter, so ended by Enter (a release of the button belongs to no press of it).
    bool keyDrag = false;
    Loupe loupe;
    // The off-screen bitmap of the pass's paints, whose pixels the shade darkens in place; the
    // selection is undone before both go.
    MemoryDc bufferDC;
    GdiObject<HBITMAP> bufferBitmap;
    std::uint32_t* bufferBits = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
    LastingSelection bufferSelected;
};

// Never erased: every paint covers its area from the frozen image.
RegionSelector::RegionSelector()
    : m_windowClass(kClassName, LoadCursorA(nullptr, IDC_CROSS), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))) {}

RegionSelector::~RegionSelector() {
    if (m_selectorWindow) DestroyWindow(m_selectorWindow);
}

bool RegionSelector::start(HWND owner, UINT selectedMessage, UINT passMessage, UINT cancelledMessage) {
    // Pressed again over the open selector: the pass goes on, with its frozen image.
    if (m_selectorWindow) {
        SetWindowPos(m_selectorWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(m_selectorWindow);
        return true;
    }
    m_ownerWindow = owner;
    m_selectedMessage = selectedMessage;
    m_passMessage = passMessage;
    m_cancelledMessage = cancelledMessage;
    const RECT screen = virtualScreenRect();
    m_left = screen.left;
    m_top = screen.top;
    m_width = screen.right - screen.left;
    m_height = screen.bottom - screen.top;
    auto pass = std::make_unique<Pass>();
    {
        ScreenDc screen;
        pass->frozenDC = MemoryDc(screen.get());
        if (largeAllocationGranted()) pass->frozenBitmap.reset(CreateCompatibleBitmap(screen.get(), m_width, m_height));
        // Without memory for the picture there is no pass: nothing half drawn comes up.
        if (!pass->frozenDC || !pass->frozenBitmap) {
            tellPass(false);
            return false;
        }
        pass->frozenSelected.select(pass->frozenDC.get(), pass->frozenBitmap.get());
        // Before the window exists, so the frozen image never shows it. CAPTUREBLT: layered windows too.
        BitBlt(pass->frozenDC.get(), 0, 0, m_width, m_height, screen.get(), m_left, m_top, SRCCOPY | CAPTUREBLT);
    }
    m_pass = std::move(pass);
    // Before the window exists: it takes the foreground as it comes up.
    tellPass(true);
    m_selectorWindow = CreateWindowExA(WS_EX_TOPMOST, kClassName, kWindowTitle, WS_POPUP | WS_VISIBLE, m_left, m_top,
                                       m_width, m_height, m_ownerWindow, nullptr, GetModuleHandleA(nullptr), this);
    if (!m_selectorWindow) {
        m_pass.reset();
        tellPass(false);
        return false;
    }
    // Escape must reach it.
    SetForegroundWindow(m_selectorWindow);
    return true;
}

HDC RegionSelector::frozenPicture(RECT& screenArea) const {
    if (!m_pass || !m_selectorWindow) return nullptr;
    screenArea = RECT{m_left, m_top, m_left + m_width, m_top + m_height};
    return m_pass->frozenDC.get();
}

// Where the pointer was when the message was made, not where it is by the time it is handled: a
// hand that moves on at once must not move the corner with it.
POINT RegionSelector::screenPoint(LPARAM lParam) const {
    return POINT{GET_X_LPARAM(lParam) + m_left, GET_Y_LPARAM(lParam) + m_top};
}

void RegionSelector::onCreate() {
    // Beside the pointer from the start; the window's first paint draws it.
    GetCursorPos(&m_pass->current);
    m_pass->loupe.place(m_pass->current, nullptr);
}

// Everything of the pass goes; the next one starts from nothing.
void RegionSelector::onDestroy(HWND window) {
    m_pass.reset();
    if (m_selectorWindow == window) m_selectorWindow = nullptr;
}

void RegionSelector::invalidate(HWND window, RECT screenArea) const {
    OffsetRect(&screenArea, -m_left, -m_top);
    InvalidateRect(window, &screenArea, FALSE);
}

// The magnifier goes with the pointer and its text changes with it: where it was and where it is
// now are painted again.
void RegionSelector::moveMagnifier(HWND window) {
    if (!*m_magnifierShown) return;
    Pass& pass = *m_pass;
    invalidate(window, pass.loupe.area());
    invalidate(window, pass.loupe.place(pass.current, pass.dragging ? &pass.anchor : nullptr));
}

void RegionSelector::onPress(HWND window, POINT at) {
    m_pass->anchor = at;
    m_pass->current = m_pass->anchor;
    m_pass->dragging = true;
    m_pass->keyDrag = false;
    // The outline comes up round the point pressed, where the shade was.
    const RECT band = bandArea(at, at, m_left, m_top);
    InvalidateRect(window, &band, FALSE);
    moveMagnifier(window);
}

// Repaints what changed of the band, and the magnifier.
void RegionSelector::onMove(HWND window, POINT at) {
    Pass& pass = *m_pass;
    pass.previous = pass.current;
    pass.current = at;
    if (pass.dragging)
        invalidateBandChange(window, bandArea(pass.anchor, pass.previous, m_left, m_top),
                             bandArea(pass.anchor, pass.current, m_left, m_top));
    moveMagnifier(window);
}

// Only where one band lies and the other does not, and both outlines: an outline of either lies
// inside the other, where the picture shows clear instead. What is clear in both stays as it is,
// and so does the shade outside both, so a move costs strips along the edges, not the whole band.
void RegionSelector::invalidateBandChange(HWND window, const RECT& before, const RECT& after) const {
    GdiObject<HRGN> changed(CreateRectRgnIndirect(&before));
    GdiObject<HRGN> now(CreateRectRgnIndirect(&after));
    if (!changed || !now || CombineRgn(changed.get(), changed.get(), now.get(), RGN_XOR) == ERROR) {
        RECT both;
        UnionRect(&both, &before, &after);
        InvalidateRect(window, &both, FALSE);
        return;
    }
    addOutline(changed.get(), before);
    addOutline(changed.get(), after);
    InvalidateRgn(window, changed.get(), FALSE);
}

// Moves the pointer itself, so that the mouse goes on from there; a held button's band follows.
void RegionSelector::nudgePointer(HWND window, int dx, int dy) {
    POINT p{0, 0};
    GetCursorPos(&p);
    SetCursorPos(p.x + dx, p.y + dy);
    // Where the system put it: it keeps the pointer on the screen.
    GetCursorPos(&p);
    onMove(window, p);
}

void RegionSelector::onEnter(HWND window) {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (!m_pass->dragging) {
        onPress(window, p);
        m_pass->keyDrag = true;
    } else if (m_pass->keyDrag) {
        finish(window, p);
    }
}

void RegionSelector::toggleMagnifier(HWND window) {
    Pass& pass = *m_pass;
    if (*m_magnifierShown) invalidate(window, pass.loupe.area());
    *m_magnifierShown = !*m_magnifierShown;
    moveMagnifier(window);
}

void RegionSelector::onKeyDown(HWND window, WPARAM key, LPARAM flags) {
    const int step = GetKeyState(VK_SHIFT) < 0 ? 10 : 1;
    // A held arrow goes on moving; a held Enter or Z acts once.
    const bool repeated = (flags & (1 << 30)) != 0;
    switch (key) {
        case VK_LEFT: nudgePointer(window, -step, 0); break;
        case VK_RIGHT: nudgePointer(window, step, 0); break;
        case VK_UP: nudgePointer(window, 0, -step); break;
        case VK_DOWN: nudgePointer(window, 0, step); break;
        case VK_RETURN:
            if (!repeated) onEnter(window);
            break;
        case 'Z':
            if (!repeated) toggleMagnifier(window);
            break;
        default: break;
    }
}

// Each piece of what is to be painted is composed off screen and copied in one go, so nothing
// flickers, in a buffer only as large as the largest piece so far. Piece by piece, since a drag's
// strips along two edges of the band lie in a box as large as the band.
void RegionSelector::paint(HWND window) {
    GdiObject<HRGN> update(CreateRectRgn(0, 0, 0, 0));
    const bool inPieces = update && GetUpdateRgn(window, update.get(), FALSE) == COMPLEXREGION;
    PaintDc paintDc(window);
    const HDC dc = paintDc.get();
    std::vector<RECT> pieces;
    if (inPieces) pieces = rectanglesOf(update.get());
    if (pieces.empty() || pieces.size() > kMostPieces) pieces.assign(1, paintDc.area());
    // A piece as large as the screen (the first paint, a band dragged across it at once) goes in
    // bands of rows: a buffer of its size would be one more picture of the screen beside the frozen one.
    for (const RECT& piece : pieces) {
        const int rows = std::max(1, kBufferPixels / std::max(1, int(piece.right - piece.left)));
        for (LONG top = piece.top; top < piece.bottom; top += rows)
            paintPiece(dc, RECT{piece.left, top, piece.right, std::min(piece.bottom, LONG(top + rows))});
    }
}

void RegionSelector::paintPiece(HDC dc, const RECT& clip) {
    Pass& pass = *m_pass;
    const int width = clip.right - clip.left, height = clip.bottom - clip.top;
    if (!fitBuffer(dc, width, height)) {
        compose(dc, clip);
        return;
    }
    const HDC buffer = pass.bufferDC.get();
    // The buffer's top left corner is the clip box's: the drawing keeps the window's coordinates.
    SetViewportOrgEx(buffer, -clip.left, -clip.top, nullptr);
    compose(buffer, clip);
    BitBlt(dc, clip.left, clip.top, width, height, buffer, clip.left, clip.top, SRCCOPY);
}

// Grown to the larger of the box and twice what it was, so that a drag across the screen makes a
// handful of buffers, not one per move; up to twice what a piece may hold. False without memory for it.
bool RegionSelector::fitBuffer(HDC dc, int width, int height) {
    Pass& pass = *m_pass;
    if (pass.bufferBitmap && width <= pass.bufferWidth && height <= pass.bufferHeight) return true;
    int w = std::min(m_width, std::max(width, 2 * pass.bufferWidth));
    int h = std::min(m_height, std::max(height, 2 * pass.bufferHeight));
    // Never much more than a piece holds: wide pieces and then tall ones would grow it to the screen.
    if (double(w) * h > 2.0 * kBufferPixels) {
        w = width;
        h = height;
    }
    std::uint32_t* bits = nullptr;
    GdiObject<HBITMAP> bitmap = topDownDibSection(w, h, &bits);
    if (!pass.bufferDC) pass.bufferDC = MemoryDc(dc);
    if (!bitmap || !pass.bufferDC) return false;
    // The new one is selected before the old one goes.
    pass.bufferSelected.select(pass.bufferDC.get(), bitmap.get());
    pass.bufferBitmap = std::move(bitmap);
    pass.bufferBits = bits;
    pass.bufferWidth = w;
    pass.bufferHeight = h;
    return true;
}

// The frozen picture, shaded outside the selection (all of it before the drag starts), the outline
// round the selection and the magnifier over all, within the clip box. Without a buffer of its own
// (no memory for one) the picture goes straight onto the target, unshaded.
void RegionSelector::compose(HDC target, const RECT& clip) const {
    const Pass& pass = *m_pass;
    const int width = clip.right - clip.left, height = clip.bottom - clip.top;
    BitBlt(target, clip.left, clip.top, width, height, pass.frozenDC.get(), clip.left, clip.top, SRCCOPY);
    const RECT selected = pass.dragging ? selectedArea(pass.anchor, pass.current, m_left, m_top) : RECT{0, 0, 0, 0};
    if (target == pass.bufferDC.get() && pass.bufferBits) {
        // The copy must have landed in the pixels before they are read.
        GdiFlush();
        shadeOutside(pass.bufferBits, pass.bufferWidth, ScreenRect{clip.left, clip.top, clip.right, clip.bottom},
                     ScreenRect{selected.left, selected.top, selected.right, selected.bottom});
    }
    IntersectClipRect(target, clip.left, clip.top, clip.right, clip.bottom);
    if (pass.dragging) {
        const RECT o = bandArea(pass.anchor, pass.current, m_left, m_top);
        fill(target, RECT{o.left, o.top, o.right, o.top + 1}, kOutline);
        fill(target, RECT{o.left, o.bottom - 1, o.right, o.bottom}, kOutline);
        fill(target, RECT{o.left, o.top, o.left + 1, o.bottom}, kOutline);
        fill(target, RECT{o.right - 1, o.top, o.right, o.bottom}, kOutline);
    }
    // Over the band: the corner being aimed at lies beside it, never under it. It shows the frozen
    // picture itself, so its pixels and their colour are the true ones.
    RECT loupe = pass.loupe.area(), overlap;
    OffsetRect(&loupe, -m_left, -m_top);
    if (*m_magnifierShown && IntersectRect(&overlap, &loupe, &clip))
        pass.loupe.draw(target, POINT{m_left, m_top}, pass.frozenDC.get(), m_width, m_height);
    SelectClipRgn(target, nullptr);
}

void RegionSelector::onRelease(HWND window, POINT at) {
    // A release whose press went elsewhere (the button held while the pass began, or a drag that
    // Enter started) ends nothing.
    if (m_pass->dragging && !m_pass->keyDrag) finish(window, at);
}

// Neither the magnifier nor the band is ever captured: the window is hidden before the owner
// hears of the rectangle, and the owner takes it from the live screen.
void RegionSelector::finish(HWND window, POINT at) {
    Pass& pass = *m_pass;
    const bool heldForeground = GetForegroundWindow() == window;
    ShowWindow(window, SW_HIDE);
    pass.current = at;
    m_selection = RECT{std::min(pass.anchor.x, pass.current.x), std::min(pass.anchor.y, pass.current.y),
                       std::max(pass.anchor.x, pass.current.x), std::max(pass.anchor.y, pass.current.y)};
    SendMessageA(m_ownerWindow, m_selectedMessage, 0, 0);
    end(window, heldForeground);
}

// The system hands the foreground on as the window goes, to whichever window it picks; the owner
// hears of it afterwards, and whether the pass still had the foreground as it ended.
void RegionSelector::end(HWND window, bool heldForeground) {
    DestroyWindow(window);
    tellPass(false, heldForeground);
}

void RegionSelector::tellPass(bool began, bool heldForeground) const {
    if (m_passMessage) SendMessageA(m_ownerWindow, m_passMessage, began ? 1 : 0, heldForeground ? 1 : 0);
}

// The owner hears of it once the pass has gone, so that it may open the next one at once.
void RegionSelector::cancel(HWND window) {
    const HWND owner = m_ownerWindow;
    const UINT cancelled = m_cancelledMessage;
    end(window, GetForegroundWindow() == window);
    if (cancelled) SendMessageA(owner, cancelled, 0, 0);
}

LRESULT RegionSelector::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // After the pass has gone, the system answers.
    if (!m_pass) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: onCreate(); return 0;
        case WM_DESTROY: onDestroy(window); return 0;
        case WM_PAINT: paint(window); return 0;
        case WM_KEYUP:
            // On the release, not the press: a held Escape does nothing yet.
            if (wParam == VK_ESCAPE) cancel(window);
            return 0;
        case WM_MOUSEMOVE: onMove(window, screenPoint(lParam)); return 0;
        case WM_KEYDOWN: onKeyDown(window, wParam, lParam); return 0;
        case WM_LBUTTONDOWN: onPress(window, screenPoint(lParam)); return 0;
        case WM_LBUTTONUP: onRelease(window, screenPoint(lParam)); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
