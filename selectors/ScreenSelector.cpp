#include "ScreenSelector.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "Loupe.h"

namespace {

const char* const kClassName = "ScreenSelectorClass";
const char* const kWindowTitle = "Select region from screen";

ScreenSelector* selectorOf(HWND window) {
    return reinterpret_cast<ScreenSelector*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace

// What one pass draws with and where its drag stands; it goes with the pass's window.
struct ScreenSelector::Pass {
    GdiObject<HBRUSH> bandBrush;
    GdiObject<HPEN> bandPen;
    bool dragging = false;
    POINT anchor{0, 0};
    POINT current{0, 0};
    POINT previous{0, 0};
    // Started by Enter, so ended by Enter (a release of the button belongs to no press of it).
    bool keyDrag = false;
    Loupe loupe;
    // The off-screen bitmap of the pass's paints; the selection is undone before both go.
    MemoryDc bufferDC;
    GdiObject<HBITMAP> bufferBitmap;
    LastingSelection bufferSelected;
};

ScreenSelector::ScreenSelector() {
    m_memoryDC = MemoryDc(ScreenDc().get());
    fitFrozenImage();

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    // Never erased: every paint covers its area from the frozen image.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
}

ScreenSelector::~ScreenSelector() {
    if (m_selectorWindow) DestroyWindow(m_selectorWindow);
    m_bitmapSelected.undo();
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
}

// A monitor added or a resolution changed since the last pass: the frozen image follows the
// virtual screen, and only a new size costs a new bitmap.
void ScreenSelector::fitFrozenImage() {
    m_left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    m_top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (m_bitmap && width == m_width && height == m_height) return;
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(ScreenDc().get(), width, height));
    // Without memory for the new size the old image stays, and the window keeps the old size.
    if (!bitmap) return;
    m_bitmapSelected.select(m_memoryDC.get(), bitmap.get());
    m_bitmap = std::move(bitmap);
    m_width = width;
    m_height = height;
}

bool ScreenSelector::start(HWND owner, UINT selectedMessage) {
    // Pressed again over the open selector: the pass goes on, with its frozen image.
    if (m_selectorWindow) {
        SetWindowPos(m_selectorWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(m_selectorWindow);
        return true;
    }
    m_ownerWindow = owner;
    m_selectedMessage = selectedMessage;
    fitFrozenImage();
    // Before the window exists, so the frozen image never shows it. CAPTUREBLT: layered windows too.
    BitBlt(m_memoryDC.get(), 0, 0, m_width, m_height, ScreenDc().get(), m_left, m_top, SRCCOPY | CAPTUREBLT);
    m_selectorWindow = CreateWindowExA(WS_EX_TOPMOST, kClassName, kWindowTitle, WS_POPUP | WS_VISIBLE, m_left,
                                       m_top, m_width, m_height, m_ownerWindow, nullptr, GetModuleHandleA(nullptr),
                                       this);
    if (!m_selectorWindow) return false;
    // Escape must reach it.
    SetForegroundWindow(m_selectorWindow);
    return true;
}

// Where the pointer was when the message was made, not where it is by the time it is handled: a
// hand that moves on at once must not move the corner with it.
POINT ScreenSelector::screenPoint(LPARAM lParam) const {
    return POINT{GET_X_LPARAM(lParam) + m_left, GET_Y_LPARAM(lParam) + m_top};
}

void ScreenSelector::onCreate() {
    m_pass = std::make_unique<Pass>();
    LOGBRUSH hatch{BS_HATCHED, RGB(0, 0, 128), HS_DIAGCROSS};
    m_pass->bandBrush.reset(CreateBrushIndirect(&hatch));
    m_pass->bandPen.reset(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    // Beside the pointer from the start; the window's first paint draws it.
    GetCursorPos(&m_pass->current);
    m_pass->loupe.place(m_pass->current, nullptr);
}

// Everything of the pass goes; the next one starts from nothing.
void ScreenSelector::onDestroy(HWND window) {
    m_pass.reset();
    if (m_selectorWindow == window) m_selectorWindow = nullptr;
}

void ScreenSelector::invalidate(HWND window, RECT screenArea) const {
    OffsetRect(&screenArea, -m_left, -m_top);
    InvalidateRect(window, &screenArea, FALSE);
}

// The magnifier goes with the pointer and its text changes with it: where it was and where it is
// now are painted again.
void ScreenSelector::moveMagnifier(HWND window) {
    if (!*m_magnifierShown) return;
    Pass& pass = *m_pass;
    invalidate(window, pass.loupe.area());
    invalidate(window, pass.loupe.place(pass.current, pass.dragging ? &pass.anchor : nullptr));
}

void ScreenSelector::onPress(HWND window, POINT at) {
    m_pass->anchor = at;
    m_pass->current = m_pass->anchor;
    m_pass->dragging = true;
    m_pass->keyDrag = false;
    moveMagnifier(window);
}

// Repaints the band as last drawn and as it is now, and the magnifier.
void ScreenSelector::onMove(HWND window, POINT at) {
    Pass& pass = *m_pass;
    pass.previous = pass.current;
    pass.current = at;
    if (pass.dragging) {
        const LONG dx = std::labs(pass.previous.x - pass.current.x);
        const LONG dy = std::labs(pass.previous.y - pass.current.y);
        invalidate(window, RECT{std::min(pass.anchor.x, pass.current.x) - dx, std::min(pass.anchor.y, pass.current.y) - dy,
                                std::max(pass.anchor.x, pass.current.x) + dx, std::max(pass.anchor.y, pass.current.y) + dy});
    }
    moveMagnifier(window);
}

// Moves the pointer itself, so that the mouse goes on from there; a held button's band follows.
void ScreenSelector::nudgePointer(HWND window, int dx, int dy) {
    POINT p{0, 0};
    GetCursorPos(&p);
    SetCursorPos(p.x + dx, p.y + dy);
    // Where the system put it: it keeps the pointer on the screen.
    GetCursorPos(&p);
    onMove(window, p);
}

void ScreenSelector::onEnter(HWND window) {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (!m_pass->dragging) {
        onPress(window, p);
        m_pass->keyDrag = true;
    } else if (m_pass->keyDrag) {
        finish(window, p);
    }
}

void ScreenSelector::toggleMagnifier(HWND window) {
    Pass& pass = *m_pass;
    if (*m_magnifierShown) invalidate(window, pass.loupe.area());
    *m_magnifierShown = !*m_magnifierShown;
    moveMagnifier(window);
}

void ScreenSelector::onKeyDown(HWND window, WPARAM key, LPARAM flags) {
    const int step = GetKeyState(VK_SHIFT) < 0 ? 10 : 1;
    // A held arrow goes on moving; a held Enter or Z acts once.
    const bool repeated = (flags & (1 << 30)) != 0;
    switch (key) {
        case VK_LEFT: nudgePointer(window, -step, 0); break;
        case VK_RIGHT: nudgePointer(window, step, 0); break;
        case VK_UP: nudgePointer(window, 0, -step); break;
        case VK_DOWN: nudgePointer(window, 0, step); break;
        case VK_RETURN: if (!repeated) onEnter(window); break;
        case 'Z': if (!repeated) toggleMagnifier(window); break;
        default: break;
    }
}

// Composes only the paint's clip box, off screen, then copies it in one go: no flicker, and a
// small band costs little even on a large screen.
void ScreenSelector::paint(HWND window) {
    PaintDc paintDc(window);
    const HDC dc = paintDc.get();
    Pass& pass = *m_pass;
    // The off-screen bitmap is made at the pass's first paint and kept until its window closes.
    if (!pass.bufferDC) {
        pass.bufferDC = MemoryDc(dc);
        pass.bufferBitmap.reset(CreateCompatibleBitmap(dc, m_width, m_height));
        pass.bufferSelected.select(pass.bufferDC.get(), pass.bufferBitmap.get());
    }
    const HDC buffer = pass.bufferDC.get();
    const RECT& clip = paintDc.area();
    const int width = clip.right - clip.left, height = clip.bottom - clip.top;
    BitBlt(buffer, clip.left, clip.top, width, height, m_memoryDC.get(), clip.left, clip.top, SRCCOPY);
    IntersectClipRect(buffer, clip.left, clip.top, clip.right, clip.bottom);
    if (pass.dragging) {
        Selection brush(buffer, pass.bandBrush.get());
        Selection pen(buffer, pass.bandPen.get());
        // The frozen image shows between the hatch lines.
        SetBkMode(buffer, TRANSPARENT);
        Rectangle(buffer, pass.anchor.x - m_left, pass.anchor.y - m_top, pass.current.x - m_left,
                  pass.current.y - m_top);
    }
    // Over the band: the corner being aimed at lies beside it, never under it.
    if (*m_magnifierShown) pass.loupe.draw(buffer, POINT{m_left, m_top}, m_memoryDC.get(), m_width, m_height);
    SelectClipRgn(buffer, nullptr);
    BitBlt(dc, clip.left, clip.top, width, height, buffer, clip.left, clip.top, SRCCOPY);
}

void ScreenSelector::onRelease(HWND window, POINT at) {
    // A release whose press went elsewhere (the button held while the pass began, or a drag that
    // Enter started) ends nothing.
    if (m_pass->dragging && !m_pass->keyDrag) finish(window, at);
}

// Neither the magnifier nor the band is ever captured: the window is hidden before the owner
// hears of the rectangle, and the owner takes it from the live screen.
void ScreenSelector::finish(HWND window, POINT at) {
    Pass& pass = *m_pass;
    ShowWindow(window, SW_HIDE);
    pass.current = at;
    m_selection = RECT{std::min(pass.anchor.x, pass.current.x), std::min(pass.anchor.y, pass.current.y),
                       std::max(pass.anchor.x, pass.current.x), std::max(pass.anchor.y, pass.current.y)};
    SendMessageA(m_ownerWindow, m_selectedMessage, 0, 0);
    DestroyWindow(window);
}

LRESULT CALLBACK ScreenSelector::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ScreenSelector* self = selectorOf(window);
    // Until the creation parameter is in, and after the pass has gone, the system answers.
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (!self || (!self->m_pass && message != WM_CREATE)) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: self->onCreate(); return 0;
        case WM_DESTROY: self->onDestroy(window); return 0;
        case WM_PAINT: self->paint(window); return 0;
        case WM_KEYUP:
            // On the release, not the press: a held Escape does nothing yet.
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_MOUSEMOVE: self->onMove(window, self->screenPoint(lParam)); return 0;
        case WM_KEYDOWN: self->onKeyDown(window, wParam, lParam); return 0;
        case WM_LBUTTONDOWN: self->onPress(window, self->screenPoint(lParam)); return 0;
        case WM_LBUTTONUP: self->onRelease(window, self->screenPoint(lParam)); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
