#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

struct Settings;

// Value conversions of the configuration reader. Leading white space is skipped and
// whatever follows the number is ignored; no number (or one out of range) throws
// std::runtime_error("Invalid conversion!").
bool stringToBool(const std::string& text);       // 0 or 1 only
std::int32_t stringToInt(const std::string& text);  // optional sign, 32 signed bits

// Applies every "Key=Value" line of the stream to the record. Lines without a known key
// are ignored; a line whose value does not convert is skipped. Never throws on bad input.
void readConfig(std::istream& in, Settings& settings);

// The sixteen lines of the configuration file, each ended by CR LF.
void writeConfig(std::ostream& out, const Settings& settings);
