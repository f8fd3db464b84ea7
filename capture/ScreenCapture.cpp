#include "ScreenCapture.h"

#include <algorithm>
#include <cstring>

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"
#include "../system/LargeAllocation.h"
#include "../system/SystemCalls.h"
#include "../system/VirtualScreen.h"
#include "ImageMask.h"
#include "PointerDrawing.h"
#include "Resolution.h"
#include "VisibleBounds.h"

namespace {

// The picture-sized blocks: null when memory is short (a 32-bit address space holds only so many).
HBITMAP pictureBitmap(HDC dc, int width, int height) {
    return largeAllocationGranted() ? CreateCompatibleBitmap(dc, width, height) : nullptr;
}

FIBITMAP* pictureImage(int width, int height) {
    return largeAllocationGranted() ? FreeImage_Allocate(width, height, 32, 0, 0, 0) : nullptr;
}

// The picture is copied a band of rows at a time through a small bitmap straight into the image: a
// bitmap of the whole picture beside the image would hold the picture twice for the moment of the
// grab, which on a very large screen is what a 32-bit address space runs short of.
bool grabInto(FIBITMAP* image, HDC source, int x, int y, DWORD rop) {
    constexpr size_t kBandBytes = 4 << 20;
    const int width = int(FreeImage_GetWidth(image)), height = int(FreeImage_GetHeight(image));
    const size_t pitch = FreeImage_GetPitch(image);
    const int bandRows = std::min(height, std::max(1, int(kBandBytes / pitch)));
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, bandRows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    GdiObject<HBITMAP> band(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!band || !bits) return false;
    MemoryDc memory(source);
    Selection selected(memory.get(), band.get());
    BYTE* const rows = FreeImage_GetBits(image);
    for (int top = 0; top < height; top += bandRows) {
        const int n = std::min(bandRows, height - top);
        BitBlt(memory.get(), 0, 0, width, n, source, x, y + top, rop);
        GdiFlush();
        // Both bottom-up: the band's top n rows end its memory, and these screen rows end the image's
        // up to where the rows above them begin.
        std::memcpy(rows + size_t(height - top - n) * pitch,
                    static_cast<const BYTE*>(bits) + size_t(bandRows - n) * pitch, size_t(n) * pitch);
    }
    return true;
}

}  // namespace

bool ScreenCapture::loadFromBitmap(HDC dc, HBITMAP bitmap, FiBitmapPtr& image) {
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return false;
    image.reset(pictureImage(info.bmWidth, info.bmHeight));
    if (!image) return false;
    // The library's own header (positive height, 32 bits, BI_RGB) lets GDI write its bottom-up rows directly.
    const int rows = GetDIBits(dc, bitmap, 0, FreeImage_GetHeight(image.get()), FreeImage_GetBits(image.get()),
                               FreeImage_GetInfo(image.get()), DIB_RGB_COLORS);
    return rows > 0;
}

bool ScreenCapture::captureScreen(const RECT* rect) {
    const RECT area = rect ? *rect : virtualScreenRect();
    ScreenDc screen;
    if (!grabArea(screen.get(), POINT{0, 0}, area, SRCCOPY | CAPTUREBLT)) return false;
    // The screen's pixels never hold the pointer: the system draws it over them.
    if (m_withPointer && !m_picture.empty()) drawPointer(m_picture.image(), area);
    return true;
}

bool ScreenCapture::captureFrom(HDC picture, POINT origin, const RECT& area) {
    return grabArea(picture, origin, area, SRCCOPY);
}

bool ScreenCapture::grabArea(HDC source, POINT origin, const RECT& area, DWORD rop) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    m_picture.drop();
    // A click without a drag gives an empty rectangle: there is nothing to capture, and
    // saving a placeholder pixel would only leave a useless file.
    if (width <= 0 || height <= 0) return true;
    FiBitmapPtr image(pictureImage(width, height));
    if (!image || !grabInto(image.get(), source, area.left - origin.x, area.top - origin.y, rop)) return false;
    m_picture.hold(std::move(image), false, captureDpi(nullptr, area));
    return true;
}

// 255 where the window region covers a pixel of the window's visible part, 0 elsewhere; null when
// the window has no region. Only as large as that part, as the picture is: the mask of a shaped
// control far larger than the screen would not fit in memory. False when the window has a region
// and memory is short for its mask.
bool ScreenCapture::regionMask(HWND window, HDC windowDc, const RECT& rect, const RECT& visible, FiBitmapPtr& mask) {
    mask.reset();
    GdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(window, region.get()) == ERROR) return true;
    // The region lies in window coordinates; the mask's origin is the visible part's.
    OffsetRgn(region.get(), rect.left - visible.left, rect.top - visible.top);
    const int width = visible.right - visible.left, height = visible.bottom - visible.top;
    MemoryDc maskDc(windowDc);
    GdiObject<HBITMAP> maskBitmap(pictureBitmap(windowDc, width, height));
    if (!maskBitmap) return false;
    Selection selected(maskDc.get(), maskBitmap.get());
    {
        Selection brush(maskDc.get(), GetStockObject(BLACK_BRUSH));
        Rectangle(maskDc.get(), 0, 0, width, height);
    }
    FillRgn(maskDc.get(), region.get(), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FiBitmapPtr rendered(pictureImage(width, height));
    if (!rendered) return false;
    GetDIBits(maskDc.get(), maskBitmap.get(), 0, height, FreeImage_GetBits(rendered.get()),
              FreeImage_GetInfo(rendered.get()), DIB_RGB_COLORS);
    if (largeAllocationGranted()) mask.reset(FreeImage_ConvertToGreyscale(rendered.get()));
    return mask != nullptr;
}

WindowBroughtForward::WindowBroughtForward(HWND window) {
    const HWND root = GetAncestor(window, GA_ROOT);
    const HWND front = GetForegroundWindow();
    if (!root || front == root) return;
    m_root = root;
    m_above = GetWindow(root, GW_HWNDPREV);
    m_front = front;
    SetForegroundWindow(root);
}

WindowBroughtForward::WindowBroughtForward(WindowBroughtForward&& other) noexcept { *this = std::move(other); }

WindowBroughtForward& WindowBroughtForward::operator=(WindowBroughtForward&& other) noexcept {
    if (this == &other) return *this;
    putBack();
    m_root = other.m_root;
    m_above = other.m_above;
    m_front = other.m_front;
    other.m_root = nullptr;
    return *this;
}

void WindowBroughtForward::putBack() {
    if (!m_root) return;
    // Back below the window that was above it. NOACTIVATE: it is active already, and activating
    // again raises it to the top on some systems (Wine).
    if (IsWindow(m_root)) SetWindowPos(m_root, m_above, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // And the window the user had in front is active again, so that the next key goes to it; unless
    // the user has gone to another window meanwhile.
    if (m_front && IsWindow(m_front) && GetForegroundWindow() == m_root) SetForegroundWindow(m_front);
    m_root = nullptr;
}

namespace {

// Copies what the screen shows of the window's visible part to its place in the window's bitmap.
bool grabWindowFromScreen(HWND window, HDC memoryDc, const RECT& rect, const RECT& part) {
    ScreenDc screen;
    const HWND root = GetAncestor(window, GA_ROOT);
    const DWORD rop = (GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_LAYERED) ? SRCCOPY | CAPTUREBLT : SRCCOPY;
    return BitBlt(memoryDc, part.left - rect.left, part.top - rect.top, part.right - part.left, part.bottom - part.top,
                  screen.get(), part.left, part.top, rop) != FALSE;
}

}  // namespace

// Windows drawn through the GPU (browsers, Electron, store apps) print black without
// PW_RENDERFULLCONTENT; systems that do not know the flag refuse it, and get a second try without.
bool ScreenCapture::printWindow(HWND window, HDC memoryDc) const {
    constexpr UINT kRenderFullContent = 2;
    const auto print = systemCalls().printWindow;
    return print && (print(window, memoryDc, kRenderFullContent) != FALSE || print(window, memoryDc, 0) != FALSE);
}

bool ScreenCapture::captureWindow(HWND window, bool usePrintWindow) {
    if (usePrintWindow && printWindowCapture(window)) return true;
    // A window that refuses to print (one of an elevated program, say) is still on the screen.
    const WindowBroughtForward forward(window);
    if (forward.moved()) Sleep(WINDOW_SETTLE_MS);
    return screenWindowCapture(window);
}

bool ScreenCapture::printWindowCapture(HWND window) {
    return systemCalls().printWindow && captureWindowFrom(window, WindowSource::Print);
}

bool ScreenCapture::screenWindowCapture(HWND window) { return captureWindowFrom(window, WindowSource::Screen); }

bool ScreenCapture::captureWindowFrom(HWND window, WindowSource source) {
    m_picture.drop();
    RECT rect, bounds, visible;
    if (!GetWindowRect(window, &rect) || !visibleWindowBounds(window, bounds)) return false;
    // Only what the screen shows: a maximized frame reaches past the edges, and a window may be
    // pushed partly off the screen.
    const RECT screen = virtualScreenRect();
    if (!IntersectRect(&visible, &bounds, &screen)) return false;
    ScreenDc windowDc(window);
    if (!windowDc.get()) return false;
    MemoryDc memory(windowDc.get());
    // Only as large as what the screen shows of it: a control of a drawing or map program may be
    // far larger than the screen, and its whole picture would not fit in memory.
    GdiObject<HBITMAP> bitmap(
        pictureBitmap(windowDc.get(), visible.right - visible.left, visible.bottom - visible.top));
    FiBitmapPtr mask;
    if (!bitmap || !regionMask(window, windowDc.get(), rect, visible, mask)) return false;
    Selection selected(memory.get(), bitmap.get());
    // The window draws, and is copied, at its own place: the bitmap's origin is the visible part's.
    SetViewportOrgEx(memory.get(), rect.left - visible.left, rect.top - visible.top, nullptr);
    const bool grabbed = source == WindowSource::Print ? printWindow(window, memory.get())
                                                       : grabWindowFromScreen(window, memory.get(), rect, visible);
    SetViewportOrgEx(memory.get(), 0, 0, nullptr);
    // An image that was never grabbed is black, not a capture; nor is a part of one.
    FiBitmapPtr image;
    if (!grabbed || !loadFromBitmap(memory.get(), bitmap.get(), image)) return false;
    // Before the region's mask, which then leaves it unseen outside the window's shape.
    if (m_withPointer) drawPointer(image.get(), visible);
    if (mask && !applyRegionMask(image, mask.get())) return false;
    m_picture.hold(std::move(image), mask != nullptr, captureDpi(window, visible));
    return true;
}

bool ScreenCapture::saveToFile(std::string path, ImageFormat format, const NextName& another, std::string* written) {
    const std::string placed = m_picture.saveToFile(path, format, another);
    if (!placed.empty() && written) *written = placed;
    return !placed.empty();
}
