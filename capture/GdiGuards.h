#pragma once
#include <windows.h>

// Small owners for GDI handles: each releases what its scope created, on every path.

class ScreenDc {
public:
    explicit ScreenDc(HWND window = nullptr) : m_window(window), m_dc(GetDC(window)) {}
    ~ScreenDc() { if (m_dc) ReleaseDC(m_window, m_dc); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

class MemoryDc {
public:
    explicit MemoryDc(HDC compatible) : m_dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDc() { if (m_dc) DeleteDC(m_dc); }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

template <typename Handle>
class GdiObject {
public:
    explicit GdiObject(Handle object = nullptr) : m_object(object) {}
    ~GdiObject() { if (m_object) DeleteObject(m_object); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    Handle get() const { return m_object; }

private:
    Handle m_object;
};

// Selects an object into a DC and selects the previous one back when the scope ends.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~Selection() { if (m_previous) SelectObject(m_dc, m_previous); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};
