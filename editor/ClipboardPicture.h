#pragma once
#include <windows.h>

#include <optional>

#include "DibReader.h"

// The most pixels the editor takes on: an 8K screen (7680 x 4320); larger pictures are refused
// with a message, as the captured picture and the composed one must both fit in memory.
constexpr size_t kMostEditorPixels = size_t(7680) * 4320;

// Whether the clipboard holds a CF_DIB the editor can open (24 or 32 bits, BI_RGB or BI_BITFIELDS).
bool clipboardHoldsEditablePicture(HWND owner);

// The clipboard's picture, or none with the reason.
std::optional<DibPicture> clipboardPicture(HWND owner, DibRefusal& refusal);
