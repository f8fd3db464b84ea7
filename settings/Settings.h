#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "../resources/Language.h"
#include "../system/ScreenRect.h"
#include "CaptureAction.h"
#include "Hotkey.h"

// Output image format as stored in the settings; other values are kept as read.
namespace FileType {
constexpr std::int32_t Png = 1;
constexpr std::int32_t Jpeg = 2;
constexpr std::int32_t Bmp = 3;
}  // namespace FileType

// Every user option, one instance per program.
struct Settings {
    bool m_saveToFile = false;
    bool m_useWndTitle = false;
    bool m_copyToClipboard = true;
    bool m_usePrintWindow = false;
    bool m_windowSelectorVisible = true;
    std::string m_savePath;
    std::string m_baseName;
    std::int32_t m_fileType = FileType::Png;
    Hotkey m_captureScreenHotkey;
    Hotkey m_captureWindowHotkey;
    Hotkey m_selectRegionHotkey;
    std::int32_t m_printAction = CaptureAction::WholeScreen;
    std::int32_t m_altPrintAction = CaptureAction::ActiveWindow;
    std::int32_t m_ctrlPrintAction = CaptureAction::SelectRegion;
    std::int32_t m_windowSelectorXPos = 10;
    std::int32_t m_windowSelectorYPos = 10;
    bool m_portable = false;  // never stored
    // The latest rectangle chosen with the region selector, for capturing it again; none until
    // one has been chosen (and then it is stored after the other keys).
    std::optional<ScreenRect> m_lastRegion;
    // The region selector's magnifier shown (Z switches it during a pass); stored after the other
    // keys, and only when off.
    bool m_regionMagnifier = true;
    // The mouse pointer drawn into captures of the live screen, as the user sees it; stored only when on.
    bool m_captureCursor = false;
    // A quiet balloon names each file saved, and a click on it opens its folder; stored only when on.
    bool m_notifySaved = false;
    // The language of the texts, menu and dialog; stored after the other keys, and only when chosen.
    LanguageChoice m_language = LanguageChoice::Automatic;

    std::string savePath() const { return m_savePath; }
    std::string baseName() const { return m_baseName; }

    // The configuration file: beside the program when portable, else the user's; empty when its
    // folder is not known.
    std::string filePath() const;
    // That file's folder as the system names it where no path of the ANSI calls reaches it (a
    // name outside the ANSI code page on a volume without short names): nothing is read or
    // written there. Empty otherwise.
    std::wstring unreachableFolder() const;
    // Configuration file; both return false when the file cannot be opened.
    bool load();
    bool save();
};
