#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "Shape.h"

// The strip of buttons above the picture: the seven tools, the six colours and the two line
// widths, each with its tooltip; laid out for the window's DPI.
class EditorToolbar {
public:
    static constexpr int kTools = 7, kColours = 6, kWidths = 2, kButtons = kTools + kColours + kWidths;
    // Red first.
    static constexpr std::uint32_t kColourValues[kColours] = {0xFFE01010, 0xFFFFE000, 0xFF10A010,
                                                              0xFF1050E0, 0xFF000000, 0xFFFFFFFF};
    static constexpr int kWidthValues[kWidths] = {2, 4};

    // Made once the window exists: the tooltips belong to it.
    void create(HWND window, UINT dpi);
    void fitToDpi(UINT dpi);
    int height() const { return heightFor(m_dpi); }
    // The strip's height at that DPI: the picture begins below it.
    static int heightFor(UINT dpi) { return MulDiv(28 + 2 * 3, int(dpi), 96); }
    int width() const;
    void paint(HDC dc, Tool tool, int colour, int width) const;
    // The button under the client point, if any.
    std::optional<int> buttonAt(POINT at) const;
    RECT buttonRect(int button) const;

private:
    HWND m_window = nullptr;
    HWND m_tips = nullptr;
    int m_buttonSize = 28;
    int m_padding = 3;
    int m_gap = 2;
    int m_groupGap = 12;
    UINT m_dpi = 96;
};
