#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "../system/WindowClass.h"
#include "WindowTree.h"

// The floating button (32 x 32 pixels at 96 DPI, as large to the eye at any DPI) from which the
// user drags a reticle onto the window to capture. While dragging, the window under the cursor
// carries an inverted frame (a window of our own); the drop stores it as the selected window and
// sends the owner's message; Escape ends the drag without a pick. Ctrl+press moves the button.
class WindowSelector {
public:
    // The system's answer for a key's state, as GetAsyncKeyState gives it: the top bit while the
    // key is down; on Windows the lowest bit also says "pressed at some time since the last call".
    using KeyState = std::function<SHORT(int virtualKey)>;

    // A window's bounds as the screen shows them, in screen coordinates; for top-level windows
    // only: a child control is framed along its window rectangle.
    using Bounds = std::function<RECT(HWND window)>;

    explicit WindowSelector(KeyState keyState = GetAsyncKeyState, Bounds bounds = windowRectOf);
    ~WindowSelector();
    WindowSelector(const WindowSelector&) = delete;
    WindowSelector& operator=(const WindowSelector&) = delete;

    // Creates the button hidden at (x, y), moved as far as needed to lie wholly inside the work
    // area of its monitor (the primary one when it lies on none), as it is after each Ctrl move
    // too. False when the window cannot be created.
    // After each drop on a window the owner gets pickedMessage (sent, wParam and lParam 0) and
    // reads selectedWindow(). dragMessage, when given, is sent to the owner with wParam 1 as a drag
    // of the reticle begins and with wParam 0 as it ends, before the pick's message.
    bool create(HWND owner, UINT pickedMessage, int x, int y, UINT dragMessage = 0);
    void show();
    void hide();
    HWND window() const { return m_button; }
    // Top-left screen corner of the button; where it was created once the window is gone.
    POINT position() const;
    HWND selectedWindow() const { return m_selectedWindow; }
    // A drag holds the pointer the hand presses, from the press to its end.
    bool dragging() const;
    // The frame of a drag under way, off the screen for a grab of ours and back after it; false
    // when there was none to take off (FrameWindow::hideForGrab).
    bool hideFrameForGrab();
    void showFrameAfterGrab();
    // Held down now, by the key-state answer.
    bool keyDown(int virtualKey) const { return (m_keyState(virtualKey) & 0x8000) != 0; }
    // Where the frame of the window goes.
    RECT frameBounds(HWND window) const;
    // GetWindowRect; empty for a window that is gone.
    static RECT windowRectOf(HWND window);

private:
    struct Drag;
    friend class WindowClass<WindowSelector>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void select(HWND target);
    void tellDrag(bool began) const;

    WindowClass<WindowSelector> m_windowClass;
    HWND m_selectedWindow = nullptr;
    HWND m_button = nullptr;
    HWND m_ownerWindow = nullptr;
    POINT m_createdAt{};
    UINT m_pickedMessage = 0;
    UINT m_dragMessage = 0;
    KeyState m_keyState;
    Bounds m_bounds;
    std::unique_ptr<Drag> m_drag;  // the button's pictures and the drag under way
};

// The real windows as the hit test sees them.
const WindowTree& desktopWindowTree();

// The smallest visible window under the screen point, looked at afresh; null where there is no
// window but the desktop.
HWND findTargetWindow(POINT point);
