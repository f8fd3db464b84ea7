#include "WindowSelector.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <windowsx.h>

// A touch or a pen activates a window through this message (Windows 8 and later), not through
// WM_MOUSEACTIVATE; headers for older systems lack it.
#ifndef WM_POINTERACTIVATE
#define WM_POINTERACTIVATE 0x024B
#define PA_NOACTIVATE MA_NOACTIVATE
#endif

#include "../handles/GdiGuards.h"
#include "../handles/Win32Handles.h"
#include "../resources/SelectorArt.h"
#include "../resources/Texts.h"
#include "../resources/WindowNames.h"
#include "../system/Gdi.h"
#include "../system/WindowDpi.h"
#include "FrameWindow.h"
#include "WindowSnapshot.h"

namespace {

const char* const kClassName = WINDOW_SELECTOR_CLASS;
constexpr int kButtonSize = selector_art::kSize;  // at 96 DPI; scaled to the monitor's
constexpr BYTE kButtonAlpha = 204;                // 80 % opaque
// The button never has the keyboard, so during a drag Escape is a hotkey of its own: the system
// consumes it, and the window in front (a menu, a full-screen view the user wants to capture)
// never sees it. Where another program holds a bare Escape, the button looks at the key instead.
constexpr int HOTKEY_ESCAPE = 1;
constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT
constexpr UINT_PTR IDT_ESCAPE_WATCH = 1;
// After a drag that Escape ended, until the key is let go: its repeats stay with the button.
constexpr UINT_PTR IDT_ESCAPE_RELEASE = 2;
// Longer than a keyboard waits before it repeats a held key (Windows' longest setting is 1 s; X's
// default 660 ms).
constexpr DWORD kEscapeRepeatDelayMs = 1100;
constexpr UINT kEscapeWatchMs = 50;

HWND toWindow(WindowId id) { return reinterpret_cast<HWND>(id); }
WindowId toId(HWND window) { return reinterpret_cast<WindowId>(window); }

BOOL CALLBACK visitDescendant(HWND window, LPARAM visit) {
    (*reinterpret_cast<const std::function<void(WindowId)>*>(visit))(toId(window));
    return TRUE;
}

// What the user sees as the desktop is the shell's window and, behind and around its icons, the
// shell's "WorkerW" and "Progman" windows; GetDesktopWindow() lies behind them all.
bool isDesktopWindow(HWND window) {
    if (window == GetDesktopWindow()) return true;
    const HWND shell = GetShellWindow();
    if (!shell) return false;
    if (window == shell) return true;
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "WorkerW") != 0 && lstrcmpA(name, "Progman") != 0) return false;
    DWORD shellProcess = 0, process = 0;
    GetWindowThreadProcessId(shell, &shellProcess);
    GetWindowThreadProcessId(window, &process);
    return process == shellProcess;
}

}  // namespace

const WindowTree& desktopWindowTree() {
    static const WindowTree tree = [] {
        WindowTree t;
        t.rootAt = [](TreePoint p) {
            const HWND window = WindowFromPoint(POINT{p.x, p.y});
            const HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
            return root ? toId(root) : kNoWindow;
        };
        t.isDesktop = [](WindowId w) { return isDesktopWindow(toWindow(w)); };
        t.hasChild = [](WindowId w) { return GetWindow(toWindow(w), GW_CHILD) != nullptr; };
        t.forEachDescendant = [](WindowId w, const std::function<void(WindowId)>& visit) {
            EnumChildWindows(toWindow(w), visitDescendant, reinterpret_cast<LPARAM>(&visit));
        };
        t.windowRect = [](WindowId w) {
            RECT r{};
            GetWindowRect(toWindow(w), &r);
            return TreeRect{r.left, r.top, r.right, r.bottom};
        };
        t.isVisible = [](WindowId w) { return IsWindowVisible(toWindow(w)) != FALSE; };
        return t;
    }();
    return tree;
}

namespace {

// A face of the button drawn for its size from the art description, pixel by pixel.
GdiObject<HBITMAP> drawFace(int size, bool idle) {
    std::uint32_t* bits = nullptr;
    GdiObject<HBITMAP> bitmap = topDownDibSection(size, size, &bits);
    if (!bits) return bitmap;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const selector_art::Rgb c =
                idle ? selector_art::idleColour(x, y, size) : selector_art::faceColour(x, y, size);
            bits[y * size + x] = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
        }
    return bitmap;
}

// The reticle alone as a monochrome cursor: AND bits above XOR bits, black where both are clear.
CursorHandle drawCursor(int size) {
    const int row = (size + 15) / 16 * 2;  // monochrome rows are whole 16-bit words
    std::vector<BYTE> bits(std::size_t(row) * size * 2, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (!selector_art::reticlePixel(x, y, size)) bits[std::size_t(y) * row + x / 8] |= BYTE(0x80 >> (x % 8));
    GdiObject<HBITMAP> mask(CreateBitmap(size, 2 * size, 1, 1, bits.data()));
    const DWORD spot = DWORD(selector_art::hotSpot(size));
    ICONINFO info{FALSE, spot, spot, mask.get(), nullptr};
    return CursorHandle(CreateIconIndirect(&info));
}

LONG clamped(LONG v, LONG low, LONG high) { return v > high ? high : v < low ? low : v; }

// A button on no monitor could be neither seen nor reached: it is made in the primary work area.
POINT reachablePlace(int x, int y) {
    if (MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL)) return POINT{x, y};
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return POINT{clamped(x, work.left, work.right - kButtonSize), clamped(y, work.top, work.bottom - kButtonSize)};
}

// The work area of the monitor that holds most of the button, or of the primary one.
RECT workAreaFor(const RECT& button) {
    HMONITOR monitor = MonitorFromRect(&button, MONITOR_DEFAULTTONULL);
    if (!monitor) monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) return info.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The whole button, at its size for the DPI, inside that work area, where it can be seen and reached.
void keepReachable(HWND button) {
    RECT r{};
    if (!GetWindowRect(button, &r)) return;
    const RECT work = workAreaFor(r);
    const LONG x = clamped(r.left, work.left, work.right - (r.right - r.left));
    const LONG y = clamped(r.top, work.top, work.bottom - (r.bottom - r.top));
    if (x != r.left || y != r.top)
        SetWindowPos(button, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// At the drop: the windows looked at afresh, so the pick is exact, at the point the message
// carries (in the button's client coordinates), not where the pointer has gone meanwhile.
HWND targetAtRelease(HWND button, LPARAM releasedAt) {
    POINT at{GET_X_LPARAM(releasedAt), GET_Y_LPARAM(releasedAt)};
    ClientToScreen(button, &at);
    const HWND target = findTargetWindow(at);
    return target ? target : button;
}

}  // namespace

// What the button shows and what a drag or a move has under way.
struct WindowSelector::Drag {
    explicit Drag(WindowSelector& owner) : selector(owner) {}

    // The button is as large at the monitor's DPI as at 96 DPI on a monitor of 96, and its
    // pictures are drawn for that size. Where the system suggests a place (a new monitor), it goes there.
    void fitToDpi(HWND button, UINT dpi, const RECT* suggested) {
        size = scaledToDpi(kButtonSize, dpi);
        idleImage = drawFace(size, true);
        dragImage = drawFace(size, false);
        dragCursor = drawCursor(size);
        SetWindowPos(button, nullptr, suggested ? suggested->left : 0, suggested ? suggested->top : 0, size, size,
                     (suggested ? 0 : SWP_NOMOVE) | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(button, nullptr, FALSE);
    }

    // The window is gone, and with it every drag and what it showed.
    void forgetButton() {
        frame.hide(false);
        dragCursor = CursorHandle();
        idleImage = GdiObject<HBITMAP>();
        dragImage = GdiObject<HBITMAP>();
        dragging = moving = escapeHotkey = false;
        candidate = nullptr;
    }

    void paint(HWND button) {
        PaintDc dc(button);
        MemoryDc memory(dc.get());
        Selection face(memory.get(), (dragging ? dragImage : idleImage).get());
        BitBlt(dc.get(), 0, 0, size, size, memory.get(), 0, 0, SRCCOPY);
    }

    void start(HWND button) {
        SetCapture(button);
        dragging = true;
        candidate = button;
        // The pointer stays where the hand pressed: the reticle appears there, since the drag
        // cursor's hot spot is its centre. Moving the pointer would take the press's own grab from
        // the button on some systems (Wine), and every later move and the release would go elsewhere.
        savedCursor = SetCursor(dragCursor.get());
        InvalidateRect(button, nullptr, FALSE);
        // Still held from a drag that Escape ended: it is this drag's too.
        KillTimer(button, IDT_ESCAPE_RELEASE);
        if (!escapeHotkey) escapeHotkey = RegisterHotKey(button, HOTKEY_ESCAPE, kNoRepeat, VK_ESCAPE) != FALSE;
        if (!escapeHotkey) SetTimer(button, IDT_ESCAPE_WATCH, kEscapeWatchMs, nullptr);
        snapshot.forget();
    }

    // Only a key held now counts: "pressed since the last call" may be the Escape of another program.
    void watchEscape() {
        if (dragging && selector.keyDown(VK_ESCAPE)) ReleaseCapture();  // ends it as a lost capture
    }

    void giveUpEscape(HWND button) {
        KillTimer(button, IDT_ESCAPE_RELEASE);
        if (escapeHotkey) UnregisterHotKey(button, HOTKEY_ESCAPE);
        escapeHotkey = false;
    }

    // Where the system hands a hotkey's key to the hotkey alone (Wine), the key never shows as down:
    // its repeats, which come within the keyboard's repeat delay of each other, show that it is.
    void escapeCame() { lastEscape = GetTickCount(); }
    bool escapeJustCame() const { return GetTickCount() - lastEscape < kEscapeRepeatDelayMs; }

    void watchEscapeRelease(HWND button) {
        if (!selector.keyDown(VK_ESCAPE) && !escapeJustCame()) giveUpEscape(button);
    }

    // During the drag: what was taken when the pointer entered the window under it.
    HWND targetUnderCursor(HWND button) {
        POINT cursor{};
        GetCursorPos(&cursor);
        const HWND target = toWindow(snapshot.find(TreePoint{cursor.x, cursor.y}));
        return target ? target : button;
    }

    void followCursor(HWND button) {
        const HWND target = targetUnderCursor(button);
        if (target == candidate) return;
        if (target == button) frame.hide(false);
        else frame.show(target, selector.frameBounds(target));
        candidate = target;
    }

    // The button moves itself rather than through the system's move loop, which would activate it.
    void startMove(HWND button, LPARAM pressedAt) {
        SetCapture(button);
        moving = true;
        grip = POINT{GET_X_LPARAM(pressedAt), GET_Y_LPARAM(pressedAt)};
    }

    void followMove(HWND button) {
        POINT cursor{};
        GetCursorPos(&cursor);
        SetWindowPos(button, nullptr, cursor.x - grip.x, cursor.y - grip.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The state goes first: giving up the capture sends WM_CAPTURECHANGED, which ends a move too.
    void endMove(HWND button, bool releaseCapture) {
        moving = false;
        if (releaseCapture) ReleaseCapture();
        keepReachable(button);
    }

    // Back to idle with no frame left on the screen; before a capture, not even in the screen's
    // pixels. The state goes first: giving up the capture sends WM_CAPTURECHANGED, which must not
    // end the drag a second time.
    void end(HWND button, bool releaseCapture, bool beforeCapture = false) {
        dragging = false;
        // A held Escape repeats: given up while the key is down, the hotkey would hand the repeats
        // to the window in front, which the drag kept it from.
        if (escapeHotkey && (selector.keyDown(VK_ESCAPE) || escapeJustCame()))
            SetTimer(button, IDT_ESCAPE_RELEASE, kEscapeWatchMs, nullptr);
        else giveUpEscape(button);
        KillTimer(button, IDT_ESCAPE_WATCH);
        if (releaseCapture) ReleaseCapture();
        SetCursor(savedCursor);
        candidate = button;
        InvalidateRect(button, nullptr, FALSE);
        UpdateWindow(button);  // idle at once, whatever the system does next with the mouse
        frame.hide(beforeCapture);
    }

    WindowSelector& selector;
    CursorHandle dragCursor;
    GdiObject<HBITMAP> idleImage;
    GdiObject<HBITMAP> dragImage;
    int size = kButtonSize;  // of the button and its pictures, in pixels
    bool dragging = false;
    bool moving = false;        // Ctrl+press: the button follows the mouse
    bool escapeHotkey = false;  // Escape is the button's hotkey for this drag
    DWORD lastEscape = 0;       // when the Escape hotkey came last
    POINT grip{};               // where the button was pressed, in its client coordinates
    HWND candidate = nullptr;   // carries the frame; the button itself: no frame
    HCURSOR savedCursor = nullptr;
    FrameWindow frame;  // from a drag's first window to its end
    // Moves during a drag hit-test what was taken when the pointer entered the window under it.
    WindowSnapshot snapshot{desktopWindowTree()};
};

WindowSelector::WindowSelector(KeyState keyState, Bounds bounds)
    : m_windowClass(kClassName, LoadCursorA(nullptr, IDC_ARROW), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
      m_keyState(std::move(keyState)),
      m_bounds(std::move(bounds)),
      m_drag(std::make_unique<Drag>(*this)) {}

WindowSelector::~WindowSelector() {
    if (IsWindow(m_button)) DestroyWindow(m_button);
}

bool WindowSelector::create(HWND owner, UINT pickedMessage, int x, int y, UINT dragMessage) {
    m_ownerWindow = owner;
    m_pickedMessage = pickedMessage;
    m_dragMessage = dragMessage;
    m_createdAt = reachablePlace(x, y);
    // Never activated by a click, a touch or a pen: the user's window keeps the foreground.
    m_button = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName,
                               loadText(IDS_WINDOW_SELECTOR_TITLE).c_str(), WS_POPUP, m_createdAt.x, m_createdAt.y,
                               kButtonSize, kButtonSize, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    SetLayeredWindowAttributes(m_button, 0, kButtonAlpha, LWA_ALPHA);
    assert(m_button && "the window selector's button must exist once created");
    if (!m_button) return false;
    // Its size is known once it exists: at its monitor's DPI.
    keepReachable(m_button);
    m_createdAt = position();
    return true;
}

// Never activated: the user's window keeps the foreground, so Alt+Print still captures it.
void WindowSelector::show() { ShowWindow(m_button, SW_SHOWNOACTIVATE); }

void WindowSelector::hide() { ShowWindow(m_button, SW_HIDE); }

POINT WindowSelector::position() const {
    RECT r;
    if (!GetWindowRect(m_button, &r)) return m_createdAt;
    return POINT{r.left, r.top};
}

bool WindowSelector::dragging() const { return m_drag->dragging; }

bool WindowSelector::hideFrameForGrab() { return m_drag->dragging && m_drag->frame.hideForGrab(); }

void WindowSelector::showFrameAfterGrab() { m_drag->frame.showAfterGrab(); }

RECT WindowSelector::windowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT WindowSelector::frameBounds(HWND window) const {
    return GetAncestor(window, GA_ROOT) == window ? m_bounds(window) : windowRectOf(window);
}

void WindowSelector::tellDrag(bool began) const {
    if (m_dragMessage) SendMessageA(m_ownerWindow, m_dragMessage, began ? 1 : 0, 0);
}

void WindowSelector::select(HWND target) {
    m_selectedWindow = target;
    SendMessageA(m_ownerWindow, m_pickedMessage, 0, 0);
}

LRESULT WindowSelector::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Drag& drag = *m_drag;
    switch (message) {
        case WM_CREATE: drag.fitToDpi(window, dpiOfWindow(window), nullptr); return 0;
        case WM_DPICHANGED:
            drag.fitToDpi(window, LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            keepReachable(window);
            return 0;
        case WM_DESTROY: drag.forgetButton(); return 0;
        case WM_PAINT: drag.paint(window); return 0;
        case WM_LBUTTONDOWN:
            if (drag.dragging || drag.moving) return 0;
            // Ctrl as it was at this press: the key's state now may still carry an earlier chord.
            if (wParam & MK_CONTROL) {
                drag.startMove(window, lParam);
                return 0;
            }
            tellDrag(true);
            drag.start(window);
            return 0;
        case WM_MOUSEMOVE:
            if (drag.dragging) drag.followCursor(window);
            if (drag.moving) drag.followMove(window);
            return 0;
        case WM_LBUTTONUP: {
            if (drag.moving) drag.endMove(window, true);
            // A release that ends no drag (the press was elsewhere) has nothing to undo.
            if (!drag.dragging) return 0;
            const HWND target = targetAtRelease(window, lParam);
            drag.end(window, true, true);
            // Before the capture: the window the user works in is the one in front again, and a
            // window brought forward for its capture gives the foreground back to it.
            tellDrag(false);
            if (target != window) select(target);
            return 0;
        }
        case WM_HOTKEY:
            if (wParam == HOTKEY_ESCAPE) drag.escapeCame();
            if (wParam == HOTKEY_ESCAPE && drag.dragging) {
                drag.end(window, true);
                tellDrag(false);
            }
            return 0;
        case WM_TIMER:
            if (wParam == IDT_ESCAPE_WATCH) drag.watchEscape();
            if (wParam == IDT_ESCAPE_RELEASE) drag.watchEscapeRelease(window);
            return 0;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_POINTERACTIVATE: return PA_NOACTIVATE;
        case WM_CLOSE:
            // The button ends with the program; only the menu hides it.
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_CAPTURECHANGED:
            // Someone took the mouse away (a window popping up, Alt+Tab): the drag ends without a pick.
            if (drag.moving) drag.endMove(window, false);
            if (drag.dragging) {
                drag.end(window, false);
                tellDrag(false);
            }
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND findTargetWindow(POINT point) {
    return toWindow(findTargetWindow(desktopWindowTree(), TreePoint{point.x, point.y}));
}
