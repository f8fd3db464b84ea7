#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "../handles/FreeImageHandle.h"
#include "../system/SystemCalls.h"
#include "ImageLogic.h"

// One captured image: a 32-bit bottom-up FreeImage bitmap (blue, green, red, alpha), and
// whether its alpha bytes carry a window-region mask. Used once per capture request.
class ScreenCapture {
public:
    ScreenCapture() = default;
    ~ScreenCapture() { dropImage(); }  // packed rows are not put back into an image that goes
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Without a rectangle: the whole virtual screen. False when no image could be read; an empty
    // rectangle holds nothing to capture: true, and no image.
    bool captureScreen(const RECT* rect = nullptr);
    // True when the pixel grab succeeded; a failed grab holds no image.
    bool captureWindow(HWND window, bool usePrintWindow);

    // With `another`, the file never replaces one: when its name is taken by the time the file is
    // complete, it goes to the next name `another` gives. `written` receives the path written.
    bool saveToFile(std::string path, ImageFormat format, const NextName& another = {}, std::string* written = nullptr);
    bool copyToClipboard(HWND owner);

    // Not const: a save may have left the rows packed, and reading puts them back first.
    FIBITMAP* image() {
        m_packed.restore();
        return m_image.get();
    }
    bool hasAlpha() const { return m_hasAlpha; }

    using PrintWindowFn = BOOL(WINAPI*)(HWND, HDC, UINT);
    // Stands in for the system's PrintWindow (a test's answer for windows that Wine prints where
    // Windows refuses); null: as if the system had none.
    void setPrintWindow(PrintWindowFn printWindow) { m_printWindow = printWindow; }

private:
    bool printWindow(HWND window, HDC memoryDc) const;

    bool loadFromBitmap(HDC dc, HBITMAP bitmap);
    bool regionMask(HWND window, HDC windowDc, int width, int height, FiBitmapPtr& mask);
    bool cutMaskToVisible(FiBitmapPtr& mask, const RECT& visible, const RECT& rect);
    // The part of the window rectangle the screen shows, at its place in the window's bitmap.
    bool grabFromScreen(HWND window, HDC memoryDc, const RECT& rect, const RECT& part);
    void dropImage();

    FiBitmapPtr m_image;
    // The image's rows while a save has left them packed: restored before anything reads the image,
    // never when it is freed unread (a capture saved and let go).
    PackedRows m_packed;
    bool m_hasAlpha = false;
    PrintWindowFn m_printWindow = systemCalls().printWindow;  // null where the system has none
};
