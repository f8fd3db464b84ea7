#pragma once
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "../handles/FreeImageHandle.h"
#include "../handles/Win32Handles.h"
#include "ImageFile.h"

// One captured picture on its way out: a 32-bit bottom-up FreeImage bitmap (blue, green, red,
// alpha) that it owns, whether the alpha bytes carry a window-region mask, and what delivery needs
// to know of where it came from. Moved, never copied: a picture is held once.
class Picture {
public:
    Picture() = default;
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { drop(); }

    // Not const: a save may have left the rows packed, and reading puts them back first.
    FIBITMAP* image() {
        m_packed.restore();
        return m_image.get();
    }
    bool empty() const { return !m_image; }
    bool hasAlpha() const { return m_hasAlpha; }
    // The bytes of its pixels, for the bound on pictures waiting to be saved.
    size_t byteSize() const;

    // Held from now on; the resolution is set from the DPI.
    void hold(FiBitmapPtr image, bool hasAlpha, unsigned dpi);
    // Replaced, as a mask's crop does; the packed rows of the old one are forgotten with it.
    FiBitmapPtr& bitmap() {
        m_packed.restore();
        return m_image;
    }
    void setHasAlpha(bool hasAlpha) { m_hasAlpha = hasAlpha; }
    void drop();

    // The captured window's title, for the file's name; none for screen and region captures.
    const std::optional<std::string>& windowTitle() const { return m_windowTitle; }
    void setWindowTitle(std::string title) { m_windowTitle = std::move(title); }
    unsigned dpi() const { return m_dpi; }
    std::chrono::system_clock::time_point grabbedAt() const { return m_grabbedAt; }

    // With `another`, the file never replaces one: when its name is taken by the time the file is
    // complete, it goes to the next name `another` gives. The path written, "" when nothing was.
    std::string saveToFile(const std::string& path, ImageFormat format, const NextName& another = {});
    // One CF_DIB block, opaque unless the alpha bytes carry a mask.
    bool copyToClipboard(HWND owner);

private:
    // The CF_DIB block of the picture; none when memory is short.
    GlobalMemory clipboardBlock();

    FiBitmapPtr m_image;
    // The image's rows while a save has left them packed: restored before anything reads the image,
    // never when it is freed unread (a capture saved and let go).
    PackedRows m_packed;
    bool m_hasAlpha = false;
    unsigned m_dpi = 96;
    std::optional<std::string> m_windowTitle;
    std::chrono::system_clock::time_point m_grabbedAt;
};
