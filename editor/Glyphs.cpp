#include "Glyphs.h"

#include <algorithm>

#include "../handles/GdiGuards.h"
#include "../system/Gdi.h"
#include "../system/WindowDpi.h"

namespace {

// The message font as the system has it, its height taken to the picture's DPI: a capture of a
// 144-DPI screen gets text as large as that screen's own.
LOGFONTA messageFont(unsigned dpi) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTA font = metrics.lfMessageFont;
    if (font.lfHeight == 0) font.lfHeight = -12;
    font.lfHeight = MulDiv(font.lfHeight, int(dpi), int(systemDpi()));
    // Coverage from grey levels: no ClearType colour fringes in a picture.
    font.lfQuality = ANTIALIASED_QUALITY;
    return font;
}

// White text on black, its red channel the coverage.
Coverage render(const std::string& text, const LOGFONTA& font, int minWidth, int minHeight) {
    Coverage coverage;
    ScreenDc screen;
    MemoryDc dc(screen.get());
    GdiObject<HFONT> made(CreateFontIndirectA(&font));
    Selection fontChoice(dc.get(), made.get());
    RECT size{0, 0, 0, 0};
    const std::string measured = text.empty() || text.back() == '\n' ? text + " " : text;
    DrawTextA(dc.get(), measured.c_str(), int(measured.size()), &size, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    const int width = std::max<int>(minWidth, size.right), height = std::max<int>(minHeight, size.bottom);
    std::uint32_t* bits = nullptr;
    GdiObject<HBITMAP> bitmap = topDownDibSection(width, height, &bits);
    if (!bitmap) return coverage;
    Selection bitmapChoice(dc.get(), bitmap.get());
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), RGB(255, 255, 255));
    RECT area{0, 0, width, height};
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    if (minWidth) format |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    DrawTextA(dc.get(), text.c_str(), int(text.size()), &area, format);
    GdiFlush();
    coverage.width = width;
    coverage.height = height;
    coverage.values.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < coverage.values.size(); ++i) coverage.values[i] = std::uint8_t((bits[i] >> 16) & 0xFF);
    return coverage;
}

}  // namespace

Coverage textCoverage(const std::string& text, unsigned dpi) {
    Coverage coverage = render(text, messageFont(dpi), 0, 0);
    // No empty line is drawn; only its height counts.
    if (text.empty()) std::fill(coverage.values.begin(), coverage.values.end(), std::uint8_t(0));
    return coverage;
}

Coverage numberCoverage(int number, int diameter) {
    LOGFONTA font{};
    font.lfHeight = -diameter * 2 / 3;
    font.lfWeight = FW_BOLD;
    font.lfQuality = ANTIALIASED_QUALITY;
    lstrcpyA(font.lfFaceName, "Arial");
    return render(std::to_string(number), font, diameter, diameter);
}

int textLineHeight(unsigned dpi) { return textCoverage("", dpi).height; }
