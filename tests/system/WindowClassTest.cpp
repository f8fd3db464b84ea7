// The window class that hands each window's messages to its object, in this process.
#include "system/WindowClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kClassName = "KLVWindowClassProbe";

// Notes what it is handed; the system answers the rest.
class Probe {
public:
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        messages.push_back(message);
        windows.push_back(window);
        if (message == WM_NCDESTROY) heldAtLastMessage = GetWindowLongPtrA(window, GWLP_USERDATA) != 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND create() {
        return CreateWindowExA(0, kClassName, "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), this);
    }

    std::vector<UINT> messages;
    std::vector<HWND> windows;
    bool heldAtLastMessage = true;
};

bool registered() {
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    return GetClassInfoExA(GetModuleHandleA(nullptr), kClassName, &info) != FALSE;
}

TEST(WindowClass, TheObjectGetsEveryMessageFromNcCreateToNcDestroyWithItsWindow) {
    WindowClass<Probe> windowClass(kClassName, nullptr, nullptr);
    Probe probe;
    const HWND window = probe.create();
    ASSERT_TRUE(window);
    DestroyWindow(window);
    ASSERT_FALSE(probe.messages.empty());
    EXPECT_EQ(probe.messages.front(), UINT(WM_NCCREATE));
    EXPECT_EQ(probe.messages.back(), UINT(WM_NCDESTROY));
    for (HWND w : probe.windows) EXPECT_EQ(w, window);
    EXPECT_FALSE(probe.heldAtLastMessage);
}

TEST(WindowClass, RegisteredWhileAnyOwnerLives) {
    EXPECT_FALSE(registered());
    {
        auto first = std::make_unique<WindowClass<Probe>>(kClassName, nullptr, nullptr);
        WindowClass<Probe> second(kClassName, nullptr, nullptr);
        first.reset();
        EXPECT_TRUE(registered());
        Probe probe;
        const HWND window = probe.create();
        EXPECT_TRUE(window);
        DestroyWindow(window);
    }
    EXPECT_FALSE(registered());
}

}  // namespace
