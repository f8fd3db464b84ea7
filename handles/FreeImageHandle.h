#pragma once
// On Windows, windows.h must come first so that FreeImage takes its types from there.
#include <FreeImage.h>

#include <memory>

struct FreeImageUnloader {
    void operator()(FIBITMAP* bitmap) const {
        if (bitmap) FreeImage_Unload(bitmap);
    }
};

// Owns one FreeImage bitmap for the scope that made it.
using FiBitmapPtr = std::unique_ptr<FIBITMAP, FreeImageUnloader>;
