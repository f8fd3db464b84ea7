#pragma once
#include <windows.h>

#include <memory>

#include "../handles/GdiGuards.h"
#include "../system/WindowClass.h"

// The region selector: a borderless topmost window over the whole virtual screen that shows the
// screen as it was at `start`, on which the user drags out a rectangle with the left button.
// On release it tells its owner with the message the owner gave; Escape (on release) ends the
// pass quietly. A magnifier beside the pointer shows the pixels round it and the position or the
// size (Z hides and shows it); the arrow keys move the pointer by a pixel (with Shift by ten), and
// Enter takes a corner as a press or a release would.
class RegionSelector {
public:
    RegionSelector();
    ~RegionSelector();
    RegionSelector(const RegionSelector&) = delete;
    RegionSelector& operator=(const RegionSelector&) = delete;

    // Opens a pass; once it has selected, selectedMessage (wParam 0, lParam 0) is sent to owner, and
    // once Escape has ended it without a selection, cancelledMessage, when one is given. While one
    // is open it only brings that window forward. False when no window could be created.
    // passMessage, when given, is sent to owner with wParam 1 before the pass takes the foreground
    // and with wParam 0 once its window is gone (after a selection, Escape, or a failed start),
    // lParam 1 when the pass still had the foreground as it ended.
    bool start(HWND owner, UINT selectedMessage, UINT passMessage = 0, UINT cancelledMessage = 0);
    // Where the choice to show the magnifier is kept: read at each start, changed by Z. Until one
    // is given the selector keeps its own, shown.
    void useMagnifierChoice(bool& shown) { m_magnifierShown = &shown; }
    // The rectangle of the latest completed pass in screen coordinates, right and bottom
    // exclusive; all zero before the first.
    const RECT& selection() const { return m_selection; }
    // While a pass is open: the frozen picture it shows, without its band, magnifier and text, and
    // the part of the screen it covers. Null between passes.
    HDC frozenPicture(RECT& screenArea) const;

private:
    struct Pass;
    friend class WindowClass<RegionSelector>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onCreate();
    void onDestroy(HWND window);
    POINT screenPoint(LPARAM lParam) const;
    void onPress(HWND window, POINT at);
    void onMove(HWND window, POINT at);
    void paint(HWND window);
    void paintPiece(HDC dc, const RECT& clip);
    bool fitBuffer(HDC dc, int width, int height);
    void compose(HDC target, const RECT& clip) const;
    void onRelease(HWND window, POINT at);
    void onKeyDown(HWND window, WPARAM key, LPARAM flags);
    void nudgePointer(HWND window, int dx, int dy);
    void onEnter(HWND window);
    void toggleMagnifier(HWND window);
    void moveMagnifier(HWND window);
    void invalidate(HWND window, RECT screenArea) const;
    void invalidateBandChange(HWND window, const RECT& before, const RECT& after) const;
    void finish(HWND window, POINT at);
    void end(HWND window, bool heldForeground);
    void tellPass(bool began, bool heldForeground = false) const;
    void cancel(HWND window);

    WindowClass<RegionSelector> m_windowClass;
    // The state of the open pass, the frozen picture among it, from `start` to the destruction of
    // its window: between passes nothing of the screen's size is held.
    std::unique_ptr<Pass> m_pass;
    HWND m_selectorWindow = nullptr;
    HWND m_ownerWindow = nullptr;
    UINT m_selectedMessage = 0;
    UINT m_passMessage = 0;
    UINT m_cancelledMessage = 0;
    bool m_ownMagnifierChoice = true;
    bool* m_magnifierShown = &m_ownMagnifierChoice;
    RECT m_selection{0, 0, 0, 0};
    // The virtual screen as the open pass found it, a monitor added or resized since the last.
    int m_width = 0;
    int m_height = 0;
    // Where the virtual screen begins: left of or above the primary monitor it is negative.
    int m_left = 0;
    int m_top = 0;
};
