// The small steps of system/ that several folders take, on real GDI objects and real files.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/AnsiPath.h"
#include "system/Gdi.h"
#include "system/ProgramPath.h"
#include "system/SystemCalls.h"
#include "system/VirtualScreen.h"
#include "tests/support/SystemCallOverride.h"

namespace {

BOOL CALLBACK addMonitor(HMONITOR, HDC, LPRECT area, LPARAM all) {
    RECT* united = reinterpret_cast<RECT*>(all);
    UnionRect(united, united, area);
    return TRUE;
}

TEST(VirtualScreen, IsAllMonitorsTogether) {
    RECT monitors{0, 0, 0, 0};
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors)));
    const RECT screen = virtualScreenRect();
    EXPECT_TRUE(EqualRect(&screen, &monitors))
        << screen.left << "," << screen.top << " " << screen.right << "," << screen.bottom;
    EXPECT_EQ(screen.right - screen.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

HRGN regionOf(const std::vector<RECT>& rects) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        HRGN piece = CreateRectRgnIndirect(&r);
        CombineRgn(region, region, piece, RGN_OR);
        DeleteObject(piece);
    }
    return region;
}

TEST(RegionRectangles, MakeUpTheRegionExactly) {
    HRGN gone = CreateRectRgn(0, 0, 10, 10);
    DeleteObject(gone);
    const struct Case {
        const char* what;
        HRGN region;
        size_t fewest, most;  // rectangles
    } cases[] = {
        {"empty", CreateRectRgn(0, 0, 0, 0), 0, 0},
        {"a rectangle", CreateRectRgn(-5, 10, 300, 40), 1, 1},
        {"two apart", CreateRectRgn(0, 0, 0, 0), 2, 2},
        {"an ellipse", CreateEllipticRgn(20, 30, 220, 180), 20, 400},
    };
    {
        HRGN second = CreateRectRgn(100, 100, 120, 130), first = CreateRectRgn(0, 0, 10, 10);
        CombineRgn(cases[2].region, first, second, RGN_OR);
        DeleteObject(first);
        DeleteObject(second);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<RECT> rects = rectanglesOf(c.region);
        EXPECT_GE(rects.size(), c.fewest);
        EXPECT_LE(rects.size(), c.most);
        // The same pixels: nothing lies in one and not the other.
        HRGN rebuilt = regionOf(rects), differ = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(differ, rebuilt, c.region, RGN_XOR), NULLREGION);
        DeleteObject(differ);
        DeleteObject(rebuilt);
        DeleteObject(c.region);
    }
    EXPECT_TRUE(rectanglesOf(gone).empty()) << "a region that is no more";
    EXPECT_TRUE(rectanglesOf(nullptr).empty());
}

TEST(DibSection, ItsFirstRowIsTheTopOne) {
    const struct Case {
        int width, height;
        bool made;
    } cases[] = {{4, 3, true}, {1, 1, true}, {0, 3, false}, {5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::uint32_t* bits = reinterpret_cast<std::uint32_t*>(1);
        GdiObject<HBITMAP> bitmap = topDownDibSection(c.width, c.height, &bits);
        EXPECT_EQ(bool(bitmap), c.made);
        EXPECT_EQ(bits != nullptr, c.made);
        if (!c.made) continue;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap.get());
        const int last = c.width * c.height - 1;
        SetPixel(dc, c.width - 1, c.height - 1, RGB(0, 0, 255));
        SetPixel(dc, 0, 0, RGB(255, 0, 0));
        GdiFlush();
        EXPECT_EQ(bits[0] & 0xFFFFFF, 0xFF0000u) << "the top-left pixel first";
        if (last > 0) {
            EXPECT_EQ(bits[last] & 0xFFFFFF, 0x0000FFu) << "the bottom-right last";
        }
        SelectObject(dc, old);
        DeleteDC(dc);
    }
}

std::string systemAnswer() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length < MAX_PATH ? length : 0);
}

// Wine starts no program from a path past MAX_PATH (CreateProcessW answers ERROR_FILE_NOT_FOUND
// there), so the longer buffers are not tried here: these are the system's whole answers.
TEST(ProgramPath, IsTheSystemsWholeAnswerOrNothing) {
    const std::optional<std::string> program = programPath();
    ASSERT_TRUE(program);
    EXPECT_EQ(*program, systemAnswer());
    EXPECT_NE(GetFileAttributesA(program->c_str()), INVALID_FILE_ATTRIBUTES);
    const std::optional<std::string> kernel = modulePath(GetModuleHandleA("kernel32.dll"));
    ASSERT_TRUE(kernel);
    EXPECT_NE(kernel->find("kernel32"), std::string::npos) << *kernel;
    // No module lies at the address of a stack variable.
    int notAModule = 0;
    EXPECT_FALSE(modulePath(reinterpret_cast<HMODULE>(&notAModule)));
}

// The table of run-time calls: the system's own (Wine has these), a test's stand-in for as long as
// it lives, then the system's again, also after stand-ins of the same entry one inside the other.
LONG WINAPI windows11(OSVERSIONINFOW* version) {
    version->dwMajorVersion = 10;
    version->dwBuildNumber = 22621;
    return 0;
}

TEST(SystemCalls, AStandInHoldsForItsLifeAndTheSystemsCallComesBack) {
    const auto system = systemCalls().rtlGetVersion;
    ASSERT_NE(system, nullptr);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_EQ(system(&version), 0);
    EXPECT_GE(version.dwMajorVersion, 5u);
    EXPECT_NE(systemCalls().printWindow, nullptr);
    {
        const SystemCallOverride played(&SystemCalls::rtlGetVersion, windows11);
        EXPECT_EQ(played.system(), system);
        EXPECT_EQ(systemCalls().rtlGetVersion, windows11);
        {
            const SystemCallOverride none(&SystemCalls::rtlGetVersion, nullptr);
            EXPECT_EQ(systemCalls().rtlGetVersion, nullptr);
        }
        EXPECT_EQ(systemCalls().rtlGetVersion, windows11);
    }
    EXPECT_EQ(systemCalls().rtlGetVersion, system);
}

// A text in a code page only where each character has a form of its own there: best fit would make
// "Łukasz" the name of another user's folder, "Lukasz".
TEST(AnsiPath, ATextFitsACodePageOnlyCharacterForCharacter) {
    const std::wstring sukru = L"C:\\\u015E\u00FCkr\u00FC", lukasz = L"C:\\\u0141ukasz",
                       dmitry = L"C:\\\u0414\u043C\u0438\u0442\u0440\u0438\u0439";
    struct Case {
        UINT codePage;
        std::wstring text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {1252, L"C:\\J\u00FCrgen", std::string("C:\\J\xFCrgen")},
        {1252, sukru, std::nullopt},
        {1252, lukasz, std::nullopt},
        {1252, dmitry, std::nullopt},
        {1254, sukru, std::string("C:\\\xDE\xFCkr\xFC")},                 // Turkish
        {1250, lukasz, std::string("C:\\\xA3ukasz")},                     // Central European
        {1251, dmitry, std::string("C:\\\xC4\xEC\xE8\xF2\xF0\xE8\xE9")},  // Cyrillic
        {1251, sukru, std::nullopt},
        // Windows 10's "UTF-8 for worldwide language support" makes UTF-8 the ANSI code page.
        {CP_UTF8, dmitry, std::string("C:\\\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9")},
        {CP_UTF8, std::wstring(L"C:\\\xD800x"), std::nullopt},  // half a surrogate pair
        {1252, L"", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(exactlyIn(c.codePage, c.text), c.expected);
    }
    EXPECT_EQ(shownAnsi(lukasz), "C:\\?ukasz");  // a question mark, never the look-alike
    EXPECT_EQ(wideFromAnsi("C:\\J\xFCrgen"), L"C:\\J\u00FCrgen");
}

// The short form stands in where the long one does not fit; a volume that keeps no short names
// answers with the long one, and then there is no ANSI path.
DWORD WINAPI madeUpShortName(LPCWSTR, LPWSTR buffer, DWORD size) {
    const wchar_t made[] = L"C:\\__KR~YD3";
    if (size < sizeof made / sizeof made[0]) return sizeof made / sizeof made[0];
    lstrcpyW(buffer, made);
    return sizeof made / sizeof made[0] - 1;
}

DWORD WINAPI longNameBack(LPCWSTR path, LPWSTR buffer, DWORD size) {
    const DWORD length = DWORD(lstrlenW(path));
    if (size <= length) return length + 1;
    lstrcpyW(buffer, path);
    return length;
}

DWORD WINAPI noAnswer(LPCWSTR, LPWSTR, DWORD) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

TEST(AnsiPath, AShortFormStandsInForAPathOutsideTheCodePage) {
    const std::wstring sukru = L"C:\\\u015E\u00FCkr\u00FC";
    using Call = decltype(SystemCalls::getShortPathNameW);
    ASSERT_EQ(GetACP(), 1252u);
    struct Case {
        const char* what;
        Call shortName;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a short name", madeUpShortName, std::string("C:\\__KR~YD3")},
        {"no short names on the volume", longNameBack, std::nullopt},
        {"no answer", noAnswer, std::nullopt},
        {"no such call", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SystemCallOverride<Call> played(&SystemCalls::getShortPathNameW, c.shortName);
        EXPECT_EQ(ansiPath(sukru), c.expected);
        // A path that fits is taken as it is, without asking.
        EXPECT_EQ(ansiPath(L"C:\\J\u00FCrgen\\klv.ini"), std::string("C:\\J\xFCrgen\\klv.ini"));
    }
    EXPECT_EQ(ansiPath(L""), std::nullopt);
}

}  // namespace
