#include "Gdi.h"

std::vector<RECT> rectanglesOf(HRGN region) {
    std::vector<RECT> rects;
    // 0 when the region is no region; a header alone for an empty one.
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER)) return rects;
    std::vector<std::uint8_t> data(size);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (GetRegionData(region, size, header) != size) return rects;
    // Only as many rectangles as the data holds, whatever the header says.
    const DWORD count = header->rdh.nCount;
    if (header->rdh.iType != RDH_RECTANGLES || count > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) return rects;
    const RECT* first = reinterpret_cast<const RECT*>(header->Buffer);
    rects.assign(first, first + count);
    return rects;
}

GdiObject<HBITMAP> topDownDibSection(int width, int height, std::uint32_t** bits) {
    BITMAPINFO info{};
    // A negative height puts the top row first.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    GdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    *bits = bitmap ? static_cast<std::uint32_t*>(pixels) : nullptr;
    return bitmap;
}
