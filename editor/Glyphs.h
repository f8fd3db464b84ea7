#pragma once
#include <windows.h>

#include <string>

#include "Raster.h"

// The pixels of a text (lines split by '\n') in the system's message font at that DPI; an empty
// text gives an empty coverage one line high.
Coverage textCoverage(const std::string& text, unsigned dpi);

// A step's number, bold, fitting a circle of that diameter.
Coverage numberCoverage(int number, int diameter);

// The height of one line of the message font at that DPI, for the caret.
int textLineHeight(unsigned dpi);
