#pragma once
#include <cstdint>

// A rectangle in screen coordinates, right and bottom exclusive; plain numbers, so that the
// configuration file carries one in both builds and every folder may use it.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
