#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "ImageFile.h"
#include "Picture.h"

// A window of another program brought in front for the moment of its grab, and put back below the
// window that lay above it, with the window the user had in front active again. Nothing happens
// for a window that is in front already.
class WindowBroughtForward {
public:
    WindowBroughtForward() = default;
    explicit WindowBroughtForward(HWND window);
    ~WindowBroughtForward() { putBack(); }
    WindowBroughtForward(WindowBroughtForward&& other) noexcept;
    WindowBroughtForward& operator=(WindowBroughtForward&& other) noexcept;
    WindowBroughtForward(const WindowBroughtForward&) = delete;
    WindowBroughtForward& operator=(const WindowBroughtForward&) = delete;

    // Whether it was brought forward: the screen then needs a moment to show it repainted.
    bool moved() const { return m_root != nullptr; }
    void putBack();

private:
    HWND m_root = nullptr;
    HWND m_above = nullptr;
    HWND m_front = nullptr;
};

// How long a window brought forward is given to repaint before it is copied off the screen.
constexpr unsigned WINDOW_SETTLE_MS = 250;

// Grabs the screen, a rectangle of it or a window into the picture it holds, which is then taken
// out for delivery. Used once per capture request.
class ScreenCapture {
public:
    ScreenCapture() = default;
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // The mouse pointer drawn into the grabs of the live screen and of windows from now on, as the
    // user sees it; never into a picture held elsewhere (captureFrom).
    void includePointer(bool included) { m_withPointer = included; }

    // Without a rectangle: the whole virtual screen. False when no image could be read; an empty
    // rectangle holds nothing to capture: true, and no image.
    bool captureScreen(const RECT* rect = nullptr);
    // The area (screen coordinates) of a picture of the screen held elsewhere, whose top left pixel
    // shows the screen point `origin`; the same answers as captureScreen.
    bool captureFrom(HDC picture, POINT origin, const RECT& area);
    // Through PrintWindow where usePrintWindow asks for it and the window prints itself, else off the
    // screen, with the window brought forward for the moment (waiting WINDOW_SETTLE_MS for it to
    // repaint). True when the pixel grab succeeded; a failed grab holds no image.
    bool captureWindow(HWND window, bool usePrintWindow);
    // The two ways on their own, for a caller that waits for the repaint without blocking: what the
    // window prints of itself, and what the screen shows of it now.
    bool printWindowCapture(HWND window);
    bool screenWindowCapture(HWND window);

    // With `another`, the file never replaces one: when its name is taken by the time the file is
    // complete, it goes to the next name `another` gives. `written` receives the path written.
    bool saveToFile(std::string path, ImageFormat format, const NextName& another = {}, std::string* written = nullptr);
    bool copyToClipboard(HWND owner) { return m_picture.copyToClipboard(owner); }

    FIBITMAP* image() { return m_picture.image(); }
    bool hasAlpha() const { return m_picture.hasAlpha(); }
    Picture& picture() { return m_picture; }
    // The picture grabbed, handed on; the capture holds none afterwards.
    Picture takePicture() { return std::move(m_picture); }

private:
    bool grabArea(HDC source, POINT origin, const RECT& area, DWORD rop);
    enum class WindowSource { Print, Screen };
    bool captureWindowFrom(HWND window, WindowSource source);
    bool printWindow(HWND window, HDC memoryDc) const;
    bool loadFromBitmap(HDC dc, HBITMAP bitmap, FiBitmapPtr& image);
    bool regionMask(HWND window, HDC windowDc, const RECT& rect, const RECT& visible, FiBitmapPtr& mask);

    Picture m_picture;
    bool m_withPointer = false;
};
