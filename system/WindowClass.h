#pragma once
#include <windows.h>

// The window class of the windows that each belong to one object of type Object, the last argument
// of CreateWindowExA. Its procedure keeps the object in GWLP_USERDATA from WM_NCCREATE on and hands
// it every message up to and with WM_NCDESTROY, where it lets go of it, as
// Object::onMessage(HWND, UINT, WPARAM, LPARAM); what comes before (WM_GETMINMAXINFO) goes to
// DefWindowProcA. The first owner registers the class and the last one unregisters it, so every
// object of the type may hold one; they all live on the thread that makes the windows.
template <class Object>
class WindowClass {
public:
    // No cursor: the windows set their own; no background: WM_ERASEBKGND paints none.
    WindowClass(const char* name, HCURSOR cursor, HBRUSH background, HINSTANCE instance = GetModuleHandleA(nullptr))
        : m_name(name), m_instance(instance) {
        if (owners()++ > 0) return;
        WNDCLASSEXA shape{};
        shape.cbSize = sizeof shape;
        shape.lpfnWndProc = procedure;
        shape.hInstance = instance;
        shape.hCursor = cursor;
        shape.hbrBackground = background;
        shape.lpszClassName = name;
        RegisterClassExA(&shape);
    }
    ~WindowClass() {
        if (--owners() == 0) UnregisterClassA(m_name, m_instance);
    }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        auto* object = reinterpret_cast<Object*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (!object) return DefWindowProcA(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return object->onMessage(window, message, wParam, lParam);
    }
    static int& owners() {
        static int count = 0;
        return count;
    }

    const char* m_name;
    HINSTANCE m_instance;
};
