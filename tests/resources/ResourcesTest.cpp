// The resources of the built kelvora.exe, read back from the file as the system reads them. The
// ids are written out: they are what other programs and the shell see.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "resources/SelectorArt.h"
#include "tests/e2e/KelvoraProcess.h"

namespace {

// A unique_ptr does not call its deleter for null, so a failed load needs no special case here.
struct ModuleFreer {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModulePtr = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// DestroyMenu takes the pop-ups inside the menu with it, so a handle from GetSubMenu must never
// get a MenuPtr of its own.
struct MenuDestroyer {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuPtr = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

// For icons loaded without LR_SHARED, which belong to the caller.
struct IconDestroyer {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconPtr = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

// Pixels of a bitmap, top-down, as 0x00RRGGBB.
std::vector<std::uint32_t> pixelsOf(HBITMAP bitmap, int width, int height) {
    // The negative height below asks for top-down rows, and 32 bits per pixel leave no padding, so
    // the pixel at (x, y) is element y * width + x.
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, 0xFF000000);
    BITMAPINFOHEADER header{sizeof header, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // A short or failed read gives an empty vector. Callers must check the size before they index
    // it.
    if (rows != height) pixels.clear();
    // The top byte is no colour in a BI_RGB bitmap and may hold anything; cleared, the values
    // compare equal to those of rgbOf.
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The same layout as pixelsOf: r 0x12, g 0x34, b 0x56 gives 0x123456.
std::uint32_t rgbOf(selector_art::Rgb c) { return std::uint32_t(c.r) << 16 | c.g << 8 | c.b; }

// Every test gets a fixture of its own and so opens the exe anew. The helpers copy resource bytes
// into strings, which stay valid apart from the module, while found entries and locked pointers
// live only as long as m_exe.
class Resources : public ::testing::Test {
protected:
    // The module is already loaded by the member initialiser. The check sits here because a fatal
    // assertion needs a void function, and one that fails in SetUp keeps the test body from
    // running with a null module.
    void SetUp() override { ASSERT_TRUE(m_exe) << kelvoraExePath() << " error " << GetLastError(); }

    // The bytes of one resource; empty when it is missing.
    std::string bytes(LPCSTR type, int id) const {
        // No language is named, so the system's own search order picks one. That suits resources
        // that exist in a single language; for texts, menus and dialogs use bytesIn.
        HRSRC found = FindResourceA(m_exe.get(), MAKEINTRESOURCEA(id), type);
        if (!found) return "";
        HGLOBAL loaded = LoadResource(m_exe.get(), found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        // The length comes from SizeofResource, as the data is binary and may hold zero bytes at
        // which a plain C string would end.
        return data ? std::string(static_cast<const char*>(data), SizeofResource(m_exe.get(), found)) : "";
    }

    // The bytes of one resource in one language; empty when it is missing.
    std::string bytesIn(LPCSTR type, int id, WORD language) const {
        // Type comes before name in this call, the reverse of FindResourceA above; swapped
        // arguments would compile and find nothing.
        HRSRC found = FindResourceExA(m_exe.get(), type, MAKEINTRESOURCEA(id), language);
        if (!found) return "";
        HGLOBAL loaded = LoadResource(m_exe.get(), found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        return data ? std::string(static_cast<const char*>(data), SizeofResource(m_exe.get(), found)) : "";
    }

    // A text of the string table in one language, as the ANSI calls hand it out (Windows-1252).
    std::string textIn(UINT id, WORD language) const {
        // Strings are stored in blocks of sixteen, numbered from 1. Id 200 lies in block 200 / 16
        // + 1 = 13 at entry 200 % 16 = 8; id 1044 lies in block 66 at entry 4.
        const std::string block = bytesIn(RT_STRING, int(id / 16 + 1), language);
        const auto* at = reinterpret_cast<const WCHAR*>(block.data());
        const WCHAR* end = at + block.size() / sizeof(WCHAR);
        // An entry is a length word followed by that many UTF-16 units without a terminator, and
        // an unused one is just a zero length. There is no index, so the entries before the wanted
        // one have to be walked.
        for (UINT entry = 0; at < end; ++entry) {
            const std::size_t length = *at++;
            // A length that runs past the block ends the walk before anything beyond it is read.
            if (length > std::size_t(end - at)) break;
            if (entry == id % 16) {
                std::string text(length * 2, '\0');
                // For an entry of length 0 the conversion fails and returns 0, so an empty entry
                // and a missing one both come back as an empty string. CP_ACP makes the result
                // depend on the code page of the system the test runs on.
                const int made =
                    WideCharToMultiByte(CP_ACP, 0, at, int(length), &text[0], int(text.size()), nullptr, nullptr);
                text.resize(std::size_t(made > 0 ? made : 0));
                return text;
            }
            at += length;
        }
        return "";
    }

    // Goes through the raw bytes because LoadMenuA has no parameter for the language. The caller
    // owns the handle and wraps it in a MenuPtr; null means that the menu is missing or could not
    // be built.
    HMENU menuIn(int id, WORD language) const {
        const std::string menu = bytesIn(RT_MENU, id, language);
        return menu.empty() ? nullptr : LoadMenuIndirectA(menu.data());
    }

    // MAKELANGID puts the sublanguage above the low ten bits: 1 << 10 | 7 is 0x0407 for German,
    // and 1 << 10 | 9 is 0x0409 for US English.
    static constexpr WORD kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    static constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

    // As a data file the exe is mapped for its resources only: its code does not run and its
    // imports are not resolved.
    ModulePtr m_exe{LoadLibraryExA(kelvoraExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
};

// Copies instead of casting a pointer, since offsets in packed data need not be aligned. A value
// that would reach past the end comes back as zero, so a truncated resource fails an expectation
// and does not read foreign memory. T must be trivially copyable.
template <typename T>
T readAt(const std::string& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// One entry for each type, name and language together: a menu in two languages gives two entries.
struct TaggedResource {
    std::string type, name;
    WORD language;
};

// A small integer passed in place of a pointer must not be read as text. RT_DIALOG, which is 5,
// becomes "#5", so numbered and named resources compare as strings alike.
std::string resourceName(LPCSTR name) {
    return IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name);
}

// The last step of the enumeration: addTypes calls addNames for each type, which calls addLanguage
// for each name, and this one stores the result. The address of the caller's vector travels
// through all three as a LONG_PTR. The calls return only when the enumeration is over, so a local
// vector lives long enough.
BOOL CALLBACK addLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<TaggedResource>*>(found)->push_back(
        {resourceName(type), resourceName(name), language});
    return TRUE;
}

// TRUE asks for the next name; FALSE would end the enumeration early and leave resources
// unchecked.
BOOL CALLBACK addNames(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    EnumResourceLanguagesA(module, type, name, addLanguage, found);
    return TRUE;
}

BOOL CALLBACK addTypes(HMODULE module, LPSTR type, LONG_PTR found) {
    EnumResourceNamesA(module, type, addNames, found);
    return TRUE;
}

// Every resource is German (the version information says so too), as a resource compiler would
// tag it US English unless told otherwise; the texts, the menu and the dialog also exist in US
// English. The manifest, which holds no text, is neutral.
TEST_F(Resources, EveryResourceIsTaggedGermanAndTheTextsEnglishToo) {
    std::vector<TaggedResource> found;
    EnumResourceTypesA(m_exe.get(), addTypes, reinterpret_cast<LONG_PTR>(&found));
    // Without this an enumeration that found nothing would pass, as the loops below would have
    // nothing to check.
    ASSERT_GE(found.size(), 8u);
    // Kept in the "#number" form of resourceName, because that is how the found types are stored.
    const std::set<std::string> bilingual = {resourceName(RT_STRING), resourceName(RT_MENU), resourceName(RT_DIALOG)};
    const std::string manifest = resourceName(RT_MANIFEST);
    for (const TaggedResource& r : found) {
        SCOPED_TRACE(r.type + " " + r.name);
        if (r.type == manifest) {
            EXPECT_EQ(r.language, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        } else if (bilingual.count(r.type)) {
            EXPECT_TRUE(r.language == kGerman || r.language == kEnglish) << std::hex << r.language;
        } else {
            EXPECT_EQ(r.language, kGerman);
        }
    }
    // Takes the type as the system does, number or name, and converts it again for the comparison.
    const auto has = [&found](LPCSTR type, const std::string& name, WORD language) {
        for (const TaggedResource& r : found)
            if (r.type == resourceName(type) && r.name == name && r.language == language) return true;
        return false;
    };
    // A second pass, since the first only shows that each tag is permitted. Here each German text
    // block, menu and dialog must have an English entry of the same type and name.
    for (const TaggedResource& r : found) {
        if (!bilingual.count(r.type) || r.language != kGerman) continue;
        SCOPED_TRACE(r.type + " " + r.name);
        // Turns the stored form back into what has() expects: "#6" loses its first character,
        // becomes the number 6 and then an integer resource.
        EXPECT_TRUE(has(r.type.c_str()[0] == '#' ? MAKEINTRESOURCEA(std::stoi(r.type.substr(1))) : r.type.c_str(),
                        r.name, kEnglish));
    }
}

TEST_F(Resources, ContextMenuHasItsElevenPositionsWithoutStates) {
    struct Item {
        UINT id;           // 0 for a separator
        const char* text;  // Windows-1252, as the ANSI calls give it
    };
    // Some texts are split after an escape because a hex escape takes in every hex digit that
    // follows: "\xF6" directly before "ffnen" would swallow the two letters f. Before an h, as in
    // "w\xE4hlen", no split is needed.
    const Item items[] = {
        {40012, "Einstellungen..."},
        {40016, "Fensterauswahl anzeigen"},
        {0, nullptr},
        {40010, "Ganzer Bildschirm"},
        {40007, "Bereich w\xE4hlen..."},
        {40020, "Bearbeiten"},
        {0, nullptr},
        {40018,
         "Aufnahmeordner \xF6"
         "ffnen"},
        {0, nullptr},
        {40014,
         "\xDC"
         "ber Kelvora..."},
        {0, nullptr},
        {40002, "Beenden"},
    };
    MenuPtr menu(menuIn(101, kGerman));
    ASSERT_TRUE(menu);
    // The root holds a single entry whose pop-up carries the commands, because a context menu is
    // shown from a pop-up and not from a menu bar.
    ASSERT_EQ(GetMenuItemCount(menu.get()), 1);
    char name[64] = {};
    GetMenuStringA(menu.get(), 0, name, sizeof name, MF_BYPOSITION);
    EXPECT_STREQ(name, "ContextMenu");
    // This handle belongs to the menu above and is freed with it.
    HMENU popup = GetSubMenu(menu.get(), 0);
    ASSERT_TRUE(popup);
    // Fatal, as the loop uses the position as an index into the table; a longer menu would read
    // past its end. The table has twelve rows, four of them separators.
    ASSERT_EQ(GetMenuItemCount(popup), int(sizeof items / sizeof items[0]));
    for (int position = 0; position < GetMenuItemCount(popup); ++position) {
        SCOPED_TRACE(position);
        const Item& expected = items[position];
        char text[64] = {};
        // Set up afresh in every round, because the call overwrites cch with the length of the
        // text it found. cbSize has to be filled in before the call.
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(popup, position, TRUE, &info));
        EXPECT_EQ(info.hSubMenu, nullptr);
        if (!expected.text) {
            // The system reports a separator as disabled whatever the resource says.
            EXPECT_TRUE(info.fType & MFT_SEPARATOR);
            EXPECT_EQ(info.wID, 0u);
            continue;
        }
        EXPECT_EQ(info.fType, UINT(MFT_STRING));
        EXPECT_EQ(info.fState, 0u);  // not checked, not default, not greyed
        EXPECT_EQ(info.wID, expected.id);
        EXPECT_EQ(std::string(text), expected.text);
    }
}

// The program's own texts, each byte as the ANSI calls hand it out (Windows-1252), with the ids
// the code asks for.
TEST_F(Resources, StringTableHoldsEveryTextOfTheProgram) {
    // Each id is looked up by itself, so the rows need no order. A text without a row goes
    // unnoticed here, and a changed text needs its row changed too. The key names follow their
    // offset: 1000 + 0x2C is id 1044.
    const struct {
        UINT id;
        const char* text;
    } texts[] = {
        {200, "Kelvora"},
        {201, "Kelvora l\xE4uft bereits!"},
        {202, "Kann Hauptfenster nicht erzeugen!"},
        {203, "Kelvora - Schwerer Fehler"},
        {204,
         "\xDC"
         "ber Kelvora"},
        // %1: the version, put in by the program.
        {205,
         "   ~~~  Kelvora  ~~~\nVersion %1\n\nEin Bildschirmfoto-Werkzeug des Kelvora-Teams.\nFreie Software unter "
         "der MIT-Lizenz (LICENSE.txt).\n\nDieses Programm verwendet die FreeImage-OpenSource-Bibliothek "
         "(https://freeimage.sourceforge.io)."},
        {206, "Diese Tastenk\xFCrzel sind belegt und wirken nicht: "},
        {207,
         "\nDruck h\xE4lt vermutlich Windows selbst (Einstellungen > Barrierefreiheit > Tastatur: "
         "Bildschirmausschnitt mit der Druck-Taste \xF6"
         "ffnen)."},
        {208, "Druck"},
        {209, "Alt+Druck"},
        {210, "Strg+Druck"},
        {211, "Ordner zum Speichern der Screenshots ausw\xE4hlen:"},
        {212, "Kelvora - Autostart"},
        {213, "Beim Registrieren des Autostarts ist ein Fehler aufgetreten."},
        {214, "Beim Entfernen des Autostarts ist ein Fehler aufgetreten."},
        {250, "Speichern fehlgeschlagen: "},
        {251, "Die Aufnahme liegt in der Zwischenablage."},
        {252, "Kopieren in die Zwischenablage fehlgeschlagen."},
        {253, "Gespeichert: "},
        {254, "Die Aufnahme ist fehlgeschlagen."},
        // %1: the system's message for why the save failed.
        {310, "Windows meldet: %1"},
        // %1: the configuration file's path.
        {258, "Die Einstellungen konnten nicht in %1 gespeichert werden."},
        {220, "Nichts tun"},
        {221, "Aktuelles Fenster kopieren"},
        {222, "Gesamten Bildschirm kopieren"},
        {223, "Bildschirmbereich ausw\xE4hlen"},
        {224, "Letzten Bereich erneut kopieren"},
        {225, "Bildschirm unter dem Mauszeiger kopieren"},
        {226, "Gesamten Bildschirm nach 3 Sekunden kopieren"},
        {227, "Bereich w\xE4hlen und bearbeiten"},
        {2000, "Kelvora \x96 Bearbeiten"},
        {2001, "\xC4nderungen verwerfen?"},
        {2010, "Rechteck (R)"},
        {2015, "Schw\xE4rzen (B)"},
        {2022, "Wei\xDF"},
        {240, "Kelvora - Einstellungen"},
        // %1: the hotkey's name; %2: the character it would take from typing.
        {241,
         "Dieses Tastenk\xFCrzel w\xFCrde die Taste in allen anderen Programmen sperren: %1. Bitte mit Strg oder "
         "Alt kombinieren."},
        {242,
         "Dieses Tastenk\xFCrzel w\xFCrde in allen anderen Programmen das Zeichen \x84%2\x93 sperren, das %1 auf "
         "dieser Tastatur schreibt (Strg+Alt wirkt hier wie Alt Gr).\nBitte eine andere Taste w\xE4hlen oder "
         "Umschalt hinzunehmen."},
        {243, "Diese Tastenk\xFCrzel wirken jetzt: "},
        // %1: the folder, the file in its place, the missing drive.
        {244, "Der Ordner %1 existiert nicht. Soll er angelegt werden?"},
        {245, "Unter %1 liegt eine Datei und kein Ordner.\nBitte einen Ordner zum Speichern angeben."},
        {246, "Das Laufwerk %1 ist nicht vorhanden.\nBitte einen Ordner auf einem vorhandenen Laufwerk angeben."},
        {247, "Der Ordner %1 konnte nicht angelegt werden."},
        // %1: the refused character, its code, the device name.
        {260,
         "Die Namensbasis enth\xE4lt ein Zeichen, das Windows in Dateinamen nicht zul\xE4sst: \x84%1\x93.\nNicht "
         "erlaubt sind \\ / : * ? \" < > | und Steuerzeichen."},
        {262, "Die Namensbasis enth\xE4lt ein Steuerzeichen (Code %1), das Windows in Dateinamen nicht zul\xE4sst."},
        {264,
         "Die Namensbasis beginnt mit einem Ger\xE4tenamen, den Windows vor einem Punkt f\xFCr Dateien sperrt: "
         "\x84%1\x93.\nCON, PRN, AUX, NUL, COM1 bis COM9 und LPT1 bis LPT9 sind vor einem Punkt nicht erlaubt."},
        {270, "Fenster-W\xE4hler"},
        // %1: the saved file's path.
        {2200, "Gespeichert: %1"},
        // The words of a hotkey's name, and at 1000 + the virtual-key code the keys every layout has.
        {280, "Win+"},
        {281, "Strg+"},
        {282, "Umschalt+"},
        {283, "Alt+"},
        {284, "Num "},
        {285, "Taste "},
        {1000 + 0x08,
         "R\xFC"
         "cktaste"},
        {1000 + 0x09, "Tab"},
        {1000 + 0x0D, "Eingabe"},
        {1000 + 0x13, "Pause"},
        {1000 + 0x14, "Feststell"},
        {1000 + 0x1B, "Esc"},
        {1000 + 0x20, "Leertaste"},
        {1000 + 0x21, "Bild auf"},
        {1000 + 0x22, "Bild ab"},
        {1000 + 0x23, "Ende"},
        {1000 + 0x24, "Pos1"},
        {1000 + 0x25, "Nach-links"},
        {1000 + 0x26, "Nach-oben"},
        {1000 + 0x27, "Nach-rechts"},
        {1000 + 0x28, "Nach-unten"},
        {1000 + 0x2C, "Druck"},
        {1000 + 0x2D, "Einfg"},
        {1000 + 0x2E, "Entf"},
        {1000 + 0x5D, "Anwendung"},
        {1000 + 0x6A, "Num *"},
        {1000 + 0x6B, "Num +"},
        {1000 + 0x6C, "Num Trenn"},
        {1000 + 0x6D, "Num -"},
        {1000 + 0x6E, "Num ,"},
        {1000 + 0x6F, "Num /"},
        {1000 + 0x90, "Num"},
        {1000 + 0x91, "Rollen"},
        // The language list of the settings dialog.
        {290, "Automatisch"},
        {291, "Deutsch"},
        {292, "English"},
    };
    for (const auto& expected : texts) {
        SCOPED_TRACE(expected.id);
        // The expected bytes are Windows-1252 while textIn converts to the system's ANSI code
        // page, so the comparison needs a system on which that is 1252.
        EXPECT_EQ(textIn(expected.id, kGerman), expected.text);
    }
}

// Leaves out resources that have a name instead of a number, as they have no id to collect.
BOOL CALLBACK addIntegerName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(found)->push_back(int(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// For RT_STRING these are the numbers of the blocks and not of the texts. A failed enumeration
// also gives an empty vector, so callers assert that there is something in it.
std::vector<int> idsOf(HMODULE module, LPCSTR type) {
    std::vector<int> ids;
    EnumResourceNamesA(module, type, addIntegerName, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// The places of a text, %1 to %9, each as often as it occurs.
std::multiset<char> placeholdersOf(const std::string& text) {
    // A multiset ignores the order, which a translation may change, but keeps the count: "%2 of
    // %1, %1" gives 1, 1, 2. A percent sign at the end or before another character adds nothing.
    std::multiset<char> places;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') places.insert(text[++i]);
    return places;
}

// Holds what the system reports for one position, so that two menus can be compared after
// flattening.
struct MenuItem {
    UINT type, id;
    bool submenu;
    std::string text;
};

// Flattens the menu depth first: a pop-up's entry is followed directly by the entries inside it.
// Two menus of the same structure therefore line up index by index.
std::vector<MenuItem> itemsOf(HMENU menu) {
    std::vector<MenuItem> items;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        // Zeroed for each position, so an entry without a text, such as a separator, yields an
        // empty string. Longer texts are cut at 255 characters.
        char text[256] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, position, TRUE, &info);
        items.push_back({info.fType, info.wID, info.hSubMenu != nullptr, text});
        // The temporary vector lives until the loop ends, so its items can be moved out.
        if (info.hSubMenu)
            for (MenuItem& inner : itemsOf(info.hSubMenu)) items.push_back(std::move(inner));
    }
    return items;
}

// Does nothing of its own, so controls keep the texts and styles the template gave them. TRUE for
// WM_INITDIALOG lets the system set the focus; FALSE for the rest leaves messages to the default
// handling.
INT_PTR CALLBACK quietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Holds no position or size on purpose of comparison: each language may lay out its dialog
// differently.
struct Control {
    int id;
    std::string kind, text;
    LONG style;
};

// Walks the children in z-order, which for a new dialog is the order of the template. That is what
// lets the German and the English controls be paired by index.
std::vector<Control> controlsOf(HWND dialog) {
    std::vector<Control> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char kind[64] = {}, text[512] = {};
        GetClassNameA(c, kind, sizeof kind);
        GetWindowTextA(c, text, sizeof text);
        controls.push_back({GetDlgCtrlID(c), kind, text, GetWindowLongA(c, GWL_STYLE)});
    }
    return controls;
}

// Whatever else is added to the resources, in one language only, is caught here: every text of the
// string table, every menu and every dialog exists in German and in English, with the same ids,
// the same places for the values put in, the same items and the same controls.
TEST_F(Resources, EveryTextMenuAndDialogHasItsTwinInTheOtherLanguage) {
    // The blocks come from the exe and not from a list in the test, so a new text is compared
    // without a change here.
    const std::vector<int> blocks = idsOf(m_exe.get(), RT_STRING);
    ASSERT_FALSE(blocks.empty());
    int compared = 0;
    for (const int block : blocks) {
        // The reverse of the calculation in textIn: block 13 covers the ids 192 to 207.
        for (UINT id = UINT(block - 1) * 16; id < UINT(block) * 16; ++id) {
            const std::string german = textIn(id, kGerman), english = textIn(id, kEnglish);
            // A block always has sixteen entries, used or not. One that is empty in both languages
            // is unused; one that is empty in only one is a missing translation and fails below.
            if (german.empty() && english.empty()) continue;
            SCOPED_TRACE(testing::Message() << "string " << id << ": " << german << " / " << english);
            EXPECT_FALSE(german.empty());
            EXPECT_FALSE(english.empty());
            EXPECT_EQ(placeholdersOf(german), placeholdersOf(english));
            ++compared;
        }
    }
    // Guards against a lookup that finds too little: with every pair skipped as empty, the loop
    // alone would pass.
    EXPECT_GE(compared, 79);

    const std::vector<int> menus = idsOf(m_exe.get(), RT_MENU);
    ASSERT_FALSE(menus.empty());
    for (const int id : menus) {
        SCOPED_TRACE(testing::Message() << "menu " << id);
        MenuPtr german(menuIn(id, kGerman)), english(menuIn(id, kEnglish));
        ASSERT_TRUE(german);
        ASSERT_TRUE(english);
        const std::vector<MenuItem> de = itemsOf(german.get()), en = itemsOf(english.get());
        // Fatal, because the loop below indexes both lists by the length of the German one.
        ASSERT_EQ(de.size(), en.size());
        for (std::size_t i = 0; i < de.size(); ++i) {
            SCOPED_TRACE(de[i].text + " / " + en[i].text);
            EXPECT_EQ(de[i].type, en[i].type);
            if (!de[i].submenu) {  // a pop-up's id is its handle
                EXPECT_EQ(de[i].id, en[i].id);
            }
            EXPECT_EQ(de[i].submenu, en[i].submenu);
            // The wording differs between the languages, so only the presence of a text can be
            // compared.
            EXPECT_EQ(de[i].text.empty(), en[i].text.empty());
        }
    }

    const std::vector<int> dialogs = idsOf(m_exe.get(), RT_DIALOG);
    ASSERT_FALSE(dialogs.empty());
    // Has to come before the first dialog is created: a dialog with a control of an unregistered
    // window class, here the hot key control, is not created at all.
    INITCOMMONCONTROLSEX common{sizeof common, ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&common));
    for (const int id : dialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << id);
        // Index 0 is German and index 1 English, as in the languages array.
        std::vector<Control> both[2];
        std::string captions[2];
        const WORD languages[2] = {kGerman, kEnglish};
        for (int i = 0; i < 2; ++i) {
            // The template is read while the dialog is being created, so the copy must live past
            // that call.
            const std::string bytes = bytesIn(RT_DIALOG, id, languages[i]);
            ASSERT_FALSE(bytes.empty());
            HWND dialog = CreateDialogIndirectParamA(m_exe.get(), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                                     nullptr, quietDialog, 0);
            ASSERT_TRUE(dialog);
            // Controls and caption are read before DestroyWindow, which destroys the child windows
            // along with the dialog.
            both[i] = controlsOf(dialog);
            char caption[256] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            captions[i] = caption;
            DestroyWindow(dialog);
        }
        EXPECT_FALSE(captions[0].empty());
        EXPECT_FALSE(captions[1].empty());
        ASSERT_EQ(both[0].size(), both[1].size());
        for (std::size_t i = 0; i < both[0].size(); ++i) {
            const Control &de = both[0][i], &en = both[1][i];
            SCOPED_TRACE(de.text + " / " + en.text);
            EXPECT_EQ(de.id, en.id);
            EXPECT_EQ(de.kind, en.kind);
            EXPECT_EQ(de.style, en.style);
            EXPECT_EQ(de.text.empty(), en.text.empty());
        }
    }
}

// The English menu says what a Windows program says.
TEST_F(Resources, EnglishContextMenuNamesTheCommandsAsWindowsProgramsDo) {
    MenuPtr menu(menuIn(101, kEnglish));
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu.get(), 0);
    ASSERT_TRUE(popup);
    // Starts at the pop-up and not at the root, so the first item is the first command.
    const std::vector<MenuItem> items = itemsOf(popup);
    const std::pair<UINT, const char*> expected[] = {
        {40012, "Settings..."},
        {40016, "Show window selector"},
        {0, ""},
        {40010, "Capture whole screen"},
        {40007, "Select region..."},
        {40020, "Edit"},
        {0, ""},
        {40018, "Open capture folder"},
        {0, ""},
        {40014, "About Kelvora..."},
        {0, ""},
        {40002, "Exit"},
    };
    // Fatal for the sake of the index below. Separators are rows as well, with id 0 and an empty
    // text.
    ASSERT_EQ(items.size(), sizeof expected / sizeof expected[0]);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, expected[i].first);
        EXPECT_EQ(items[i].text, expected[i].second);
    }
    // Samples from the English string table, written as base plus offset: 220 + 2 is an action in
    // the dialog's lists, and 1000 + 0x2C is the name of a key.
    EXPECT_EQ(textIn(220 + 2, kEnglish), "Copy whole screen");
    EXPECT_EQ(textIn(1000 + 0x2C, kEnglish), "Print");
    EXPECT_EQ(textIn(281, kEnglish), "Ctrl+");
}

TEST_F(Resources, IconGroupHasEverySizeTheShellAsksForAt8And32Bits) {
    const std::string group = bytes(RT_GROUP_ICON, 102);
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(readAt<std::uint16_t>(group, 0), 0);
    EXPECT_EQ(readAt<std::uint16_t>(group, 2), 1);  // icons, not cursors
    const unsigned count = readAt<std::uint16_t>(group, 4);
    // A header of 6 bytes and 14 for each image: the 14 images expected below make 6 + 14 * 14 =
    // 202 bytes.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<std::pair<int, int>> found;
    for (unsigned i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Within an entry the width is at 0, the height at 1, the bit depth at 6, the size in
        // bytes at 8 and the id of the image at 12. The third entry starts at 6 + 14 * 2 = 34.
        const std::size_t entry = 6 + 14 * i;  // GRPICONDIRENTRY, packed
        const int width = readAt<std::uint8_t>(group, entry), height = readAt<std::uint8_t>(group, entry + 1);
        const int bits = readAt<std::uint16_t>(group, entry + 6);
        EXPECT_EQ(width, height);
        found.insert({width, bits});
        // The image itself: a DIB twice as high as wide (colour rows, then the AND mask).
        const std::string image = bytes(RT_ICON, readAt<std::uint16_t>(group, entry + 12));
        // The directory must agree with the image it points to. The header of the image has its
        // width at 4, its height at 8 and its bit depth at 14. A missing image reads as empty and
        // zero, so it fails here without a bad access.
        EXPECT_EQ(image.size(), readAt<std::uint32_t>(group, entry + 8));
        EXPECT_EQ(readAt<std::int32_t>(image, 4), width);
        EXPECT_EQ(readAt<std::int32_t>(image, 8), 2 * height);
        EXPECT_EQ(readAt<std::uint16_t>(image, 14), bits);
    }
    std::set<std::pair<int, int>> expected;
    // Seven sizes at two depths each. Comparing whole sets catches an extra image size as well as
    // a missing one.
    for (const int size : {16, 20, 24, 32, 40, 48, 64})
        for (const int bits : {8, 32}) expected.insert({size, bits});
    EXPECT_EQ(found, expected);
}

TEST_F(Resources, SmallIconHasADarkOutlineAroundALightFill) {
    // Readable on light and dark taskbars: both kinds of pixel, and transparency round the shape.
    IconPtr icon(
        static_cast<HICON>(LoadImageA(m_exe.get(), MAKEINTRESOURCEA(102), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    ASSERT_TRUE(icon);
    ICONINFO info{};
    // GetIconInfo hands out copies of both bitmaps, which are the caller's to delete even though
    // the IconPtr frees the icon.
    ASSERT_TRUE(GetIconInfo(icon.get(), &info));
    // Reads the pixels directly instead of through pixelsOf, which clears the top byte: here that
    // byte is the alpha value the counts depend on.
    BITMAPINFOHEADER header{sizeof header, 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t pixels[16 * 16] = {};
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, info.hbmColor, 0, 16, pixels, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_EQ(rows, 16);
    int dark = 0, light = 0, clear = 0;
    // Only clear cases count. 0xFF202020 has alpha 255 and grey 32 and is dark; 0xFFF0F0F0 has
    // grey 240 and is light. Half-transparent pixels and middle greys belong to no group, so the
    // three counts need not add up to 256.
    for (std::uint32_t p : pixels) {
        const int alpha = p >> 24, grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        if (alpha == 0) ++clear;
        else if (alpha == 255 && grey < 64) ++dark;
        else if (alpha == 255 && grey > 200) ++light;
    }
    EXPECT_GE(dark, 40);
    EXPECT_GE(light, 40);
    EXPECT_GE(clear, 16);
}

TEST_F(Resources, WindowSelectorFacesAreTheButtonWithAndWithoutTheReticle) {
    using namespace selector_art;
    struct Case {
        int id;
        selector_art::Rgb (*colour)(int, int);
    };
    // Lambdas without a capture convert to the plain function pointer in Case, which gives both
    // drawing functions one signature.
    const Case cases[] = {{109, [](int x, int y) { return idleColour(x, y); }},
                          {110, [](int x, int y) { return faceColour(x, y); }}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.id);
        // LR_CREATEDIBSECTION keeps the colours as they are stored. Without it the bitmap would be
        // converted for the display, and an exact comparison could fail on a screen with fewer
        // colours.
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageA(m_exe.get(), MAKEINTRESOURCEA(c.id), IMAGE_BITMAP, kSize, kSize, LR_CREATEDIBSECTION));
        ASSERT_TRUE(bitmap);
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, kSize);
        EXPECT_EQ(info.bmHeight, kSize);
        const std::vector<std::uint32_t> pixels = pixelsOf(bitmap, kSize, kSize);
        DeleteObject(bitmap);
        // Also catches a failed read, for which pixelsOf returns an empty vector; the loop below
        // indexes without further checks.
        ASSERT_EQ(pixels.size(), std::size_t(kSize * kSize));
        // Counts the differing pixels, so a shifted picture gives one failure with a number and
        // not one for each pixel.
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) wrong += pixels[y * kSize + x] != rgbOf(c.colour(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Resources, DragCursorIsTheReticleInBlackWithItsHotSpotOnTheCross) {
    using namespace selector_art;
    // Stored as a monochrome image: one bit per pixel.
    const std::string group = bytes(RT_GROUP_CURSOR, 111);
    // The header and exactly one entry, so the image id read at 6 + 12 belongs to the only cursor
    // in the group.
    ASSERT_EQ(group.size(), 6u + 14u);
    EXPECT_EQ(readAt<std::uint16_t>(group, 2), 2);  // cursors
    const std::string image = bytes(RT_CURSOR, readAt<std::uint16_t>(group, 6 + 12));
    // A cursor image starts with its hot spot, two words, and the bitmap header follows. This is
    // why the header's offsets for width and bit depth, 4 and 14, are raised by 4 below.
    EXPECT_EQ(readAt<std::uint16_t>(image, 0), kHotSpot);
    EXPECT_EQ(readAt<std::uint16_t>(image, 2), kHotSpot);
    EXPECT_EQ(readAt<std::int32_t>(image, 4 + 4), kSize);
    EXPECT_EQ(readAt<std::uint16_t>(image, 4 + 14), 1);

    // Loaded a second time through the system, to check what a program gets and not only what is
    // stored. Without LR_SHARED the cursor is the test's to destroy.
    HCURSOR cursor = static_cast<HCURSOR>(
        LoadImageA(m_exe.get(), MAKEINTRESOURCEA(111), IMAGE_CURSOR, kSize, kSize, LR_DEFAULTCOLOR));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, DWORD(kHotSpot));
    EXPECT_EQ(info.yHotspot, DWORD(kHotSpot));
    // A monochrome cursor has no colour bitmap; both of its bit planes are in the mask, which is
    // then twice as high.
    EXPECT_EQ(info.hbmColor, nullptr);
    // The mask holds the AND bits above the XOR bits: black where both are clear, the screen
    // unchanged where only the AND bit is set.
    const std::vector<std::uint32_t> mask = pixelsOf(info.hbmMask, kSize, 2 * kSize);
    // The expectation above does not stop the test, so an unexpected colour bitmap still has to be
    // freed.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
    ASSERT_EQ(mask.size(), std::size_t(2 * kSize * kSize));
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // A set bit comes back from pixelsOf as white, a clear one as 0. The AND bit of (x, y)
            // is in row y, the XOR bit kSize rows further down.
            const bool andBit = mask[y * kSize + x] != 0, xorBit = mask[(kSize + y) * kSize + x] != 0;
            // On the reticle the AND bit must be clear, elsewhere it must be set, so a pixel is
            // wrong when the bit equals reticlePixel. It is also wrong whenever the XOR bit is
            // set, which would make it white or inverted.
            wrong += andBit == reticlePixel(x, y) || xorBit;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Resources, ManifestAsksForCommonControls6AndPerMonitorDpiAwareness) {
    const std::string manifest = bytes(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    // Searched as plain text and not parsed as XML, so a change of blanks, quotes or prefixes in
    // the manifest fails here even if its meaning stays the same.
    const char* const needles[] = {
        "name=\"Microsoft.Windows.Common-Controls\"",
        "version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
        "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, "
        "PerMonitor</dpiAwareness>",
    };
    for (const char* needle : needles) EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
}

TEST_F(Resources, VersionResourceCarriesTheProjectVersion) {
    const std::string exe = kelvoraExePath();
    DWORD ignored = 0;
    // The size is 0 when the file has no version information, and the empty block then ends the
    // test.
    std::vector<char> block(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, DWORD(block.size()), block.data()));
    void* data = nullptr;
    UINT size = 0;
    // VerQueryValueA returns pointers into block and copies nothing, so block has to stay alive
    // and unchanged to the end of the test. The path "\\" asks for the fixed part.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &data, &size));
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    unsigned major = 0, minor = 0, patch = 0;
    // Needs all three numbers; a version with fewer ends the test here.
    ASSERT_EQ(std::sscanf(KELVORA_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    // Two 16-bit numbers share each DWORD. For example, 1.4.2 gives 0x00010004 in the high part
    // and 0x00020000 in the low part, whose lower half stays 0.
    EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &size));
    ASSERT_GE(size, 4u);
    const auto* translation = static_cast<const WORD*>(data);
    // Saved because the queries below write their own lengths into size, and the list of languages
    // is checked only after them.
    const UINT translationSize = size;
    char table[64];
    // The name of a string block is language and code page, each as four hex digits: 0x0407 with
    // 1252, which is 0x04E4, gives 040704e4. The strings are therefore looked up under the first
    // language listed.
    std::snprintf(table, sizeof table, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    const std::pair<const char*, std::string> strings[] = {
        {"ProductName", "Kelvora"},
        {"FileVersion", KELVORA_VERSION},
        {"ProductVersion", KELVORA_VERSION},
        {"OriginalFilename", "kelvora.exe"},
        {"LegalCopyright", "Copyright (c) 2026 The Kelvora developers"},
        {"FileDescription", "Kelvora Bildschirmfoto-Werkzeug"},
    };
    for (const auto& [name, expected] : strings) {
        ASSERT_TRUE(VerQueryValueA(block.data(), (std::string(table) + name).c_str(), &data, &size)) << name;
        EXPECT_EQ(std::string(static_cast<const char*>(data)), expected) << name;
    }
    // German first, then US English, each with its own description.
    ASSERT_EQ(translationSize, 4u * 2);
    EXPECT_EQ(translation[0], MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    EXPECT_EQ(translation[2], MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    EXPECT_EQ(translation[3], 1252);
    // The English block by its fixed name: 0409 for the language and 04e4 for code page 1252, the
    // pair just checked.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\FileDescription", &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data)), "Kelvora screenshot tool");
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\ProductVersion", &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data)), KELVORA_VERSION);
}

TEST_F(Resources, ManifestAsksToRunAsInvoker) {
    // One execution level, inside the trust information: no elevation, no virtualised writes.
    const std::string manifest = bytes(RT_MANIFEST, 1);
    const std::size_t trust = manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
    const std::size_t level = manifest.find("<requestedExecutionLevel ");
    // Both positions must be valid before they are used below, in comparisons and as the start of
    // a search.
    ASSERT_NE(trust, std::string::npos);
    ASSERT_NE(level, std::string::npos);
    EXPECT_LT(trust, level);
    EXPECT_LT(level, manifest.find("</trustInfo>"));
    // The search goes on one character after the first match, so it can only find a second
    // element.
    EXPECT_EQ(manifest.find("<requestedExecutionLevel ", level + 1), std::string::npos);
    // Cut down to this one element, so that attributes elsewhere in the manifest cannot satisfy
    // the checks. The blank before each attribute name keeps the search from matching the end of a
    // longer name.
    const std::string tag = manifest.substr(level, manifest.find("/>", level) - level);
    EXPECT_NE(tag.find(" level=\"asInvoker\""), std::string::npos) << tag;
    EXPECT_NE(tag.find(" uiAccess=\"false\""), std::string::npos) << tag;
}

// One control of a DLGTEMPLATEEX as the file holds it.
struct DialogItem {
    // The order of the members is the order of the values in each row of the expected table;
    // moving one would shift the rows. Positions and sizes are in dialog units, not pixels.
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::string className;  // standard classes by name, from their atoms
    std::string text;       // Windows-1252, as the ANSI calls give it
};

// Reads a template from front to back. Its strings vary in length, so the place of a field is
// known only after everything before it has been read or skipped. Past the end the values are
// zeros and the position still moves on, which fits() reports afterwards. The reader keeps a
// reference, so the string must outlive it.
class TemplateReader {
public:
    explicit TemplateReader(const std::string& bytes) : m_bytes(bytes) {}
    template <typename T>
    T next() {
        const T value = readAt<T>(m_bytes, m_at);
        m_at += sizeof(T);
        return value;
    }
    // A name or an ordinal: 0xFFFF and a number, or a NUL-terminated UTF-16 string.
    std::string nameOrOrdinal(bool isClass) {
        // Looks without moving on, because the first word decides how to read the rest. A missing
        // name is a single zero word, which text() consumes and returns as empty.
        if (readAt<std::uint16_t>(m_bytes, m_at) == 0xFFFF) {
            m_at += 2;
            const std::uint16_t atom = next<std::uint16_t>();
            if (!isClass) return "#" + std::to_string(atom);
            const char* const names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
            // Atoms 0x80 to 0x85 stand for the six standard classes: 0x82 - 0x80 = 2 gives
            // "Static". Other atoms stay numbers, such as "#134".
            return atom >= 0x80 && atom <= 0x85 ? names[atom - 0x80] : "#" + std::to_string(atom);
        }
        return text();
    }
    std::string text() {
        std::wstring wide;
        // Stops after the terminator, which is consumed, or when fewer than two bytes are left, so
        // an unterminated text cannot loop forever.
        while (m_at + 2 <= m_bytes.size()) {
            const wchar_t unit = next<std::uint16_t>();
            if (!unit) break;
            wide += unit;
        }
        if (wide.empty()) return "";
        std::string ansi(wide.size() * 2, '\0');
        // Names code page 1252 directly, so unlike textIn this does not depend on the system's
        // setting.
        const int n =
            WideCharToMultiByte(1252, 0, wide.c_str(), int(wide.size()), &ansi[0], int(ansi.size()), nullptr, nullptr);
        ansi.resize(n > 0 ? n : 0);
        return ansi;
    }
    // Rounds up to a multiple of 4, counted from the start of the template: 26 becomes 28, and 28
    // stays.
    void alignToDword() { m_at = (m_at + 3) & ~std::size_t(3); }
    void skip(std::size_t n) { m_at += n; }
    // Ending exactly at the last byte counts as fitting, as after the last control.
    bool fits() const { return m_at <= m_bytes.size(); }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

TEST_F(Resources, SettingsDialogTemplateHoldsEveryControlInTabOrder) {
    const std::string dialog = bytesIn(RT_DIALOG, 105, kGerman);
    ASSERT_FALSE(dialog.empty());
    // Header fields are read in their stored order. A read whose result is dropped still moves the
    // position and must not be removed.
    TemplateReader in(dialog);
    EXPECT_EQ(in.next<std::uint16_t>(), 1);       // dlgVer
    EXPECT_EQ(in.next<std::uint16_t>(), 0xFFFF);  // an extended template
    in.next<DWORD>();                             // help id
    EXPECT_EQ(in.next<DWORD>(), DWORD(WS_EX_APPWINDOW));
    // DS_SETFONT also tells that the font fields follow the caption. Without that style they would
    // be absent, and the reads of size, weight and name below would hit the first control.
    EXPECT_EQ(in.next<DWORD>(), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT | DS_FIXEDSYS));
    const unsigned count = in.next<std::uint16_t>();
    // Declarators are evaluated from left to right, so the four reads happen in order; as
    // arguments of one call they could be made in any order.
    const short x = in.next<short>(), y = in.next<short>(), cx = in.next<short>(), cy = in.next<short>();
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(cx, 312);
    EXPECT_EQ(cy, 316);
    EXPECT_EQ(in.nameOrOrdinal(false), "");  // no menu
    EXPECT_EQ(in.nameOrOrdinal(true), "");   // no class of its own
    EXPECT_EQ(in.text(), "Kelvora - Einstellungen");
    EXPECT_EQ(in.next<std::uint16_t>(), 8);  // points
    in.next<std::uint16_t>();                // weight
    in.skip(2);                              // italic, character set
    EXPECT_EQ(in.text(), "MS Shell Dlg");

    const DWORD child = WS_CHILD | WS_VISIBLE, tab = WS_TABSTOP;
    // These combinations are compared with the whole style of a control, so a bit added in the
    // template needs its counterpart here.
    const DWORD check = child | BS_AUTOCHECKBOX | tab, edit = child | WS_BORDER | ES_AUTOHSCROLL | tab;
    const DWORD hotkey = child | WS_BORDER | tab, list = child | CBS_DROPDOWNLIST | WS_VSCROLL | tab;
    const DWORD radio = child | BS_AUTORADIOBUTTON, group = child | BS_GROUPBOX, label = child | SS_LEFT | WS_GROUP;
    // Labels and group boxes have no id of their own. Only the low word is compared below, so an
    // id stored as -1 in 32 bits matches as well.
    const DWORD none = 0xFFFF;
    // The rows stand in the order of the template, which is the tab order: first the controls the
    // user works with, then group boxes and labels.
    const DialogItem expected[] = {
        {check, 0, 15, 21, 44, 10, 1003, "Button", "In Datei:"},
        {edit, 0, 80, 33, 177, 14, 1004, "Edit", ""},
        {child | BS_PUSHBUTTON | tab, 0, 262, 33, 18, 14, 1005, "Button", "..."},
        {edit, 0, 80, 51, 106, 14, 1006, "Edit", ""},
        {check, 0, 192, 53, 100, 10, 1007, "Button", "Fenstertitel verwenden"},
        {radio, 0, 80, 71, 29, 10, 1008, "Button", "PNG"},
        {radio, 0, 132, 71, 32, 10, 1009, "Button", "JPEG"},
        {radio, 0, 187, 71, 29, 10, 1010, "Button", "BMP"},
        {check, 0, 15, 88, 115, 10, 1011, "Button", "In Zwischenablage kopieren"},
        {check, 0, 140, 88, 155, 10, 1025, "Button", "Nach dem Speichern benachrichtigen"},
        {hotkey, 0, 84, 118, 72, 14, 1014, "msctls_hotkey32", ""},
        {hotkey, 0, 226, 118, 72, 14, 1016, "msctls_hotkey32", ""},
        {hotkey, 0, 226, 135, 72, 14, 1018, "msctls_hotkey32", ""},
        {list, 0, 72, 153, 226, 30, 1020, "ComboBox", ""},
        {list, 0, 72, 170, 226, 30, 1021, "ComboBox", ""},
        {list, 0, 72, 186, 226, 30, 1022, "ComboBox", ""},
        {check, 0, 15, 223, 205, 10, 1019, "Button", "PrintWindow verwenden (nur Windows XP und h\xF6her)"},
        {check, 0, 15, 255, 137, 10, 1023, "Button", "Kelvora automatisch starten"},
        {check, 0, 160, 255, 120, 10, 1024, "Button", "Mauszeiger aufnehmen"},
        {list, 0, 60, 270, 88, 50, 1026, "ComboBox", ""},
        {child | BS_DEFPUSHBUTTON | tab, 0, 201, 295, 50, 14, IDOK, "Button", "OK"},
        {child | BS_PUSHBUTTON | tab, 0, 255, 295, 50, 14, IDCANCEL, "Button", "Abbrechen"},
        {group, 0, 7, 7, 298, 98, none, "Button", "Ausgabe"},
        {label, 0, 19, 36, 59, 8, none, "Static", "Ausgabeordner:"},
        {label, 0, 19, 54, 52, 8, none, "Static", "Namensbasis:"},
        {label, 0, 19, 71, 48, 8, none, "Static", "Dateiformat:"},
        {group, 0, 7, 107, 298, 100, none, "Button", "Steuerung"},
        {label, 0, 15, 121, 67, 8, none, "Static", "Ganzer Bildschirm:"},
        {label, 0, 160, 121, 64, 8, none, "Static", "Aktives Fenster:"},
        {label, 0, 160, 138, 64, 8, none, "Static", "Bereichsauswahl:"},
        {group, 0, 7, 210, 298, 78, none, "Button", "Sonstiges"},
        {label, 0, 27, 234, 251, 16, none, "Static",
         "Dies erm\xF6glicht das Abbilden von verdeckten Fenstern, funktioniert aber m\xF6glicherweise nicht mit "
         "jedem Programm."},
        {label, 0, 15, 140, 45, 8, none, "Static", "Aktion bei:"},
        {label, 0, 23, 155, 46, 8, none, "Static", "Drucktaste:"},
        {label, 0, 23, 171, 46, 8, none, "Static", "Alt+Druck:"},
        {label, 0, 23, 187, 46, 8, none, "Static", "Strg+Druck:"},
        {label, 0, 15, 272, 42, 8, none, "Static", "Sprache:"},
    };
    // Fatal, as the loop reads one control for each row and would run out of data or leave
    // controls unread.
    ASSERT_EQ(count, sizeof expected / sizeof expected[0]);
    for (const DialogItem& want : expected) {
        // Controls without a text, such as edit fields and lists, are named by their id in a
        // failure.
        SCOPED_TRACE(want.text.empty() ? std::to_string(want.id) : want.text);
        // Every control starts on a multiple of 4, while the text before it can end anywhere.
        // Without this step the fields after it would be read two bytes off.
        in.alignToDword();
        in.next<DWORD>();  // help id
        DialogItem got;
        // In an extended template the extended style comes before the style, the reverse of a
        // plain one.
        got.exStyle = in.next<DWORD>();
        got.style = in.next<DWORD>();
        got.x = in.next<short>();
        got.y = in.next<short>();
        got.cx = in.next<short>();
        got.cy = in.next<short>();
        got.id = in.next<DWORD>();
        got.className = in.nameOrOrdinal(true);
        got.text = in.nameOrOrdinal(false);
        // The word gives the number of bytes that follow it; they have to be skipped to reach the
        // next control.
        in.skip(in.next<std::uint16_t>());  // creation data
        // Checked before the values are compared, since a truncated template would have filled
        // them with zeros.
        ASSERT_TRUE(in.fits());
        EXPECT_EQ(got.id & 0xFFFF, want.id);
        // Window class names are not case-sensitive, so their spelling in the template may differ
        // in case.
        EXPECT_EQ(_stricmp(got.className.c_str(), want.className.c_str()), 0) << got.className;
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style;
        EXPECT_EQ(got.exStyle, want.exStyle);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
    }
}

}  // namespace

namespace {

// A 32-bit program gets 2 GB of address space unless its header says it can use more (4 GB on
// 64-bit Windows): room for the pictures of very large screens.
TEST(BuiltExe, SaysItCanUseMoreThan2GbOfAddressSpace) {
    // Only the start of the file is needed. The PE header has to lie within these 4096 bytes for
    // the checks below to find it.
    std::string head(4096, '\0');
    // Binary mode matters: text mode would change line ends and shift the offsets.
    std::FILE* file = std::fopen(kelvoraExePath().c_str(), "rb");
    ASSERT_NE(file, nullptr) << kelvoraExePath();
    // Shrinks the buffer to what was read, so readAt treats the rest of a shorter file as missing.
    head.resize(std::fread(&head[0], 1, head.size(), file));
    std::fclose(file);
    ASSERT_EQ(head.substr(0, 2), "MZ");
    // The DOS header holds the offset of the PE header at 0x3C. The signature there is four bytes,
    // two of them zero, so the expected string is built with an explicit length.
    const std::uint32_t pe = readAt<std::uint32_t>(head, 0x3C);
    ASSERT_EQ(head.substr(pe, 4), std::string("PE\0\0", 4));
    // The file header follows the four bytes of the signature.
    const IMAGE_FILE_HEADER header = readAt<IMAGE_FILE_HEADER>(head, pe + 4);
    EXPECT_EQ(header.Machine, IMAGE_FILE_MACHINE_I386);
    // Masked before comparing, because the other characteristics are not this test's concern.
    EXPECT_EQ(header.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, IMAGE_FILE_LARGE_ADDRESS_AWARE);
}

}  // namespace
