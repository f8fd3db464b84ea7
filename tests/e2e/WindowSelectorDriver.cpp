/*
 * Finds the program's window selector button from outside its process, reads its state from screen
 * pixels and drives it with real mouse input. Each helper looks the button up anew and works from
 * its current screen rectangle, so it follows a button that has moved or changed size. The drags
 * build one xdotool command string, start it, then poll the screen, cursor or key state to learn
 * how far the input has got.
 */
#include "WindowSelectorDriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "RegionSelectorDriver.h"
#include "WindowFinder.h"
#include "resources/SelectorArt.h"
#include "resources/WindowNames.h"

// Found by its class, whatever language its title speaks.
HWND selectorButton(const KelvoraProcess& kelvora) {
    WindowQuery query;
    // Keeps out a button of the same class that belongs to another process.
    query.processId = GetProcessId(kelvora.handle());
    query.className = WINDOW_SELECTOR_CLASS;
    query.visibleOnly = false;
    return findWindow(query);
}

RECT windowRect(HWND window) {
    // Stays all zeros when the call fails, as it does for a null window.
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

POINT reticleSpot(const KelvoraProcess& kelvora) {
    const RECT r = windowRect(selectorButton(kelvora));
    const int spot = selector_art::hotSpot(r.right - r.left);
    return POINT{r.left + spot, r.top + spot};
}

bool showsFace(const KelvoraProcess& kelvora, bool idle) {
    const RECT r = windowRect(selectorButton(kelvora));
    // One pixel is enough: column 5 of the art, scaled to the button and rounded down, so at one
    // and a half times the art's size it is column 7.
    const int size = r.right - r.left, x = 5 * size / selector_art::kSize, y = selector_art::hotSpot(size);
    const COLORREF c = screenPixels(RECT{r.left + x, r.top + y, r.left + x + 1, r.top + y + 1})[0];  // on the cross
    const selector_art::Rgb face = selector_art::faceColour(x, y, size);
    // Screen pixels hold red in the high byte, unlike a COLORREF, so the art's colour is packed in
    // that order; the cross itself is black.
    return c == (idle ? 0 : DWORD(face.r) << 16 | face.g << 8 | face.b);
}

int faceMismatches(const KelvoraProcess& kelvora, bool idle) {
    const RECT r = windowRect(selectorButton(kelvora));
    const int size = r.right - r.left;
    const std::vector<DWORD> shown = screenPixels(r);
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const selector_art::Rgb c =
                idle ? selector_art::idleColour(x, y, size) : selector_art::faceColour(x, y, size);
            wrong += shown[size_t(y) * size + x] != (DWORD(c.r) << 16 | DWORD(c.g) << 8 | c.b);
        }
    return wrong;
}

bool dragReticle(const KelvoraProcess& kelvora, std::initializer_list<POINT> path, bool release) {
    const POINT spot = reticleSpot(kelvora);
    std::string moves = "mousemove " + xPoint(spot.x, spot.y) + " mousedown 1 sleep 0.3";
    for (POINT p : path) moves += " mousemove " + xPoint(p.x, p.y) + " sleep 0.3";
    if (release) moves += " mouseup 1";
    // The drag face must be seen first: the button is also idle before the press, so waiting for
    // the idle face alone would succeed too early.
    if (!xdotool(moves) || !waitFor([&] { return showsFace(kelvora, false); })) return false;
    // The path needs at least one point.
    const POINT last = *(path.end() - 1);
    if (!release)
        return waitFor([&] {
            POINT cursor{};
            GetCursorPos(&cursor);
            return cursor.x == last.x && cursor.y == last.y;
        });
    return waitFor([&] { return showsFace(kelvora, true); });
}

std::string glide(POINT from, POINT to) {
    const int dx = to.x - from.x, dy = to.y - from.y;
    // One step per 8 pixels of the longer axis, at least 4: a move by (100, 40) takes 12 steps,
    // the first by (8, 3), and the last lands exactly on the target.
    const int steps = std::max(4, std::max(std::abs(dx), std::abs(dy)) / 8);
    std::string moves;
    for (int i = 1; i <= steps; ++i)
        moves += " mousemove " + xPoint(from.x + dx * i / steps, from.y + dy * i / steps) + " sleep 0.012";
    return moves;
}

bool dragButtonFrom(const KelvoraProcess& kelvora, POINT grip, POINT to, bool release,
                    const std::string& afterRelease) {
    const RECT r = windowRect(selectorButton(kelvora));
    const POINT press{r.left + grip.x, r.top + grip.y};
    // Approaches from below, so the pointer is already moving over the button before the press.
    std::string input = "mousemove " + xPoint(press.x + 6, press.y + 30) + " sleep 0.1" +
                        glide(POINT{press.x + 6, press.y + 30}, press) + " sleep 0.1 mousedown 1 sleep 0.05" +
                        glide(press, to);
    if (release) input += " sleep 0.05 mouseup 1 " + afterRelease;
    const auto buttonDown = [] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; };
    const auto arrived = [&] {
        POINT cursor{};
        GetCursorPos(&cursor);
        return cursor.x == to.x && cursor.y == to.y;
    };
    // xdotool may take a while to start on a busy machine.
    if (!xdotool(input) || !waitFor(buttonDown, 10000)) return false;
    if (!release) return waitFor(arrived, 10000);
    // Commands run after the release may move the pointer on, so its arrival counts only without
    // them.
    return waitFor([&] { return !buttonDown(); }, 10000) && (!afterRelease.empty() || arrived());
}

int mismatchesWithScreen(const std::vector<unsigned char>& dib, HWND window) {
    return mismatchesWithScreen(dib, windowRect(window));
}
