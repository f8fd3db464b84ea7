#include "ScreenCapture.h"

#include <cstring>

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"
#include "../system/LargeAllocation.h"
#include "ImageLogic.h"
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

}  // namespace

void ScreenCapture::dropImage() {
    m_packed.forget();
    m_image.reset();
}

bool ScreenCapture::loadFromBitmap(HDC dc, HBITMAP bitmap) {
    dropImage();
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return false;
    m_image.reset(pictureImage(info.bmWidth, info.bmHeight));
    if (!m_image) return false;
    // The library's own header (positive height, 32 bits, BI_RGB) lets GDI write its bottom-up rows directly.
    const int rows = GetDIBits(dc, bitmap, 0, FreeImage_GetHeight(m_image.get()), FreeImage_GetBits(m_image.get()),
                               FreeImage_GetInfo(m_image.get()), DIB_RGB_COLORS);
    return rows > 0;
}

bool ScreenCapture::captureScreen(const RECT* rect) {
    int x, y, width, height;
    if (rect) {
        x = rect->left;
        y = rect->top;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    } else {
        // The virtual screen may begin left of or above the primary monitor.
        x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    dropImage();
    m_hasAlpha = false;
    // A click without a drag gives an empty rectangle: there is nothing to capture, and
    // saving a placeholder pixel would only leave a useless file.
    if (width <= 0 || height <= 0) return true;
    ScreenDc screen;
    MemoryDc memory(screen.get());
    GdiObject<HBITMAP> bitmap(pictureBitmap(screen.get(), width, height));
    if (!bitmap) return false;
    {
        Selection selected(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width, height, screen.get(), x, y, SRCCOPY | CAPTUREBLT);
        if (loadFromBitmap(memory.get(), bitmap.get())) {
            setResolution(m_image.get(), captureDpi(nullptr, RECT{x, y, x + width, y + height}));
            return true;
        }
    }
    dropImage();  // no rows read: nothing was captured
    return false;
}

// 255 where the window region covers a pixel, 0 elsewhere; null when the window has no region.
// False when it has one and memory is short for its mask.
bool ScreenCapture::regionMask(HWND window, HDC windowDc, int width, int height, FiBitmapPtr& mask) {
    mask.reset();
    GdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(window, region.get()) == ERROR) return true;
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

// Copies the window off the screen, bringing its top-level window forward for the moment.
bool ScreenCapture::grabFromScreen(HWND window, HDC memoryDc, const RECT& rect, const RECT& part) {
    ScreenDc screen;
    const HWND root = GetAncestor(window, GA_ROOT);
    const HWND foreground = GetForegroundWindow();
    const bool broughtForward = foreground != root;
    HWND above = nullptr;
    if (broughtForward) {
        above = GetWindow(root, GW_HWNDPREV);
        SetForegroundWindow(root);
        Sleep(250);  // let the window repaint once it is on top
    }
    const DWORD rop = (GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_LAYERED) ? SRCCOPY | CAPTUREBLT : SRCCOPY;
    const bool grabbed = BitBlt(memoryDc, part.left - rect.left, part.top - rect.top, part.right - part.left,
                                part.bottom - part.top, screen.get(), part.left, part.top, rop) != FALSE;
    // Back below the window that was above it. NOACTIVATE: it is active already, and activating
    // again raises it to the top on some systems (Wine).
    if (broughtForward) SetWindowPos(root, above, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // And the window the user had in front is active again, so that the next key goes to it.
    if (broughtForward && foreground && IsWindow(foreground)) SetForegroundWindow(foreground);
    return grabbed;
}

// Windows drawn through the GPU (browsers, Electron, store apps) print black without
// PW_RENDERFULLCONTENT; systems that do not know the flag refuse it, and get a second try without.
bool ScreenCapture::printWindow(HWND window, HDC memoryDc) const {
    constexpr UINT kRenderFullContent = 2;
    return m_printWindow(window, memoryDc, kRenderFullContent) != FALSE || m_printWindow(window, memoryDc, 0) != FALSE;
}

bool ScreenCapture::captureWindow(HWND window, bool usePrintWindow) {
    RECT rect, bounds, visible;
    if (!GetWindowRect(window, &rect) || !visibleWindowBounds(window, bounds)) return false;
    // Only what the screen shows: a maximized frame reaches past the edges, and a window may be
    // pushed partly off the screen.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (!IntersectRect(&visible, &bounds, &screen)) return false;
    ScreenDc windowDc(window);
    if (!windowDc.get()) return false;
    dropImage();
    m_hasAlpha = false;
    MemoryDc memory(windowDc.get());
    // Only as large as what the screen shows of it: a control of a drawing or map program may be
    // far larger than the screen, and its whole picture would not fit in memory.
    GdiObject<HBITMAP> bitmap(
        pictureBitmap(windowDc.get(), visible.right - visible.left, visible.bottom - visible.top));
    FiBitmapPtr mask;
    if (!bitmap || !regionMask(window, windowDc.get(), rect.right - rect.left, rect.bottom - rect.top, mask))
        return false;
    Selection selected(memory.get(), bitmap.get());
    // The window draws, and is copied, at its own place: the bitmap's origin is the visible part's.
    SetViewportOrgEx(memory.get(), rect.left - visible.left, rect.top - visible.top, nullptr);
    // A window that refuses to print (one of an elevated program, say) is still on the screen.
    const bool grabbed = (usePrintWindow && m_printWindow && printWindow(window, memory.get())) ||
                         grabFromScreen(window, memory.get(), rect, visible);
    SetViewportOrgEx(memory.get(), 0, 0, nullptr);
    // An image that was never grabbed is black, not a capture; nor is a part of one.
    if (!grabbed || !loadFromBitmap(memory.get(), bitmap.get()) || !cutMaskToVisible(mask, visible, rect) ||
        (mask && !applyRegionMask(m_image, mask.get()))) {
        dropImage();
        return false;
    }
    m_hasAlpha = mask != nullptr;
    setResolution(m_image.get(), captureDpi(window, visible));
    return true;
}

// The image holds only the visible part: without the compositor's invisible borders, and so without
// what lies behind them, nor what lies off the screen. The mask was made over the window rectangle
// and is cut the same way.
bool ScreenCapture::cutMaskToVisible(FiBitmapPtr& mask, const RECT& visible, const RECT& rect) {
    const MaskBounds seen{visible.left - rect.left, visible.top - rect.top, visible.right - rect.left,
                          visible.bottom - rect.top};
    const bool whole = seen.left == 0 && seen.top == 0 && seen.right == rect.right - rect.left &&
                       seen.bottom == rect.bottom - rect.top;
    return whole || !mask || cropTo(mask, seen);
}

bool ScreenCapture::saveToFile(std::string path, ImageFormat format, const NextName& another, std::string* written) {
    const std::string placed = saveImageAs(m_image.get(), m_hasAlpha, path, format, m_packed, another);
    if (!placed.empty() && written) *written = placed;
    return !placed.empty();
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

bool ScreenCapture::copyToClipboard(HWND owner) {
    m_packed.restore();
    if (!m_image) return false;
    const SIZE_T size = FreeImage_GetDIBSize(m_image.get());
    GlobalMemory block(largeAllocationGranted() ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr);
    if (!block) return false;
    void* data = GlobalLock(block.get());
    if (!data) return false;
    const size_t header = sizeof(BITMAPINFOHEADER);
    std::memcpy(data, FreeImage_GetInfoHeader(m_image.get()), header);
    BYTE* const rows = static_cast<BYTE*>(data) + header;
    // Without a mask the alpha bytes are whatever GDI left (mostly 0, some not), and programs that
    // honour alpha would paste a transparent or black picture: the block says opaque instead.
    if (m_hasAlpha) std::memcpy(rows, FreeImage_GetBits(m_image.get()), size - header);
    else copyOpaque(rows, FreeImage_GetBits(m_image.get()), (size - header) / 4);
    GlobalUnlock(block.get());
    if (!openClipboardPatiently(owner)) return false;
    EmptyClipboard();
    // Once accepted, the block belongs to the clipboard.
    const bool accepted = SetClipboardData(CF_DIB, block.get()) != nullptr;
    CloseClipboard();
    if (accepted) block.release();
    return accepted;
}
