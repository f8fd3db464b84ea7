// The settings dialog of the built exe, created in this process from its template, on a display of
// KELVORA_DPI (96, 144 or 192) with Wine's Tahoma in the prefix, which "MS Shell Dlg" with the
// shell-font styles stands for as on Windows: every label fits its control, drawn in the
// control's own font as the control draws it.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "handles/Win32Handles.h"
#include "tests/e2e/KelvoraProcess.h"

namespace {

int dpiOfThisRun() {
    char value[16] = {};
    GetEnvironmentVariableA("KELVORA_DPI", value, sizeof value);
    return std::atoi(value);
}

INT_PTR CALLBACK quietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::string classOf(HWND control) {
    char name[64] = {};
    GetClassNameA(control, name, sizeof name);
    return name;
}

std::string textOf(HWND control) {
    char text[512] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

bool isCheckOrRadio(DWORD style) {
    switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return true;
        default: return false;
    }
}

// What a label needs and what its control gives it, in pixels.
struct Fit {
    SIZE needed{0, 0};
    SIZE room{0, 0};
    std::string face;
};

// A static text wraps at blanks (SS_LEFT and the like): it fits when its lines, broken at the
// control's width, are no wider and no more than the control holds.
// A check box or a radio button draws one line beside its glyph (13 pixels at 96 DPI, as Windows'
// and Wine's are) and half a digit's width apart, with a focus frame of a pixel around the text.
Fit measure(HWND control, int dpi) {
    Fit fit;
    RECT client{};
    GetClientRect(control, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    const std::string text = textOf(control);
    HDC dc = GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    // The family of the font file drawn with; the face name would give back the one asked for.
    char metrics[1024] = {};
    const auto* outline = reinterpret_cast<OUTLINETEXTMETRICA*>(metrics);
    if (GetOutlineTextMetricsA(dc, sizeof metrics, reinterpret_cast<OUTLINETEXTMETRICA*>(metrics)))
        fit.face = metrics + reinterpret_cast<UINT_PTR>(outline->otmpFamilyName);
    RECT drawn{0, 0, client.right, 0};
    if (classOf(control) == "Static") {
        UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
        if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
        DrawTextA(dc, text.c_str(), -1, &drawn, flags);
        fit.room = SIZE{client.right, client.bottom};
    } else {
        INT digit = 0;
        GetCharWidth32A(dc, '0', '0', &digit);
        const int glyph = (13 * dpi + 95) / 96;
        const int beside = glyph + digit / 2 + 2;
        UINT flags = DT_CALCRECT | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
        drawn.right = client.right - beside;
        DrawTextA(dc, text.c_str(), -1, &drawn, flags);
        fit.room = SIZE{client.right - beside, client.bottom};
    }
    fit.needed = SIZE{drawn.right - drawn.left, drawn.bottom - drawn.top};
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return fit;
}

// The dialog in each of its languages, each with its own layout.
class DialogFit : public ::testing::TestWithParam<WORD> {};

TEST_P(DialogFit, EveryLabelFitsItsControlInTheDialogsFont) {
    const int dpi = dpiOfThisRun();
    ASSERT_GE(dpi, 96) << "run with KELVORA_DPI set, in a prefix made with it";
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi);
    ReleaseDC(nullptr, screen);

    const ModuleHandle exe(LoadLibraryExA(kelvoraExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(exe) << kelvoraExePath();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    HRSRC found = FindResourceExA(exe.get(), RT_DIALOG, MAKEINTRESOURCEA(105), GetParam());
    ASSERT_TRUE(found);
    const auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(exe.get(), found)));
    ASSERT_TRUE(dialogTemplate);
    HWND dialog = CreateDialogIndirectParamA(exe.get(), dialogTemplate, nullptr, quietDialog, 0);
    ASSERT_TRUE(dialog);

    int measured = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
        const std::string kind = classOf(control);
        const bool label =
            _stricmp(kind.c_str(), "Static") == 0 || (_stricmp(kind.c_str(), "Button") == 0 && isCheckOrRadio(style));
        if (!label) continue;
        const std::string text = textOf(control);
        SCOPED_TRACE(text);
        const Fit fit = measure(control, dpi);
        EXPECT_EQ(fit.face, "Tahoma");
        EXPECT_LE(fit.needed.cx, fit.room.cx)
            << "needs " << fit.needed.cx << " x " << fit.needed.cy << " of " << fit.room.cx << " x " << fit.room.cy;
        EXPECT_LE(fit.needed.cy, fit.room.cy)
            << "needs " << fit.needed.cx << " x " << fit.needed.cy << " of " << fit.room.cx << " x " << fit.room.cy;
        ++measured;
    }
    // The labels of the template: 12 static texts, 7 check boxes and 3 radio buttons.
    EXPECT_EQ(measured, 22);
    DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogFit,
                         ::testing::Values(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
                                           MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                         [](const ::testing::TestParamInfo<WORD>& info) {
                             return PRIMARYLANGID(info.param) == LANG_GERMAN ? "German" : "English";
                         });

}  // namespace
