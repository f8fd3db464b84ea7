/*
 * Runs the window in which a picture is marked up, cropped and handed on. open makes m_markup and
 * then the window; onMessage passes the messages to the handlers. These turn client points into
 * picture pixels with toPicture and change m_markup, and showChanges invalidates the boxes it
 * reports, which the next WM_PAINT draws. m_drag, m_typing and m_selected hold what the user is in
 * the middle of, and the last two refer to shapes by index, so they must follow any change to the
 * list. Once the window closes, m_markup is null.
 */
#include "EditorWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "../handles/GdiGuards.h"
#include "../resources/Texts.h"
#include "../resources/WindowNames.h"
#include "../system/WindowDpi.h"
#include "Glyphs.h"
#include "PictureRaster.h"

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
constexpr double kZoomStep = 1.25, kLeastZoom = 0.05, kMostZoom = 16.0;

// GetKeyState sets the top bit for a key that is down, which makes its SHORT negative.
bool ctrlDown() { return GetKeyState(VK_CONTROL) < 0; }

// The caret sits after the characters before it on its line.
int caretOffset(const std::string& text, size_t caret, unsigned dpi, int& line) {
    const size_t lineStart = text.rfind('\n', caret == 0 ? std::string::npos : caret - 1);
    const size_t from = lineStart == std::string::npos || caret == 0 ? 0 : lineStart + 1;
    line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(caret), '\n'));
    if (caret == from) return 0;
    return textCoverage(text.substr(from, caret - from), dpi).width;
}

}  // namespace

EditorWindow::EditorWindow(Outlet outlet)
    : m_outlet(std::move(outlet)), m_windowClass(EDITOR_WINDOW_CLASS, LoadCursor(nullptr, IDC_ARROW), nullptr) {}

EditorWindow::~EditorWindow() {
    // DestroyWindow sends WM_NCDESTROY before it returns, so onNcDestroy runs while the members
    // still exist.
    if (m_window) DestroyWindow(m_window);
}

void EditorWindow::bringToFront() const {
    if (!m_window) return;
    if (IsIconic(m_window)) ShowWindow(m_window, SW_RESTORE);
    SetForegroundWindow(m_window);
}

// One picture at a time: with a window already open that one comes to the front, the new picture
// isn't used, and the answer is still true. False means that no window is there.
bool EditorWindow::open(Raster picture, unsigned dpi, POINT where, HWND frontBefore) {
    if (m_window) {
        bringToFront();
        return true;
    }
    try {
        m_markup = std::make_unique<Markup>(std::move(picture));
    } catch (const std::bad_alloc&) {
        MessageBoxA(nullptr, loadText(IDS_EDITOR_NO_MEMORY).c_str(), loadText(IDS_EDITOR_TITLE).c_str(),
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    // Two scales are kept apart: m_pictureDpi sizes what is drawn into the picture, m_dpi the
    // toolbar and the scrolling.
    m_pictureDpi = dpi;
    m_frontBefore = frontBefore;
    // Tool, zoom and scroll position start anew for each picture; the colour and the line width
    // stay as they were last chosen.
    m_tool = Tool::Rectangle;
    m_zoom = 1.0;
    m_scrollX = m_scrollY = 0;
    // On the monitor of the region, as large as the picture up to the monitor's work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HMONITOR screen = MonitorFromPoint(where, MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoA(screen, &monitor);
    m_dpi = dpiOfMonitor(screen);
    // A toolbar without a window, used to measure: m_toolbar isn't laid out for this monitor
    // before onCreate.
    EditorToolbar sizing;
    sizing.fitToDpi(m_dpi);
    const Raster& shown = m_markup->composed();
    RECT frame{0, 0, std::max(shown.width, sizing.width()), shown.height + sizing.height()};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const RECT& work = monitor.rcWork;
    const int width = std::min<int>(frame.right - frame.left, work.right - work.left);
    const int height = std::min<int>(frame.bottom - frame.top, work.bottom - work.top);
    // Centred in the work area: a width of 1000 on one of 1920 leaves 460 on the left.
    const int left = work.left + (work.right - work.left - width) / 2,
              top = work.top + (work.bottom - work.top - height) / 2;
    // Messages sent during this call already set m_window, so success is read from there and the
    // returned handle isn't needed. m_markup must exist by now, since those messages can reach
    // handlers that use it.
    CreateWindowExA(0, EDITOR_WINDOW_CLASS, loadText(IDS_EDITOR_TITLE).c_str(), kStyle, left, top, width, height,
                    nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!m_window) {
        m_markup.reset();
        return false;
    }
    // Done while the window is still hidden, so the correction isn't seen.
    fitClientTo(shown.width, shown.height + sizing.height(), work);
    updateScrollBars();
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    UpdateWindow(m_window);
    return true;
}

// The frame's real size is known only once the window exists (its caption, its borders, a menu
// bar of the system's own): the client gets the picture's size, as far as the work area allows.
void EditorWindow::fitClientTo(int width, int height, const RECT& work) {
    RECT client{}, frame{};
    GetClientRect(m_window, &client);
    GetWindowRect(m_window, &frame);
    // What the client area lacks is added to the frame: with 780 pixels of client and 800 wanted,
    // the frame grows by 20. The difference may also be negative and shrink it.
    const int wantedWidth = std::max(width, m_toolbar.width()) - client.right, wantedHeight = height - client.bottom;
    const int frameWidth = std::min<int>(frame.right - frame.left + wantedWidth, work.right - work.left);
    const int frameHeight = std::min<int>(frame.bottom - frame.top + wantedHeight, work.bottom - work.top);
    const int left = work.left + (work.right - work.left - frameWidth) / 2;
    const int top = work.top + (work.bottom - work.top - frameHeight) / 2;
    SetWindowPos(m_window, nullptr, left, top, frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT EditorWindow::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The earliest moment to note the handle, which onCreate and the other handlers rely on.
        // It must go on to DefWindowProcA, whose answer lets the creation proceed.
        case WM_NCCREATE: m_window = window; break;
        case WM_CREATE: onCreate(); return 0;
        case WM_PAINT: paint(); return 0;
        // Says that the background is done: paint fills the whole area itself, and erasing first
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: updateScrollBars(); return 0;
        case WM_LBUTTONDOWN: onPress(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_MOUSEMOVE: onMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_LBUTTONUP: onRelease(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
        case WM_KEYDOWN: onKeyDown(wParam); return 0;
        case WM_CHAR: onChar(wParam); return 0;
        case WM_MOUSEWHEEL: onWheel(wParam, lParam); return 0;
        case WM_HSCROLL: onScroll(SB_HORZ, LOWORD(wParam)); return 0;
        case WM_VSCROLL: onScroll(SB_VERT, LOWORD(wParam)); return 0;
        case WM_SETCURSOR:
            if (onSetCursor(lParam)) return TRUE;
            break;
        case WM_DPICHANGED: onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
        case WM_CLOSE: askToClose(); return 0;
        case WM_NCDESTROY: onNcDestroy(); return 0;
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void EditorWindow::onCreate() {
    // From here on the window's own DPI counts, in place of the monitor's that open used for its
    // estimate.
    m_dpi = dpiOfWindow(m_window);
    m_toolbar.create(m_window, m_dpi);
}

// Nothing of the picture stays: the memory of a 4K picture twice over goes back at once.
void EditorWindow::onNcDestroy() {
    // With the handle cleared, open can make a new window and the destructor doesn't destroy this
    // one again.
    m_window = nullptr;
    m_markup.reset();
    m_typing.reset();
    m_selected.reset();
    m_drag = Drag::None;
    // The window that was in front before may have been closed in the meantime.
    if (m_frontBefore && IsWindow(m_frontBefore)) SetForegroundWindow(m_frontBefore);
    m_frontBefore = nullptr;
}

RECT EditorWindow::canvasRect() const {
    RECT client{};
    GetClientRect(m_window, &client);
    // In a client area lower than the toolbar the canvas becomes empty instead of getting a
    // negative height.
    client.top = std::min<LONG>(client.bottom, m_toolbar.height());
    return client;
}

// Undoes scroll, zoom and crop in turn: at zoom 2, scrolled by 10 with the crop at 100, a point 31
// into the canvas gives (31 + 10) / 2 = 20.5, so pixel 120. std::floor keeps points left of or
// above the picture negative, where a plain conversion would round them to 0. The result may lie
// outside the crop.
POINT EditorWindow::toPicture(POINT client) const {
    const Box& crop = m_markup->crop();
    const RECT canvas = canvasRect();
    return POINT{crop.left + int(std::floor((client.x - canvas.left + m_scrollX) / m_zoom)),
                 crop.top + int(std::floor((client.y - canvas.top + m_scrollY) / m_zoom))};
}

// The way back from toPicture, rounded outwards so that partly covered pixels are included: at
// zoom 1.25 a box from 1 to 2 becomes 1.25 to 2.5, so 1 to 3.
RECT EditorWindow::toClient(const Box& box) const {
    const Box& crop = m_markup->crop();
    const RECT canvas = canvasRect();
    return RECT{canvas.left - m_scrollX + int(std::floor((box.left - crop.left) * m_zoom)),
                canvas.top - m_scrollY + int(std::floor((box.top - crop.top) * m_zoom)),
                canvas.left - m_scrollX + int(std::ceil((box.right - crop.left) * m_zoom)),
                canvas.top - m_scrollY + int(std::ceil((box.bottom - crop.top) * m_zoom))};
}

void EditorWindow::paint() {
    PaintDc paint(m_window);
    const RECT area = paint.area();
    if (area.top < m_toolbar.height()) m_toolbar.paint(paint.get(), m_tool, m_colour, m_width);
    // A paint can still arrive after close has let the picture go; the toolbar is all there is to
    // draw then.
    if (!m_markup) return;
    paintPicture(paint.get(), area);
    paintOverlays(paint.get());
}

// Straight from the composed picture to the window: no third copy of it is made for the screen.
void EditorWindow::paintPicture(HDC dc, const RECT& area) {
    const RECT canvas = canvasRect();
    const Box& crop = m_markup->crop();
    const RECT shown = toClient(crop);
    RECT visible{};
    RECT wanted{};
    IntersectRect(&wanted, &area, &canvas);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, canvas.left, canvas.top, canvas.right, canvas.bottom);
    if (IntersectRect(&visible, &wanted, &shown)) {
        const Raster& composed = m_markup->composed();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = composed.width;
        // A negative height marks the rows as stored from top to bottom.
        info.bmiHeader.biHeight = -composed.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The picture pixels that the visible part shows, whole pixels at the edges.
        const POINT first = toPicture(POINT{visible.left, visible.top});
        // The right and bottom edges lie outside the rectangle, so the last pixel is found one
        // before them; the + 1 below makes the box end exclusive again.
        POINT last = toPicture(POINT{visible.right - 1, visible.bottom - 1});
        const Box source = Box{first.x, first.y, last.x + 1, last.y + 1}.intersection(crop);
        // Computed back from whole picture pixels, so it can reach beyond the visible part. A
        // partial repaint thus lands on the same grid as a full one, and the clip cuts off the
        // rest.
        const RECT target = toClient(source);
        // COLORONCOLOR drops rows and columns when shrinking instead of blending them.
        SetStretchBltMode(dc, COLORONCOLOR);
        if (m_zoom == 1.0)
            SetDIBitsToDevice(dc, target.left, target.top, DWORD(source.width()), DWORD(source.height()), source.left,
                              composed.height - source.bottom, 0, UINT(composed.height), composed.pixels.data(), &info,
                              DIB_RGB_COLORS);
        else
            StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                          source.left, composed.height - source.bottom, source.width(), source.height(),
                          composed.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
    // Beside and below the picture: the window's ground.
    HBRUSH ground = GetSysColorBrush(COLOR_APPWORKSPACE);
    // The two strips don't overlap: with the picture ending at 500 and an area from 0 to 800, the
    // right one covers 500 to 800 over the full height, and the lower one stops at 500.
    RECT right{std::max(shown.right, wanted.left), wanted.top, wanted.right, wanted.bottom};
    RECT below{wanted.left, std::max(shown.bottom, wanted.top), std::min(shown.right, wanted.right), wanted.bottom};
    if (right.left < right.right) FillRect(dc, &right, ground);
    if (below.top < below.bottom) FillRect(dc, &below, ground);
    RestoreDC(dc, saved);
}

// The selection, the crop being dragged and the caret are the window's, never the picture's.
void EditorWindow::paintOverlays(HDC dc) {
    const RECT canvas = canvasRect();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, canvas.left, canvas.top, canvas.right, canvas.bottom);
    // The index is tested against the list because it would otherwise be read past the end.
    if (m_selected && *m_selected < m_markup->shapes().size()) {
        // DrawFocusRect inverts what lies under it, as InvertRect does for the caret, so both
        // depend on the picture having just been painted beneath them.
        RECT frame = toClient(boundsOf(m_markup->shapes()[*m_selected]).inflated(2));
        DrawFocusRect(dc, &frame);
    }
    if (m_cropDraft) {
        RECT frame = toClient(*m_cropDraft);
        DrawFocusRect(dc, &frame);
        // A second frame one pixel further in makes the border of the crop thicker than that of a
        // selection.
        InflateRect(&frame, -1, -1);
        DrawFocusRect(dc, &frame);
    }
    if (m_typing) {
        int line = 0;
        const int offset = caretOffset(m_typing->text, m_typing->caret, m_pictureDpi, line);
        const int lineHeight = textLineHeight(m_pictureDpi);
        const Box caret{m_typing->x + offset, m_typing->y + line * lineHeight, m_typing->x + offset + 1,
                        m_typing->y + (line + 1) * lineHeight};
        RECT bar = toClient(caret);
        // At least two pixels wide, so the caret stays visible when the picture is shown small.
        bar.right = std::max(bar.right, bar.left + 2);
        InvertRect(dc, &bar);
    }
    RestoreDC(dc, saved);
}

void EditorWindow::invalidateBox(const Box& box) {
    // The margin takes in the frames and the caret, which lie slightly outside the boxes they
    // belong to.
    RECT area = toClient(box.inflated(3));
    InvalidateRect(m_window, &area, FALSE);
}

// Only what changed is painted again.
void EditorWindow::showChanges() {
    for (const Box& box : m_markup->takeChanges()) invalidateBox(box);
}

Shape EditorWindow::newShape(Tool tool, POINT from, POINT to) const {
    Shape shape;
    shape.tool = tool;
    shape.fromX = from.x;
    shape.fromY = from.y;
    shape.toX = to.x;
    shape.toY = to.y;
    shape.colour = EditorToolbar::kColourValues[m_colour];
    // Follows the picture's DPI and not the window's, so the same stroke doesn't depend on the
    // monitor or the zoom.
    shape.lineWidth = scaledToDpi(EditorToolbar::kWidthValues[m_width], m_pictureDpi);
    // The highlighter uses lighter shades for places 0 and 4 of kColourValues, red and black.
    // Reordering that table means changing these numbers too.
    if (tool == Tool::Highlighter && m_colour == 0) shape.colour = 0xFFFFA0A0;
    if (tool == Tool::Highlighter && m_colour == 4) shape.colour = 0xFF808080;
    return shape;
}

void EditorWindow::onPress(POINT at) {
    if (!m_markup) return;
    SetFocus(m_window);
    // A click on the toolbar returns before the text being typed or the selection is touched, so
    // the tool or colour can be changed in between.
    if (at.y < m_toolbar.height()) {
        if (const auto button = m_toolbar.buttonAt(at)) chooseButton(*button);
        return;
    }
    const POINT point = toPicture(at);
    if (m_typing) {
        // A press inside the text being typed leaves it going. One outside ends it and, with the
        // text tool, goes on to start the next text there.
        const Box text = m_typing->shape ? boundsOf(m_markup->shapes()[*m_typing->shape]) : Box{};
        if (text.contains(point.x, point.y)) return;
        endTyping();
        if (m_tool != Tool::Text) return;  // the click that ends a text does nothing else
    }
    // Invalidated before the index is forgotten, as the frame's place can't be found afterwards.
    if (m_selected) invalidateBox(boundsOf(m_markup->shapes()[*m_selected]).inflated(2));
    m_selected.reset();
    if (m_tool == Tool::Text) {
        startTyping(point);
        return;
    }
    // These two tools draw over existing shapes, so a press on one begins a new drag instead of
    // picking it up.
    if (m_tool != Tool::Crop && m_tool != Tool::Blacken)
        if (const auto hit = m_markup->shapeAt(point.x, point.y)) {
            m_selected = hit;
            m_markup->beginMove(*hit);
            m_drag = Drag::Move;
            m_dragLast = point;
            // Capture keeps the mouse messages coming while the pointer is outside the window;
            // onRelease gives it back.
            SetCapture(m_window);
            invalidateBox(boundsOf(m_markup->shapes()[*hit]).inflated(2));
            return;
        }
    if (m_tool == Tool::Step) {
        Shape step = newShape(Tool::Step, point, point);
        // A step is placed on the press, without a drag. Its number is one more than the steps
        // already placed, and its glyphs are drawn to fit the circle's diameter.
        step.number = m_markup->stepsPlaced() + 1;
        step.diameter = scaledToDpi(26, m_pictureDpi);
        step.glyphs = numberCoverage(step.number, step.diameter);
        m_markup->place(std::move(step));
        showChanges();
        return;
    }
    m_drag = m_tool == Tool::Crop ? Drag::Crop : Drag::Draw;
    m_dragFrom = m_dragLast = point;
    SetCapture(m_window);
}

void EditorWindow::onMove(POINT at) {
    if (m_drag == Drag::None || !m_markup) return;
    const POINT point = toPicture(at);
    // Several client pixels may show one picture pixel when zoomed in, and moving among them
    // changes nothing.
    if (point.x == m_dragLast.x && point.y == m_dragLast.y) return;
    switch (m_drag) {
        case Drag::Move:
            // Both the old place and the new one need painting, so the box is taken once before
            // the move and once after it.
            invalidateBox(boundsOf(m_markup->shapes()[*m_selected]).inflated(2));
            // Moves by the distance since the last message, which is why m_dragLast must be
            // brought up to date below.
            m_markup->moveBy(*m_selected, point.x - m_dragLast.x, point.y - m_dragLast.y);
            invalidateBox(boundsOf(m_markup->shapes()[*m_selected]).inflated(2));
            break;
        case Drag::Draw: m_markup->showDraft(newShape(m_tool, m_dragFrom, point)); break;
        case Drag::Crop:
            if (m_cropDraft) invalidateBox(*m_cropDraft);
            m_cropDraft = boxBetween(m_dragFrom.x, m_dragFrom.y, point.x, point.y);
            invalidateBox(*m_cropDraft);
            break;
        case Drag::None: break;
    }
    m_dragLast = point;
    showChanges();
}

// A press and release on the same pixel places nothing: a click is not a shape.
void EditorWindow::onRelease(POINT at) {
    if (m_drag == Drag::None || !m_markup) return;
    // Takes in the point of release itself. It must come before m_drag is cleared, since onMove
    // ignores calls without a drag.
    onMove(at);
    const Drag drag = std::exchange(m_drag, Drag::None);
    ReleaseCapture();
    const POINT point = m_dragLast;
    // A drag counts from two picture pixels in either direction: 10 to 11 is still a click, 10 to
    // 12 isn't. m_dragFrom is set for drawing and cropping, and a move of a shape doesn't use this
    // result.
    const bool moved = std::abs(point.x - m_dragFrom.x) > 1 || std::abs(point.y - m_dragFrom.y) > 1;
    if (drag == Drag::Draw) {
        // The draft goes in any case, so a mere click leaves nothing of it behind.
        m_markup->dropDraft();
        if (moved) m_markup->place(newShape(m_tool, m_dragFrom, point));
    }
    if (drag == Drag::Crop) {
        if (m_cropDraft && moved) {
            const Box before = m_markup->crop();
            m_markup->place(newShape(Tool::Crop, m_dragFrom, point));
            // A new crop changes where each picture pixel appears, so the old scroll position
            // means nothing and the whole window is painted.
            if (!(before == m_markup->crop())) {
                m_scrollX = m_scrollY = 0;
                updateScrollBars();
                InvalidateRect(m_window, nullptr, FALSE);
            }
        }
        if (m_cropDraft) invalidateBox(*m_cropDraft);
        m_cropDraft.reset();
    }
    showChanges();
}

void EditorWindow::chooseButton(int button) {
    // Splits the number in the toolbar's order: button 3 is tool 3, button 9 is colour 9 - 7 = 2,
    // and button 14 is width 14 - 7 - 6 = 1.
    if (button < EditorToolbar::kTools) chooseTool(Tool(button));
    else if (button < EditorToolbar::kTools + EditorToolbar::kColours) m_colour = button - EditorToolbar::kTools;
    else m_width = button - EditorToolbar::kTools - EditorToolbar::kColours;
    RECT strip{0, 0, 0, m_toolbar.height()};
    GetClientRect(m_window, &strip);
    strip.bottom = m_toolbar.height();
    InvalidateRect(m_window, &strip, FALSE);
}

void EditorWindow::chooseTool(Tool tool) {
    m_tool = tool;
    RECT strip{0, 0, m_toolbar.width(), m_toolbar.height()};
    InvalidateRect(m_window, &strip, FALSE);
}

void EditorWindow::onKeyDown(WPARAM key) {
    // No keys during a drag: an undo or a delete would change the shapes under the index that
    // onMove goes on using.
    if (!m_markup || m_drag != Drag::None) return;
    // Comes before the tool keys, so that letters don't switch tools while a text is typed; they
    // arrive once more as WM_CHAR for onChar.
    if (m_typing) {
        onTypingKey(key);
        return;
    }
    if (ctrlDown()) {
        switch (key) {
            case 'Z': undo(); break;
            case 'Y': redo(); break;
            case 'C': copyResult(); break;
            case 'S': deliverResult(); break;
            case '0': fitZoom(); break;
            case '1': setZoom(1.0, POINT{0, 0}); break;
            default: break;
        }
        return;
    }
    switch (key) {
        case 'R': chooseTool(Tool::Rectangle); break;
        case 'A': chooseTool(Tool::Arrow); break;
        case 'T': chooseTool(Tool::Text); break;
        case 'H': chooseTool(Tool::Highlighter); break;
        case 'N': chooseTool(Tool::Step); break;
        case 'B': chooseTool(Tool::Blacken); break;
        case 'C': chooseTool(Tool::Crop); break;
        case VK_DELETE: deleteSelected(); break;
        // Uses close and not askToClose, as deliverResult has just marked the edits as delivered.
        case VK_RETURN:
            // Kept open when the result could not be made: the edits are not lost.
            if (deliverResult()) close();
            break;
        case VK_ESCAPE: askToClose(); break;
        default: break;
    }
}

// While a text is typed the keys are its own: tool keys type, Enter breaks the line, Escape ends it.
void EditorWindow::onTypingKey(WPARAM key) {
    Typing& typing = *m_typing;
    // Other Ctrl combinations do nothing here. The control characters that some send as well, such
    // as 3 for Ctrl+C, are dropped by onChar.
    if (ctrlDown()) {
        if (key == 'Z') undo();
        if (key == 'Y') redo();
        return;
    }
    switch (key) {
        case VK_ESCAPE: endTyping(); break;
        case VK_DELETE:
            // Removes the character after the caret, which itself stays in place; Backspace comes
            // through onChar.
            if (typing.caret < typing.text.size()) {
                std::string text = typing.text;
                text.erase(typing.caret, 1);
                retype(std::move(text), typing.caret);
            }
            break;
        case VK_LEFT:
            // The text is passed on unchanged, so retype moves the caret and makes no step to
            // undo.
            if (typing.caret > 0) retype(typing.text, typing.caret - 1);
            break;
        case VK_RIGHT:
            if (typing.caret < typing.text.size()) retype(typing.text, typing.caret + 1);
            break;
        default: break;
    }
}

void EditorWindow::onChar(WPARAM character) {
    if (!m_typing) return;
    Typing& typing = *m_typing;
    std::string text = typing.text;
    size_t caret = typing.caret;
    if (character == '\b') {
        if (caret == 0) return;
        text.erase(--caret, 1);
    } else if (character == '\r') {
        // Inserts at the caret and then moves it behind the new character.
        text.insert(caret++, 1, '\n');
    } else if (character >= 0x20 && character != 0x7F) {
        text.insert(caret++, 1, char(character));
    } else {
        return;
    }
    retype(std::move(text), caret);
}

void EditorWindow::startTyping(POINT picturePoint) {
    // No shape is placed yet, so a text left empty leaves nothing in the picture and no step to
    // undo. The box below is the caret's.
    m_typing = Typing{std::nullopt, picturePoint.x, picturePoint.y, std::string(), 0};
    invalidateBox(
        Box{picturePoint.x, picturePoint.y, picturePoint.x + 2, picturePoint.y + textLineHeight(m_pictureDpi)});
}

// The first character places the text (one step), each further one is a step of its own.
void EditorWindow::retype(std::string text, size_t caret) {
    Typing& typing = *m_typing;
    // The old extent is invalidated before the change, as a text that gets shorter would leave its
    // end on the screen.
    const Box before = typing.shape ? boundsOf(m_markup->shapes()[*typing.shape])
                                    : Box{typing.x, typing.y, typing.x + 2, typing.y + textLineHeight(m_pictureDpi)};
    invalidateBox(before.inflated(2));
    typing.caret = caret;
    if (text != typing.text) {
        Coverage glyphs = textCoverage(text, m_pictureDpi);
        if (!typing.shape) {
            Shape shape = newShape(Tool::Text, POINT{typing.x, typing.y}, POINT{typing.x, typing.y});
            shape.text = text;
            shape.glyphs = std::move(glyphs);
            m_markup->place(std::move(shape));
            // Relies on place having put the new shape at the end of the list.
            typing.shape = m_markup->shapes().size() - 1;
        } else {
            m_markup->retype(*typing.shape, text, std::move(glyphs));
        }
        typing.text = std::move(text);
    }
    // The shape exists by now: a call with unchanged text moves the caret, which needs some text,
    // and text comes with its shape.
    invalidateBox(boundsOf(m_markup->shapes()[*typing.shape]).inflated(2));
    showChanges();
}

// After an undo or a redo the text being typed is what the step left of it.
void EditorWindow::resyncTyping() {
    if (!m_typing || !m_typing->shape) return;
    const auto& shapes = m_markup->shapes();
    const size_t index = *m_typing->shape;
    // After a step the index may point past the end or at another shape, so the shape must be a
    // text that starts at the same point. If it isn't, typing goes on there as if just begun, and
    // the next character places a new shape.
    if (index >= shapes.size() || shapes[index].tool != Tool::Text || shapes[index].fromX != m_typing->x ||
        shapes[index].fromY != m_typing->y) {
        m_typing->shape.reset();
        m_typing->text.clear();
        m_typing->caret = 0;
    } else {
        m_typing->text = shapes[index].text;
        // Undoing the "c" of "abc" with the caret at 3 leaves "ab" and moves the caret to 2.
        m_typing->caret = std::min(m_typing->caret, m_typing->text.size());
    }
}

void EditorWindow::endTyping() {
    if (!m_typing) return;
    // Taken before the reset, which would lose the place of the caret that has to be painted over.
    const Box box = m_typing->shape
                        ? boundsOf(m_markup->shapes()[*m_typing->shape])
                        : Box{m_typing->x, m_typing->y, m_typing->x + 2, m_typing->y + textLineHeight(m_pictureDpi)};
    m_typing.reset();
    invalidateBox(box.inflated(2));
}

void EditorWindow::undo() { step(&Markup::undo); }

void EditorWindow::redo() { step(&Markup::redo); }

// An undo or a redo; a crop that changes shows the whole window anew.
void EditorWindow::step(bool (Markup::*take)()) {
    // A copy and not a reference, because it is compared with the crop after the step has changed
    // it.
    const Box crop = m_markup->crop();
    if (!((*m_markup).*take)()) return;
    // The step may have added or removed shapes, and the old index could name a different one.
    m_selected.reset();
    resyncTyping();
    if (!(crop == m_markup->crop())) {
        updateScrollBars();
        InvalidateRect(m_window, nullptr, FALSE);
    }
    showChanges();
}

void EditorWindow::deleteSelected() {
    if (!m_selected) return;
    // The box has to be read while the shape is still in the list.
    invalidateBox(boundsOf(m_markup->shapes()[*m_selected]).inflated(2));
    m_markup->remove(*m_selected);
    m_selected.reset();
    showChanges();
}

std::optional<Picture> EditorWindow::result() const {
    Picture picture = pictureOf(m_markup->composed(), m_markup->crop(), m_pictureDpi);
    // An empty picture means it could not be made. The user is told here, so callers need no
    // message of their own and just leave the edits alone.
    if (picture.empty()) {
        MessageBoxA(m_window, loadText(IDS_EDITOR_NO_MEMORY).c_str(), loadText(IDS_EDITOR_TITLE).c_str(),
                    MB_OK | MB_ICONWARNING);
        return std::nullopt;
    }
    return picture;
}

void EditorWindow::copyResult() {
    // Copying doesn't count as a delivery, so closing afterwards still asks about undelivered
    // edits.
    if (std::optional<Picture> picture = result()) picture->copyToClipboard(m_outlet.clipboardOwner);
}

// A capture of its own each time: the pipeline names and saves it as it would a region's.
bool EditorWindow::deliverResult() {
    std::optional<Picture> picture = result();
    if (!picture) return false;
    // Marked after the picture has been made, so a failure leaves the edits counted as
    // undelivered.
    m_markup->delivered();
    m_outlet.deliver(std::move(*picture));
    return true;
}

void EditorWindow::askToClose() {
    if (m_typing) endTyping();
    // "No" is the default button, so a hasty Enter keeps the edits.
    if (m_markup && m_markup->changedSinceDelivery() &&
        MessageBoxA(m_window, loadText(IDS_EDITOR_DISCARD).c_str(), loadText(IDS_EDITOR_TITLE).c_str(),
                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    close();
}

// The pictures go before the window does: by the time the window is off the screen, the memory
// they took is back.
void EditorWindow::close() {
    // The typing state and the selection refer to shapes, so they go along with them. Messages
    // that DestroyWindow still sends find m_markup null, which paint, onPress and updateScrollBars
    // test for.
    m_typing.reset();
    m_selected.reset();
    m_drag = Drag::None;
    m_markup.reset();
    DestroyWindow(m_window);
}

void EditorWindow::updateScrollBars() {
    if (!m_window || !m_markup) return;
    const RECT canvas = canvasRect();
    const Box& crop = m_markup->crop();
    // Rounded up so the last partly shown pixel can be reached: 101 pixels at 1.25 make 126.25, so
    // 127.
    const int width = int(std::ceil(crop.width() * m_zoom)), height = int(std::ceil(crop.height() * m_zoom));
    const int pageX = canvas.right - canvas.left, pageY = canvas.bottom - canvas.top;
    // With a width of 1000 and a page of 600 the position ends at 400. A picture smaller than the
    // canvas makes the difference negative, and the outer max turns that into 0.
    m_scrollX = std::max(0, std::min(m_scrollX, width - pageX));
    m_scrollY = std::max(0, std::min(m_scrollY, height - pageY));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The maximum is itself a valid position, hence the - 1. Windows hides a bar whose page covers
    // the whole range.
    info.nMax = width - 1;
    info.nPage = UINT(std::max(0, pageX));
    info.nPos = m_scrollX;
    SetScrollInfo(m_window, SB_HORZ, &info, TRUE);
    info.nMax = height - 1;
    info.nPage = UINT(std::max(0, pageY));
    info.nPos = m_scrollY;
    SetScrollInfo(m_window, SB_VERT, &info, TRUE);
}

void EditorWindow::onScroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_window, bar, &info);
    const int line = scaledToDpi(40, m_dpi);
    int position = info.nPos;
    switch (request) {
        case SB_LINEUP: position -= line; break;
        case SB_LINEDOWN: position += line; break;
        case SB_PAGEUP: position -= int(info.nPage); break;
        case SB_PAGEDOWN: position += int(info.nPage); break;
        case SB_THUMBTRACK:
        // Read from the scroll info because the position in the message itself has just 16 bits.
        case SB_THUMBPOSITION: position = info.nTrackPos; break;
        case SB_TOP: position = 0; break;
        // Further than the view can go; updateScrollBars brings this and any other position back
        // into range.
        case SB_BOTTOM: position = info.nMax; break;
        default: return;
    }
    (bar == SB_HORZ ? m_scrollX : m_scrollY) = position;
    updateScrollBars();
    const RECT canvas = canvasRect();
    InvalidateRect(m_window, &canvas, FALSE);
}

void EditorWindow::onWheel(WPARAM wParam, LPARAM lParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
        POINT around{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Wheel messages carry screen coordinates, unlike the other mouse messages handled here.
        ScreenToClient(m_window, &around);
        setZoom(delta > 0 ? m_zoom * kZoomStep : m_zoom / kZoomStep, around);
        return;
    }
    // Three lines a notch: with lines of 40 pixels a delta of 120 scrolls 120 * 40 * 3 / 120 =
    // 120. Dividing last keeps the smaller deltas of fine wheels from becoming 0.
    m_scrollY -= delta * scaledToDpi(40, m_dpi) * 3 / WHEEL_DELTA;
    updateScrollBars();
    const RECT canvas = canvasRect();
    InvalidateRect(m_window, &canvas, FALSE);
}

// The picture pixel under the pointer stays under it.
void EditorWindow::setZoom(double zoom, POINT around) {
    zoom = std::max(kLeastZoom, std::min(kMostZoom, zoom));
    const RECT canvas = canvasRect();
    // The place under the pointer in unscaled pixels from the crop's corner; it must be worked out
    // before m_zoom changes.
    const double x = (around.x - canvas.left + m_scrollX) / m_zoom, y = (around.y - canvas.top + m_scrollY) / m_zoom;
    m_zoom = zoom;
    // From zoom 1 to 1.25 with the pointer 100 pixels in and no scroll, 100 becomes 125, so the
    // view scrolls by 25.
    m_scrollX = int(std::lround(x * m_zoom)) - (around.x - canvas.left);
    m_scrollY = int(std::lround(y * m_zoom)) - (around.y - canvas.top);
    // Also limits the new position, so near the picture's edges the pixel may move away from the
    // pointer.
    updateScrollBars();
    InvalidateRect(m_window, &canvas, FALSE);
}

// The whole kept part in the window, never larger than its pixels.
void EditorWindow::fitZoom() {
    const RECT canvas = canvasRect();
    const Box& crop = m_markup->crop();
    // A crop of 1600 x 900 in a canvas of 800 x 600 gives 0.5 and about 0.67; the smaller one lets
    // both sides fit.
    const double zoom = std::min(
        {1.0, double(canvas.right - canvas.left) / crop.width(), double(canvas.bottom - canvas.top) / crop.height()});
    // With no scroll the canvas corner is the crop's corner, and setZoom holds that point where it
    // is.
    m_scrollX = m_scrollY = 0;
    setZoom(zoom, POINT{canvas.left, canvas.top});
}

// A monitor of another scale: the toolbar is laid out for it, the picture stays at its pixels.
void EditorWindow::onDpiChanged(UINT dpi, const RECT& suggested) {
    m_dpi = dpi;
    // Laid out before the window is resized, since the WM_SIZE that follows measures the canvas
    // from the toolbar's height.
    m_toolbar.fitToDpi(dpi);
    SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    updateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
}

bool EditorWindow::onSetCursor(LPARAM lParam) {
    // False leaves the cursor to the default handling, here for the frame and below for the
    // toolbar.
    if (LOWORD(lParam) != HTCLIENT) return false;
    POINT at{};
    // WM_SETCURSOR brings no coordinates, so the pointer's position is asked for.
    GetCursorPos(&at);
    ScreenToClient(m_window, &at);
    if (at.y < m_toolbar.height()) return false;
    SetCursor(LoadCursor(nullptr, m_tool == Tool::Text ? IDC_IBEAM : IDC_CROSS));
    return true;
}
