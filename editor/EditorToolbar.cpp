/*
 * Lays out, paints and hit-tests the editor's strip of buttons. Buttons are plain numbers, tools
 * first, then colours, then line widths, and buttonRect is the one source of their places for
 * painting, clicks and tooltips. The strip doesn't keep what is chosen: the window passes that to
 * paint and interprets the number from buttonAt itself. fitToDpi must run again whenever the
 * window's DPI changes.
 */
#include "EditorToolbar.h"

#include <commctrl.h>

#include <string>

#include "../handles/GdiGuards.h"
#include "../resources/Texts.h"
#include "../system/WindowDpi.h"

namespace {

// The letters follow the order of the Tool values, as paint marks the chosen tool by comparing the
// button with int(tool).
constexpr const char kToolLetters[EditorToolbar::kTools + 1] = "RATHNBC";

// Also the number of wide gaps to the left of the button, which is how buttonRect uses it.
int groupOf(int button) {
    if (button < EditorToolbar::kTools) return 0;
    return button < EditorToolbar::kTools + EditorToolbar::kColours ? 1 : 2;
}

// The colour has red in its third byte and COLORREF in its lowest, so the parts are taken out one
// by one; the top byte is dropped.
COLORREF colorOf(std::uint32_t colour) { return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }

}  // namespace

void EditorToolbar::create(HWND window, UINT dpi) {
    m_window = window;
    m_tips =
        CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, GetModuleHandleA(nullptr), nullptr);
    for (int button = 0; button < kButtons; ++button) {
        // The tooltip texts need consecutive resource numbers in the order of the buttons.
        const std::string tip = loadText(IDS_EDITOR_TIP_FIRST + button);
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        // With TTF_SUBCLASS the tooltip control watches the window's mouse messages itself. The
        // tools have no rectangle until fitToDpi gives them one below.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = window;
        tool.uId = UINT_PTR(button + 1);
        tool.lpszText = const_cast<char*>(tip.c_str());
        SendMessageA(m_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    fitToDpi(dpi);
}

void EditorToolbar::fitToDpi(UINT dpi) {
    m_dpi = dpi;
    m_buttonSize = scaledToDpi(28, dpi);
    m_padding = scaledToDpi(3, dpi);
    m_gap = scaledToDpi(2, dpi);
    m_groupGap = scaledToDpi(12, dpi);
    // The window and the id must equal those given in create, as they identify the tool. Without a
    // tooltip control the loop is skipped, so a toolbar without a window can still be measured.
    for (int button = 0; button < kButtons && m_tips; ++button) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_window;
        tool.uId = UINT_PTR(button + 1);
        tool.rect = buttonRect(button);
        SendMessageA(m_tips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

RECT EditorToolbar::buttonRect(int button) const {
    // At 96 DPI the first colour, button 7, begins at 3 + 7 * 30 + 12 = 225.
    const int left = m_padding + button * (m_buttonSize + m_gap) + groupOf(button) * m_groupGap;
    return RECT{left, m_padding, left + m_buttonSize, m_padding + m_buttonSize};
}

int EditorToolbar::width() const { return buttonRect(kButtons - 1).right + m_padding; }

std::optional<int> EditorToolbar::buttonAt(POINT at) const {
    for (int button = 0; button < kButtons; ++button) {
        const RECT rect = buttonRect(button);
        if (PtInRect(&rect, at)) return button;
    }
    return std::nullopt;
}

void EditorToolbar::paint(HDC dc, Tool tool, int colour, int width) const {
    RECT strip{0, 0, 0, height()};
    GetClientRect(m_window, &strip);
    strip.bottom = height();
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    LOGFONTA font{};
    // A negative height asks for the height of the characters rather than of the whole line cell.
    font.lfHeight = -scaledToDpi(14, m_dpi);
    font.lfWeight = FW_BOLD;
    lstrcpyA(font.lfFaceName, "Tahoma");
    GdiObject<HFONT> letters(CreateFontIndirectA(&font));
    Selection fontChoice(dc, letters.get());
    SetBkMode(dc, TRANSPARENT);
    for (int button = 0; button < kButtons; ++button) {
        RECT rect = buttonRect(button);
        const bool chosen = button == int(tool) || button == kTools + colour || button == kTools + kColours + width;
        // BF_ADJUST shrinks the rectangle to the inside of the edge, so what is drawn next doesn't
        // cover it.
        DrawEdge(dc, &rect, chosen ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (chosen) FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        if (button < kTools) {
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            DrawTextA(dc, &kToolLetters[button], 1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else if (button < kTools + kColours) {
            InflateRect(&rect, -scaledToDpi(3, m_dpi), -scaledToDpi(3, m_dpi));
            GdiObject<HBRUSH> swatch(CreateSolidBrush(colorOf(kColourValues[button - kTools])));
            FillRect(dc, &rect, swatch.get());
            FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        } else {
            const int line = scaledToDpi(kWidthValues[button - kTools - kColours], m_dpi);
            const int middle = (rect.top + rect.bottom) / 2;
            // The bottom adds the whole thickness to the top, so an odd one loses nothing: 3
            // pixels go from middle - 1 to middle + 2.
            RECT bar{rect.left + scaledToDpi(4, m_dpi), middle - line / 2, rect.right - scaledToDpi(4, m_dpi),
                     middle - line / 2 + line};
            FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
}
