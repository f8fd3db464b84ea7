#pragma once
#include <cstdint>

// What a Print-key combination does; stored as a plain integer in the settings, any value possible.
namespace CaptureAction {
constexpr std::int32_t None = 0;
constexpr std::int32_t ActiveWindow = 1;
constexpr std::int32_t WholeScreen = 2;
constexpr std::int32_t SelectRegion = 3;
}  // namespace CaptureAction
