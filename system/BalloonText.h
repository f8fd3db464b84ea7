#pragma once
#include <cstddef>
#include <string>

// The shell's balloon holds this many characters of text.
constexpr std::size_t kBalloonChars = 255;

// The text as the balloon can show it: a longer one is cut, and ends in "..." to say so.
std::string cutToBalloon(std::string text);
