#pragma once
// On Windows, windows.h must come first so that FreeImage takes its types from there.
#include <windows.h>
#include <objbase.h>

#include <FreeImage.h>

// FreeImage from construction to destruction, plugins included.
class FreeImageLibrary {
public:
    FreeImageLibrary() { FreeImage_Initialise(FALSE); }
    ~FreeImageLibrary() { FreeImage_DeInitialise(); }
    FreeImageLibrary(const FreeImageLibrary&) = delete;
    FreeImageLibrary& operator=(const FreeImageLibrary&) = delete;
};

// COM on this thread, a single-threaded apartment, for the owner's scope; left only if entered.
class ComApartment {
public:
    ComApartment() : m_entered(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComApartment() {
        if (m_entered) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_entered;
};
