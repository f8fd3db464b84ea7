#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "../system/ScreenRect.h"

struct Settings;

// Value conversions of the configuration reader. Leading white space is skipped and
// whatever follows the number is ignored; no number (or one out of range) throws
// std::runtime_error("Invalid conversion!").
bool stringToBool(const std::string& text);         // 0 or 1 only
std::int32_t stringToInt(const std::string& text);  // optional sign, 32 signed bits

// Applies every "Key=Value" line of the stream to the record. Lines without a known key
// are ignored; a line whose value does not convert is skipped. Never throws on bad input.
void readConfig(std::istream& in, Settings& settings);

// The lines of the configuration file, each ended by CR LF: the sixteen options, then
// "LastRegion" when there is a last region, then "RegionMagnifier" when it is off, then
// "CaptureCursor" and "NotifySaved" when they are on.
void writeConfig(std::ostream& out, const Settings& settings);

// The text form of a region, "left,top,right,bottom" in signed decimals. Anything else (a number
// missing or too many, a word, a number beyond 32 bits, no width or height) gives none.
std::optional<ScreenRect> regionFromText(const std::string& text);
std::string regionToText(const ScreenRect& rect);
