#pragma once
#include <windows.h>

#include <memory>

#include "../system/WindowClass.h"

// The frame that marks the window under the reticle: a topmost popup of our own over the target's
// visible bounds, shaped to the 3-pixel band along the target's outline (its window region where
// it has one) and showing the inverse of what the screen showed there when it appeared. Of a
// target larger than the screen it covers only the part on the screen, and it keeps only the
// pixels under its band; where the memory for them is missing there is no frame. It lets clicks
// through and is never activated; nothing is drawn into the target, so the target needs no
// repaint when the frame goes, and windows drawn by the GPU or framed by the compositor show it too.
class FrameWindow {
public:
    FrameWindow();
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Frames the target, whose visible bounds are given in screen coordinates; a frame shown
    // before moves there, or goes when the new one cannot be made.
    void show(HWND target, const RECT& bounds);
    // Takes the frame away; with waitUncovered, returns once the screen shows again what the frame
    // covered (bounded), so that a capture right after does not see it.
    void hide(bool waitUncovered);
    // Off the screen for a grab of ours, returning once the screen shows what it covered (bounded),
    // and back after it; false when there was nothing to take off: no frame shown, or one that the
    // system leaves out of captures itself.
    bool hideForGrab();
    void showAfterGrab();
    HWND window() const { return m_window; }

private:
    struct Piece;
    struct Covered;
    friend class WindowClass<FrameWindow>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HWND window);
    bool uncovered() const;
    void waitUncovered() const;

    WindowClass<FrameWindow> m_windowClass;
    HWND m_window = nullptr;
    bool m_excludedBySystem = false;     // left out of captures by the system
    std::unique_ptr<Covered> m_covered;  // what the frame shows inverted
};
