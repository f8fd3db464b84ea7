/*
 * Runs a popup window on a thread of its own and paints it from a colour function, so that a test
 * can compare the screen with known pixels. The constructor starts the thread and waits on an
 * event until the window is up; work that must run on that thread is then sent to it as a function
 * in a message. The destructor posts a close, which ends the message loop, and joins the thread.
 */
#include "TestWindow.h"

#include <vector>

namespace {
const char* const kClass = "KelvoraTestWindowClass";
const char* const kChildClass = "KelvoraTestChildClass";
constexpr UINT kRunOnThread = WM_APP + 1;  // lParam: the std::function<void()> to run

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

void registerClassOnce() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassExA(&wc);
    wc.lpfnWndProc = childProc;
    wc.lpszClassName = kChildClass;
    RegisterClassExA(&wc);
    done = true;
}
}  // namespace

void pumpMessages(int milliseconds) {
    // The loop's condition reads the difference as signed, so a deadline past the wrap of
    // GetTickCount still works: end 0x10 and now 0xFFFFFFF0 leave 32 ms. With 0 milliseconds the
    // queue is drained once, without a sleep.
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (milliseconds) Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

COLORREF screenPixel(int x, int y) {
    HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return c;
}

HWND TestWindow::addChild(HWND parent, int x, int y, int w, int h, COLORREF colour, bool shown) {
    HWND child = nullptr;
    // A window belongs to the thread that creates it, so the creation runs on the thread of this
    // window, whose loop then serves the child.
    std::function<void()> make = [&] {
        // The parent paints its pattern around its controls, not over them.
        SetWindowLongA(parent, GWL_STYLE, GetWindowLongA(parent, GWL_STYLE) | WS_CLIPCHILDREN);
        child = CreateWindowExA(0, kChildClass, "", WS_CHILD | WS_CLIPSIBLINGS | (shown ? WS_VISIBLE : 0), x, y, w, h,
                                parent, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(child, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        InvalidateRect(child, nullptr, TRUE);
        UpdateWindow(child);
    };
    // SendMessageA returns only after the function has run, so the locals it captured by reference
    // are still alive and child is filled in.
    SendMessageA(m_hwnd, kRunOnThread, 0, reinterpret_cast<LPARAM>(&make));
    return child;
}

TestWindow::TestWindow(int x, int y, int w, int h, Pattern onPaint, Pattern onPrintClient, const char* title,
                       DWORD exStyle)
    : m_paint(std::move(onPaint)), m_printClient(std::move(onPrintClient)), m_w(w), m_h(h) {
    registerClassOnce();
    HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const std::string caption = title;
    m_thread = std::thread([=] { run(x, y, caption.c_str(), exStyle, created); });
    WaitForSingleObject(created, 10000);
    CloseHandle(created);
    SetForegroundWindow(m_hwnd);
    pumpMessages(50);
}

void TestWindow::run(int x, int y, const char* title, DWORD exStyle, HANDLE created) {
    m_hwnd = CreateWindowExA(exStyle, kClass, title, WS_POPUP, x, y, m_w, m_h, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // The window is created with DefWindowProcA and gets its own procedure only after this pointer
    // is stored, so proc finds its object from its first message on.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TestWindow::proc));
    ShowWindow(m_hwnd, SW_SHOW);
    UpdateWindow(m_hwnd);
    // Signalled after UpdateWindow has had the first WM_PAINT handled, with m_hwnd already set for
    // the waiting constructor.
    SetEvent(created);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TestWindow::~TestWindow() {
    // Posted, because DestroyWindow works only on the window's own thread: the default handling of
    // WM_CLOSE destroys it there, WM_DESTROY posts the quit, and run returns. The join keeps the
    // members alive until then.
    if (m_hwnd) PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
    if (m_thread.joinable()) m_thread.join();
    pumpMessages(20);
}

void TestWindow::paintPattern(HDC dc, const Pattern& pattern) const {
    // One DIB for the whole window keeps painting fast and exact.
    std::vector<DWORD> pixels(static_cast<size_t>(m_w) * m_h);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            const COLORREF c = pattern(x, y);
            // COLORREF keeps red in the low byte, a 32-bit DIB keeps blue there: RGB(90, 110, 140)
            // is 0x8C6E5A and becomes 0x5A6E8C.
            pixels[static_cast<size_t>(y) * m_w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = m_w;
    // A negative height makes the first row the top one, matching the pattern's y.
    bi.bmiHeader.biHeight = -m_h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, m_w, m_h, 0, 0, 0, m_h, pixels.data(), &bi, DIB_RGB_COLORS);
}

LRESULT CALLBACK TestWindow::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (self && self->m_paint) self->paintPattern(dc, self->m_paint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case kRunOnThread: (*reinterpret_cast<const std::function<void()>*>(lp))(); return 0;
        case WM_KEYDOWN:
            if (self && wp == VK_ESCAPE) ++self->m_escapeKeyDowns;
            return DefWindowProcA(hwnd, msg, wp, lp);
        // TranslateMessage in run makes these from key presses; Escape yields one too, so it
        // counts here as well as in m_escapeKeyDowns.
        case WM_CHAR:
            if (self) ++self->m_charsTyped;
            return 0;
        case WM_PRINTCLIENT:
            if (self && self->m_printClient) self->paintPattern(reinterpret_cast<HDC>(wp), self->m_printClient);
            return 0;
        default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

bool TestWindow::waitShown(int x, int y, int timeoutMs) const {
    RECT r;
    GetWindowRect(m_hwnd, &r);
    const DWORD end = GetTickCount() + timeoutMs;
    do {
        pumpMessages(10);
        // Calls the pattern on the waiting thread, so m_paint must be set and answer the same on
        // both threads.
        if (screenPixel(r.left + x, r.top + y) == m_paint(x, y)) return true;
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    return false;
}

HWND createOwnerWindow(const char* className, const char* title, WNDPROC procedure, void* self) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);  // fails harmlessly when an earlier test registered it
    HWND owner = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    // Stored after creation, so the procedure still finds null there during messages that
    // CreateWindowExA itself sends, such as WM_CREATE.
    if (owner) SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return owner;
}
