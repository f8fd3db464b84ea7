#pragma once
#include <windows.h>

// Sent to the owner after a drop on a window; it reads selectedWindow().
constexpr UINT WM_CAPTURE_SELECTED_WINDOW = WM_USER + 16;  // 1040

// The floating 32 x 32 button from which the user drags a reticle onto the window to capture.
// While dragging, the window under the cursor carries an inverted frame; the drop stores it as the
// selected window and sends WM_CAPTURE_SELECTED_WINDOW to the owner. Ctrl+press moves the button.
class WindowSelector {
public:
    WindowSelector();
    ~WindowSelector();
    WindowSelector(const WindowSelector&) = delete;
    WindowSelector& operator=(const WindowSelector&) = delete;

    // Creates the button hidden at (x, y), or inside the primary monitor's work area when that
    // point lies on no monitor. False when the window cannot be created.
    bool create(HWND owner, int x, int y);
    void show();
    void hide();
    HWND window() const { return m_handlerWindow; }
    // Top-left screen corner of the button; where it was created once the window is gone.
    POINT position() const;
    HWND selectedWindow() const { return m_selectedWindow; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void select(HWND target);

    HWND m_selectedWindow = nullptr;
    HWND m_handlerWindow = nullptr;
    HWND m_ownerWindow = nullptr;
    POINT m_createdAt{};
};

// The smallest visible window under the screen point; null where there is no window but the desktop.
HWND findTargetWindow(POINT point);

// Toggles a 3-pixel inverted band along the window's outline (its window region where it has
// one); the second call restores the screen.
void invertFrame(HWND window);
