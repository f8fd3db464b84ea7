/*
 * Finds the region selector of a running program from outside its process, drives it with xdotool
 * mouse input and reads the screen back to check what it draws. The overloads that take a
 * KelvoraProcess reduce it to its process id and call the ones below or above them. A usual pass
 * opens or awaits the selector, drags, and ends when no visible selector is left. Screen checks go
 * through screenPixels, whose pixels are 0x00RRGGBB in rows from the top. Magnifier checks also
 * need a picture of the virtual screen taken beforehand.
 */
#include "RegionSelectorDriver.h"

#include <winternl.h>

#include <cstdint>

#include "Dib.h"
#include "WindowFinder.h"
#include "resources/WindowNames.h"
#include "selectors/LoupeLayout.h"
#include "tests/support/TestWindow.h"

namespace {

const char* const kSelectorClass = REGION_SELECTOR_CLASS;

// Waiting and dragging ask for visible windows; the count includes hidden ones, so a selector
// merely hidden after a drag still shows up there.
WindowQuery selectors(DWORD processId, bool visibleOnly) {
    WindowQuery query;
    query.processId = processId;
    query.className = kSelectorClass;
    query.visibleOnly = visibleOnly;
    return query;
}

// One entry of the GDI handle table that Wine maps into every process (PEB offset 0x94 on 32-bit):
// a freed entry has Unique 0, a stock object the top bit of Type; Flags counts the slot's reuses.
struct GdiEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint16_t unique;
    std::uint64_t user;
};
// The entries are copied as raw bytes from the other process: 8+4+1+1+2+8 leaves no padding, and
// any other size would shift every slot after the first.
static_assert(sizeof(GdiEntry) == 24, "the table's entry layout");

// The live, non-stock objects of Wine's table (24-byte entries) and among them the bitmaps;
// -1 when it cannot be read.
long readGdiTable(HANDLE process, std::vector<DWORD>& bitmaps) {
    constexpr std::uint8_t kBitmap = 9;
    using Query = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    ULONG size = 0;
    if (!query || query(process, ProcessBasicInformation, &info, sizeof info, &size) != 0) return -1;
    DWORD table = 0;
    SIZE_T read = 0;
    // The four bytes read here are an address inside the target process, so the table itself takes
    // a second read.
    if (!ReadProcessMemory(process, reinterpret_cast<char*>(info.PebBaseAddress) + 0x94, &table, sizeof table, &read) ||
        !table)
        return -1;
    // One entry for each value of a 16-bit slot number, 1.5 MB in all. The read succeeds only as a
    // whole; on failure the caller's bitmap list stays as it was.
    std::vector<GdiEntry> entries(0x10000);
    if (!ReadProcessMemory(process, reinterpret_cast<void*>(std::uintptr_t(table)), entries.data(),
                           entries.size() * sizeof(GdiEntry), &read))
        return -1;
    long live = 0;
    bitmaps.clear();
    for (DWORD slot = 0; slot < entries.size(); ++slot) {
        const GdiEntry& e = entries[slot];
        if (e.unique == 0 || (e.type & 0x80)) continue;
        ++live;
        // Slot in the high word, reuse count in the second byte: slot 5 with flags 2 gives
        // 0x00050200. A new bitmap in a reused slot thus differs from the old one when two lists
        // are compared.
        if (e.type == kBitmap) bitmaps.push_back(slot << 16 | DWORD(e.flags) << 8);
    }
    return live;
}

}  // namespace

HWND regionSelector(DWORD processId) { return findWindow(selectors(processId, true)); }

HWND regionSelector(const KelvoraProcess& kelvora) { return regionSelector(GetProcessId(kelvora.handle())); }

int regionSelectorCount(const KelvoraProcess& kelvora) {
    return countWindows(selectors(GetProcessId(kelvora.handle()), false));
}

HWND shownRegionSelector(DWORD processId) {
    HWND window = nullptr;
    if (!waitFor([&] { return (window = regionSelector(processId)) != nullptr; })) return nullptr;
    // X shows the window a moment after Windows does; a click before that lands on what was below.
    pumpMessages(150);
    return window;
}

HWND shownRegionSelector(const KelvoraProcess& kelvora) { return shownRegionSelector(GetProcessId(kelvora.handle())); }

HWND openRegionSelector(const KelvoraProcess& kelvora) {
    if (!pressHotkey({VK_CONTROL, VK_SNAPSHOT})) return nullptr;
    HWND selector = shownRegionSelector(kelvora);
    // Keys pressed through X reach Wine through whichever program has the X focus; until their
    // release is in, the test goes no further (without this wait the dialog tests, run after these
    // in the same Xvfb and prefix, failed until a key-up was sent through X).
    const auto up = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) == 0; };
    if (selector && !waitFor([&] { return up(VK_CONTROL) && up(VK_SNAPSHOT); })) return nullptr;
    return selector;
}

// X counts from the top left of the whole desktop, Windows from the primary monitor. With a
// virtual screen starting at x = -1280, the Windows position -1180 becomes 100.
std::string xPoint(int x, int y) {
    return std::to_string(x - GetSystemMetrics(SM_XVIRTUALSCREEN)) + " " +
           std::to_string(y - GetSystemMetrics(SM_YVIRTUALSCREEN));
}

// The pause is text in seconds for xdotool's sleep. Success means that no visible selector is
// left, which also holds if none was there to begin with, so wait for the selector first.
bool dragRegion(DWORD processId, POINT from, POINT to, const char* pause) {
    const std::string sleep = std::string(" sleep ") + pause + " ";
    if (!xdotool("mousemove " + xPoint(from.x, from.y) + sleep + "mousedown 1" + sleep + "mousemove " +
                 xPoint(to.x, to.y) + sleep + "mouseup 1"))
        return false;
    return waitFor([&] { return regionSelector(processId) == nullptr; });
}

bool dragRegion(const KelvoraProcess& kelvora, POINT from, POINT to, const char* pause) {
    return dragRegion(GetProcessId(kelvora.handle()), from, to, pause);
}

// Leaves the button pressed with the pointer at the end point; the caller has to release it.
bool holdDrag(POINT from, POINT to) {
    return xdotool("mousemove " + xPoint(from.x, from.y) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                   xPoint(to.x, to.y)) &&
           waitFor([&] {
               POINT p;
               return GetCursorPos(&p) && p.x == to.x && p.y == to.y;
           });
}

std::vector<DWORD> screenPixels(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<DWORD> pixels(size_t(w) * h);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, previous);
    BITMAPINFO bi{};
    // The negative height asks for rows from the top, and 32 bits per pixel need no row padding,
    // so pixel (x, y) is at y * w + x.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    GetDIBits(memory, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The fourth byte of a BI_RGB pixel has no defined value; left in, it would spoil comparisons.
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The screen's pixels once they have stopped changing.
std::vector<DWORD> settledPixels(const RECT& area) {
    std::vector<DWORD> last = screenPixels(area), now;
    // Ends at two equal pictures in a row. If the screen is still changing after a second, the
    // latest picture is returned all the same.
    waitFor(
        [&] {
            now = screenPixels(area);
            const bool same = now == last;
            last = now;
            return same;
        },
        1000);
    return last;
}

std::vector<DWORD> virtualScreenPixels() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return screenPixels(RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
}

int mismatchesWithScreen(const std::vector<unsigned char>& dib, const RECT& area) {
    const LONG w = area.right - area.left, h = area.bottom - area.top;
    // A wrong size gives -1, to keep it apart from a count of differing pixels.
    if (dib.size() != 40u + size_t(w) * h * 4 || dibWidth(dib) != w || dibHeight(dib) != h) return -1;
    const std::vector<DWORD> live = screenPixels(area);
    int bad = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            const DWORD p = live[size_t(y) * w + x];
            // RGB() puts red in the low byte, the screen pixels have it in the high one: 0x102030
            // is compared as 0x302010.
            bad += dibPixel(dib, x, y) != RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF);
        }
    return bad;
}

POINT magnifierBelowRight(POINT pointer) {
    const LoupeMetrics m = loupeMetrics(96);
    return POINT{pointer.x + m.gap, pointer.y + m.gap};
}

// The + 1 makes the square's last column lie exactly one gap left of the pointer. With a gap of
// 20, a side of 100 and the pointer at 500, it spans 381 to 480.
POINT magnifierBelowLeft(POINT pointer) {
    const LoupeMetrics m = loupeMetrics(96);
    return POINT{pointer.x - m.gap + 1 - m.side, pointer.y + m.gap};
}

POINT magnifierAboveRight(POINT pointer) {
    const LoupeMetrics m = loupeMetrics(96);
    return POINT{pointer.x + m.gap, pointer.y - m.gap + 1 - m.side};
}

// The frozen picture must cover the whole virtual screen, as virtualScreenPixels returns it; the
// square is the magnifier's top left corner.
int magnifierMismatches(const std::vector<DWORD>& frozen, POINT pointer, POINT square) {
    const LoupeMetrics m = loupeMetrics(96);
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const std::vector<DWORD> shown = screenPixels(RECT{square.x, square.y, square.x + m.side, square.y + m.side});
    const auto at = [&](int x, int y) { return shown[size_t(y) * m.side + x]; };
    const int half = kLoupePixels / 2;
    int bad = 0;
    for (int j = 0; j < kLoupePixels; ++j)
        for (int i = 0; i < kLoupePixels; ++i) {
            const int sx = pointer.x - half + i, sy = pointer.y - half + j;
            // Near a screen edge some cells have no source pixel; they are not judged.
            if (sx < vx || sy < vy || sx >= vx + vw || sy >= vy + vh) continue;
            const DWORD expected = frozen[size_t(sy - vy) * vw + (sx - vx)];
            // Only the inside of a cell is compared: in a cell of 10 pixels, offsets 2 to 8. The
            // white marks checked below lie on cell corners.
            for (int oy = 2; oy < m.cell - 1; ++oy)
                for (int ox = 2; ox < m.cell - 1; ++ox)
                    bad += at(m.border + i * m.cell + ox, m.border + j * m.cell + oy) != expected;
        }
    const int centre = m.border + half * m.cell;
    // The top left corners of the centre cell and of its lower right neighbour must be white. A
    // missing mark adds 1000, which stands out from a few wrong pixels.
    if (at(centre, centre) != 0xFFFFFF || at(centre + m.cell, centre + m.cell) != 0xFFFFFF) bad += 1000;
    return bad;
}

// Looks at the 3 by 3 pixels just under the square: index 0 is the box's corner, index 4 the pixel
// one step in from both edges.
bool magnifierTextBoxShown(POINT square) {
    const LoupeMetrics m = loupeMetrics(96);
    const std::vector<DWORD> box = screenPixels(RECT{square.x, square.y + m.side, square.x + 3, square.y + m.side + 3});
    return box[0] == 0x808080 && box[4] == 0x202020;
}

GuiObjects guiObjects(const KelvoraProcess& kelvora) {
    GuiObjects counts{long(GetGuiResources(kelvora.handle(), GR_GDIOBJECTS)),
                      long(GetGuiResources(kelvora.handle(), GR_USEROBJECTS)),
                      {}};
    // A zero is taken as no answer and counted another way. The bitmap list is filled only here,
    // and the count becomes -1 if the table cannot be read.
    if (counts.gdi == 0) counts.gdi = readGdiTable(kelvora.handle(), counts.bitmaps);
    if (counts.user == 0) {
        WindowQuery everyWindow;
        everyWindow.processId = GetProcessId(kelvora.handle());
        everyWindow.visibleOnly = false;
        everyWindow.withChildren = true;
        // Counts windows alone, hidden and child ones included, so compare it only with counts
        // obtained the same way.
        counts.user = countWindows(everyWindow);
    }
    return counts;
}
