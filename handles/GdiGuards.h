#pragma once
#include <windows.h>

#include "Owned.h"

// Owners for device contexts and GDI objects: each releases what its scope created, on every path.

// A DC that a window lends (GetDC, GetWindowDC) and gets back with ReleaseDC.
template <HDC(WINAPI* Get)(HWND)>
class BorrowedDc {
public:
    explicit BorrowedDc(HWND window = nullptr) : m_window(window), m_dc(Get(window)) {}
    ~BorrowedDc() {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }
    BorrowedDc(const BorrowedDc&) = delete;
    BorrowedDc& operator=(const BorrowedDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};
// The client area of a window, or the screen without a window.
using ScreenDc = BorrowedDc<GetDC>;
// The whole window, frame included.
using WindowDc = BorrowedDc<GetWindowDC>;

// BeginPaint to EndPaint.
class PaintDc {
public:
    explicit PaintDc(HWND window) : m_window(window), m_dc(BeginPaint(window, &m_paint)) {}
    ~PaintDc() { EndPaint(m_window, &m_paint); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC get() const { return m_dc; }
    const RECT& area() const { return m_paint.rcPaint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

struct MemoryDcTraits {
    using Handle = HDC;
    static Handle empty() { return nullptr; }
    static bool close(Handle dc) { return DeleteDC(dc) != FALSE; }
};

// CreateCompatibleDC; kept as a member where a context lives as long as its object.
class MemoryDc : public Owned<MemoryDcTraits> {
public:
    MemoryDc() = default;
    explicit MemoryDc(HDC compatible) : Owned(CreateCompatibleDC(compatible)) {}
};

template <typename H>
struct GdiObjectTraits {
    using Handle = H;
    static Handle empty() { return nullptr; }
    static bool close(Handle object) { return DeleteObject(object) != FALSE; }
};
// Bitmaps, brushes, pens, regions.
template <typename Handle>
using GdiObject = Owned<GdiObjectTraits<Handle>>;

// Selects an object into a DC and selects the previous one back when the scope ends.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (m_previous) SelectObject(m_dc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// A selection that lasts as long as the object that keeps it (a DC holding its bitmap for a
// whole run): it selects the original object back before the DC and bitmap go.
class LastingSelection {
public:
    LastingSelection() = default;
    ~LastingSelection() { undo(); }
    LastingSelection(const LastingSelection&) = delete;
    LastingSelection& operator=(const LastingSelection&) = delete;
    LastingSelection& operator=(LastingSelection&& other) noexcept {
        if (this == &other) return *this;
        undo();
        m_dc = other.m_dc;
        m_original = other.m_original;
        other.m_dc = nullptr;
        other.m_original = nullptr;
        return *this;
    }
    // Selects object into dc; the original of a first selection is kept for undo().
    void select(HDC dc, HGDIOBJ object) {
        HGDIOBJ previous = dc && object ? SelectObject(dc, object) : nullptr;
        if (!m_dc && previous) {
            m_dc = dc;
            m_original = previous;
        }
    }
    void undo() {
        if (m_dc) SelectObject(m_dc, m_original);
        m_dc = nullptr;
        m_original = nullptr;
    }

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_original = nullptr;
};
