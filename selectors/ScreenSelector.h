#pragma once
#include <windows.h>

#include "../handles/GdiGuards.h"

// Sent (wParam 0, lParam 0) to the owner once per completed pass, after the rectangle is stored.
constexpr UINT WM_REGION_SELECTED = WM_USER + 17;  // 1041

// The region selector: a borderless topmost window over the whole virtual screen that shows the
// screen as it was at `start`, on which the user drags out a rectangle with the left button.
// On release it sends WM_REGION_SELECTED to its owner; Escape (on release) ends the pass quietly.
class ScreenSelector {
public:
    ScreenSelector();
    ~ScreenSelector();
    ScreenSelector(const ScreenSelector&) = delete;
    ScreenSelector& operator=(const ScreenSelector&) = delete;

    // Opens a pass; while one is open it only brings that window forward. False when no window
    // could be created.
    bool start(HWND owner);
    // The rectangle of the latest completed pass in screen coordinates, right and bottom
    // exclusive; all zero before the first.
    const RECT& selection() const { return m_selection; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void fitFrozenImage();
    void paint(HWND window);
    void release(HWND window);

    // Declared in the order of their release in reverse: the selection goes back first.
    MemoryDc m_memoryDC;
    GdiObject<HBITMAP> m_bitmap;
    LastingSelection m_bitmapSelected;
    HWND m_selectorWindow = nullptr;
    HWND m_ownerWindow = nullptr;
    RECT m_selection{0, 0, 0, 0};
    int m_width = 0;
    int m_height = 0;
    // Where the virtual screen begins: left of or above the primary monitor it is negative.
    int m_left = 0;
    int m_top = 0;
};
