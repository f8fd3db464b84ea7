#include "ScreenSelector.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kClassName = "ScreenSelectorClass";
const char* const kWindowTitle = "Select region from screen";

// The state of the open pass. It exists once: only one selector window is open at a time.
struct Pass {
    ScreenSelector* selector = nullptr;
    HBRUSH bandBrush = nullptr;
    HPEN bandPen = nullptr;
    bool dragging = false;
    POINT anchor{0, 0};
    POINT current{0, 0};
    POINT previous{0, 0};
    HDC bufferDC = nullptr;
    HBITMAP bufferBitmap = nullptr;
    HGDIOBJ previousBufferBitmap = nullptr;
};
Pass pass;

POINT cursorPosition() {
    POINT p{0, 0};
    GetCursorPos(&p);
    return p;
}

void onCreate(LPARAM lParam) {
    pass.selector = static_cast<ScreenSelector*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    LOGBRUSH hatch{BS_HATCHED, RGB(0, 0, 128), HS_DIAGCROSS};
    pass.bandBrush = CreateBrushIndirect(&hatch);
    pass.bandPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
}

void onPress() {
    pass.anchor = cursorPosition();
    pass.current = pass.anchor;
    pass.dragging = true;
}

// Repaints the band as last drawn and as it is now; origin: the window's top-left screen corner.
void onMove(HWND window, POINT origin) {
    if (!pass.dragging) return;
    pass.previous = pass.current;
    pass.current = cursorPosition();
    const LONG dx = std::labs(pass.previous.x - pass.current.x);
    const LONG dy = std::labs(pass.previous.y - pass.current.y);
    RECT area{std::min(pass.anchor.x, pass.current.x) - dx, std::min(pass.anchor.y, pass.current.y) - dy,
              std::max(pass.anchor.x, pass.current.x) + dx, std::max(pass.anchor.y, pass.current.y) + dy};
    OffsetRect(&area, -origin.x, -origin.y);
    InvalidateRect(window, &area, FALSE);
}

// Everything of the pass but the selector goes; the next pass starts from nothing.
void endPass() {
    DeleteObject(pass.bandBrush);
    DeleteObject(pass.bandPen);
    if (pass.bufferDC) {
        SelectObject(pass.bufferDC, pass.previousBufferBitmap);
        DeleteObject(pass.bufferBitmap);
        DeleteDC(pass.bufferDC);
    }
    ScreenSelector* selector = pass.selector;
    pass = Pass{};
    pass.selector = selector;
}

}  // namespace

ScreenSelector::ScreenSelector() {
    HDC screen = GetDC(nullptr);
    m_memoryDC = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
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
    SelectObject(m_memoryDC, m_previousBitmap);
    DeleteObject(m_bitmap);
    DeleteDC(m_memoryDC);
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
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    // Without memory for the new size the old image stays, and the window keeps the old size.
    if (!bitmap) return;
    HGDIOBJ previous = SelectObject(m_memoryDC, bitmap);
    if (m_bitmap) DeleteObject(m_bitmap);
    else m_previousBitmap = static_cast<HBITMAP>(previous);
    m_bitmap = bitmap;
    m_width = width;
    m_height = height;
}

bool ScreenSelector::start(HWND owner) {
    // Pressed again over the open selector: the pass goes on, with its frozen image.
    if (m_selectorWindow) {
        SetWindowPos(m_selectorWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(m_selectorWindow);
        return true;
    }
    m_ownerWindow = owner;
    fitFrozenImage();
    // Before the window exists, so the frozen image never shows it. CAPTUREBLT: layered windows too.
    HDC screen = GetDC(nullptr);
    BitBlt(m_memoryDC, 0, 0, m_width, m_height, screen, m_left, m_top, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    m_selectorWindow = CreateWindowExA(WS_EX_TOPMOST, kClassName, kWindowTitle, WS_POPUP | WS_VISIBLE, m_left,
                                       m_top, m_width, m_height, m_ownerWindow, nullptr, GetModuleHandleA(nullptr),
                                       this);
    if (!m_selectorWindow) return false;
    // Escape must reach it.
    SetForegroundWindow(m_selectorWindow);
    return true;
}

// Composes only the paint's clip box, off screen, then copies it in one go: no flicker, and a
// small band costs little even on a large screen.
void ScreenSelector::paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // The off-screen bitmap is made at the pass's first paint and kept until its window closes.
    if (!pass.bufferDC) {
        pass.bufferDC = CreateCompatibleDC(dc);
        pass.bufferBitmap = CreateCompatibleBitmap(dc, m_width, m_height);
        pass.previousBufferBitmap = SelectObject(pass.bufferDC, pass.bufferBitmap);
    }
    const RECT& clip = ps.rcPaint;
    const int width = clip.right - clip.left, height = clip.bottom - clip.top;
    BitBlt(pass.bufferDC, clip.left, clip.top, width, height, m_memoryDC, clip.left, clip.top, SRCCOPY);
    if (pass.dragging) {
        IntersectClipRect(pass.bufferDC, clip.left, clip.top, clip.right, clip.bottom);
        HGDIOBJ previousBrush = SelectObject(pass.bufferDC, pass.bandBrush);
        HGDIOBJ previousPen = SelectObject(pass.bufferDC, pass.bandPen);
        // The frozen image shows between the hatch lines.
        SetBkMode(pass.bufferDC, TRANSPARENT);
        Rectangle(pass.bufferDC, pass.anchor.x - m_left, pass.anchor.y - m_top, pass.current.x - m_left,
                  pass.current.y - m_top);
        SelectObject(pass.bufferDC, previousPen);
        SelectObject(pass.bufferDC, previousBrush);
        SelectClipRgn(pass.bufferDC, nullptr);
    }
    BitBlt(dc, clip.left, clip.top, width, height, pass.bufferDC, clip.left, clip.top, SRCCOPY);
    EndPaint(window, &ps);
}

void ScreenSelector::release(HWND window) {
    ShowWindow(window, SW_HIDE);
    // The corner of the latest move: the cursor is not read again here.
    m_selection = RECT{std::min(pass.anchor.x, pass.current.x), std::min(pass.anchor.y, pass.current.y),
                       std::max(pass.anchor.x, pass.current.x), std::max(pass.anchor.y, pass.current.y)};
    SendMessageA(m_ownerWindow, WM_REGION_SELECTED, 0, 0);
    DestroyWindow(window);
}

LRESULT CALLBACK ScreenSelector::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: onCreate(lParam); return 0;
        case WM_DESTROY:
            endPass();
            if (pass.selector && pass.selector->m_selectorWindow == window) pass.selector->m_selectorWindow = nullptr;
            return 0;
        case WM_PAINT:
            if (pass.selector) pass.selector->paint(window);
            else ValidateRect(window, nullptr);
            return 0;
        case WM_KEYUP:
            // On the release, not the press: a held Escape does nothing yet.
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_MOUSEMOVE:
            if (pass.selector) onMove(window, POINT{pass.selector->m_left, pass.selector->m_top});
            return 0;
        case WM_LBUTTONDOWN: onPress(); return 0;
        case WM_LBUTTONUP:
            // A release whose press went elsewhere (the button held while the pass began) ends nothing.
            if (pass.dragging && pass.selector) pass.selector->release(window);
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
