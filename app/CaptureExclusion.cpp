#include "CaptureExclusion.h"

#include "../selectors/WindowSelector.h"
#include "../system/CaptureAffinity.h"
#include "../system/SystemCalls.h"

void CaptureExclusion::exclude(WindowSelector& selector) {
    m_selector = &selector;
    m_window = selector.window();
    m_excludedBySystem = leaveOutOfCaptures(m_window);
}

// Hidden for a moment, the button keeps the activation it may have: hiding an active window would
// activate another one, and under Wine the window then sometimes failed to come back on the screen.
// During a drag it holds the pointer the hand presses: hidden, it would lose it (X ends the press's
// grab when the window leaves the screen) and the drag would never see its release. Then it stays
// shown and only its shape is emptied, so that none of its pixels are on the screen.
CaptureExclusion::Gone CaptureExclusion::leaveForGrab() const {
    Gone gone;
    if (!m_selector) return gone;
    if (!m_excludedBySystem && IsWindowVisible(m_window)) {
        if (m_selector->dragging()) {
            SetWindowRgn(m_window, CreateRectRgn(0, 0, 0, 0), TRUE);  // the system owns the region
            gone.button = ButtonGone::Unshaped;
        } else {
            SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
            gone.button = ButtonGone::Hidden;
        }
    }
    // The frame waits for the compositor's frame itself, and for the screen to show what it covered.
    gone.frame = m_selector->hideFrameForGrab();
    if (gone.button != ButtonGone::No && !gone.frame)
        if (const auto flush = systemCalls().dwmFlush) flush();
    return gone;
}

void CaptureExclusion::comeBack(const Gone& gone) const {
    if (gone.frame) m_selector->showFrameAfterGrab();
    if (gone.button == ButtonGone::Hidden) ShowWindow(m_window, SW_SHOWNOACTIVATE);
    if (gone.button == ButtonGone::Unshaped) {
        SetWindowRgn(m_window, nullptr, TRUE);
        UpdateWindow(m_window);
    }
}
