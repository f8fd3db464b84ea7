#include "SettingsDialog.h"

#include <commctrl.h>
#include <shlobj.h>

#include "../handles/Win32Handles.h"
#include "../resources/Texts.h"
#include "../system/AnsiPath.h"
#include "../system/ProgramPath.h"
#include "AltGrCharacter.h"
#include "AutostartEntry.h"
#include "BaseNameRule.h"
#include "LayoutHotkeyName.h"
#include "PicturesFolder.h"
#include "SaveFolder.h"
#include "Settings.h"

namespace {

// What OK reads back from an edit field: 255 characters and the terminator.
constexpr int kTextBuffer = 256;
constexpr DWORD kPathBuffer = 260;

// The list entries are the texts IDS_ACTION_FIRST + value, one for each action value.
constexpr std::int32_t kActionCount = 8;

HWND openDialog = nullptr;

// The language list: the entries IDS_LANGUAGE_FIRST + index, in the order of LanguageChoice.
const LanguageChoice kLanguageChoices[] = {LanguageChoice::Automatic, LanguageChoice::German, LanguageChoice::English};

void fillLanguageCombo(HWND dialog, LanguageChoice choice) {
    int index = 0;
    for (LanguageChoice entry : kLanguageChoices) {
        SendDlgItemMessageA(dialog, IDC_LANGUAGE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(loadText(IDS_LANGUAGE_FIRST + index).c_str()));
        if (entry == choice) SendDlgItemMessageA(dialog, IDC_LANGUAGE, CB_SETCURSEL, WPARAM(index), 0);
        ++index;
    }
}

LanguageChoice selectedLanguage(HWND dialog) {
    const LRESULT index = SendDlgItemMessageA(dialog, IDC_LANGUAGE, CB_GETCURSEL, 0, 0);
    const LRESULT count = LRESULT(sizeof kLanguageChoices / sizeof kLanguageChoices[0]);
    return index >= 0 && index < count ? kLanguageChoices[index] : LanguageChoice::Automatic;
}

void setChecked(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool isChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string itemText(HWND dialog, int id) {
    char text[kTextBuffer] = {};
    GetDlgItemTextA(dialog, id, text, kTextBuffer);
    return text;
}

// Text that came from the configuration file may be longer than the field lets the user type; it
// is read whole rather than cut, since a cut folder can name another one, and what the user
// changed in it is kept too.
void readEditInto(HWND dialog, int id, std::string& member) {
    const int length = GetWindowTextLengthA(GetDlgItem(dialog, id));
    if (length < kTextBuffer) {
        member = itemText(dialog, id);
        return;
    }
    std::string whole(static_cast<size_t>(length) + 1, '\0');
    whole.resize(static_cast<size_t>(GetDlgItemTextA(dialog, id, &whole[0], length + 1)));
    member = whole;
}

struct HotkeyField {
    int id;
    Hotkey Settings::*member;
};
const HotkeyField kHotkeyFields[] = {
    {IDC_SCREEN_HOTKEY, &Settings::m_captureScreenHotkey},
    {IDC_WINDOW_HOTKEY, &Settings::m_captureWindowHotkey},
    {IDC_REGION_HOTKEY, &Settings::m_selectRegionHotkey},
};
constexpr size_t kHotkeyFieldCount = sizeof kHotkeyFields / sizeof kHotkeyFields[0];

// What one open dialog works on, kept with its window (DWLP_USER) from WM_INITDIALOG on.
struct DialogState {
    explicit DialogState(Settings& edited) : settings(edited) {}
    Settings& settings;
    AutostartEntry autostart{"Kelvora"};
    // What each hotkey field showed when the dialog opened, as the control gives it back.
    std::uint32_t openedHotkeys[kHotkeyFieldCount] = {};
};

DialogState* stateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

std::uint32_t controlValue(HWND dialog, int id) {
    return static_cast<std::uint32_t>(SendDlgItemMessageA(dialog, id, HKM_GETHOTKEY, 0, 0));
}

void showHotkeys(HWND dialog, DialogState& state) {
    for (size_t i = 0; i < kHotkeyFieldCount; ++i) {
        const HotkeyField& field = kHotkeyFields[i];
        SendDlgItemMessageA(dialog, field.id, HKM_SETHOTKEY, (state.settings.*field.member).toControlValue(), 0);
        state.openedHotkeys[i] = controlValue(dialog, field.id);
    }
}

bool hotkeyChanged(HWND dialog, const DialogState& state, size_t field) {
    return controlValue(dialog, kHotkeyFields[field].id) != state.openedHotkeys[field];
}

// OK is refused: the warning, when there is one, and the field focused for mending it.
void refuse(HWND dialog, int field, const std::string& warning) {
    if (!warning.empty()) MessageBoxA(dialog, warning.c_str(), loadText(IDS_SETTINGS_CAPTION).c_str(), MB_ICONWARNING);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, field)), TRUE);
}

// The character in the program's code page, for a warning that names it.
std::string ansiCharacter(wchar_t character) {
    char text[8] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, &character, 1, text, sizeof text, nullptr, nullptr);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// Where the layout has AltGr, Ctrl+Alt is AltGr (German: Q gives @, 7 gives {): such a hotkey would
// take that character from typing in every program.
std::string altGrWarning(const Hotkey& typed) {
    if (!typed.m_ctrl || !typed.m_alt || typed.m_shift || typed.m_win || typed.keyCode() > 0xFF) return {};
    const wchar_t character = altGrCharacter(typed.keyCode());
    if (!character) return {};
    return loadText(IDS_ALTGR_HOTKEY, {layoutHotkeyName(typed), ansiCharacter(character)});
}

// A key typed alone by mistake, or one that types a character with AltGr, would stop working in
// every other program while Kelvora runs: such a field is refused with a warning and focused, and
// nothing is stored. What came from the file and was left as it was stays allowed.
bool refuseLockingHotkey(HWND dialog, const DialogState& state) {
    for (size_t i = 0; i < kHotkeyFieldCount; ++i) {
        if (!hotkeyChanged(dialog, state, i)) continue;
        Hotkey typed;
        typed.fromControlValue(controlValue(dialog, kHotkeyFields[i].id));
        const std::string warning =
            locksTypingKey(typed) ? loadText(IDS_LOCKING_HOTKEY, {layoutHotkeyName(typed)}) : altGrWarning(typed);
        if (warning.empty()) continue;
        refuse(dialog, kHotkeyFields[i].id, warning);
        return true;
    }
    return false;
}

std::string baseNameWarning(const BaseNameFault& fault) {
    switch (fault.kind) {
        case BaseNameFault::Character: {
            const unsigned char code = static_cast<unsigned char>(fault.character);
            if (code < 32) return loadText(IDS_BASE_NAME_CONTROL, {std::to_string(code)});
            return loadText(IDS_BASE_NAME_CHARACTER, {std::string(1, fault.character)});
        }
        case BaseNameFault::DeviceName: return loadText(IDS_BASE_NAME_DEVICE, {fault.deviceName});
        case BaseNameFault::None: break;
    }
    return {};
}

// A base name that Windows refuses in file names would make every save fail: it is refused with a
// warning and focused, and nothing is stored. Greyed, the name names no file, and it is checked
// once it does.
bool refuseBaseName(HWND dialog) {
    if (!IsWindowEnabled(GetDlgItem(dialog, IDC_BASE_NAME))) return false;
    std::string name;
    readEditInto(dialog, IDC_BASE_NAME, name);
    const std::string text = baseNameWarning(baseNameFault(name));
    if (text.empty()) return false;
    refuse(dialog, IDC_BASE_NAME, text);
    return true;
}

// Every save into a folder that is not there would fail: OK offers to make it ("Nein" keeps the
// dialog open), and refuses a file or a missing drive in its place. Greyed, it names no folder.
bool refuseFolder(HWND dialog) {
    if (!IsWindowEnabled(GetDlgItem(dialog, IDC_SAVE_PATH))) return false;
    std::string folder;
    readEditInto(dialog, IDC_SAVE_PATH, folder);
    const SaveFolderState state = saveFolderState(folder);
    std::string warning;
    switch (state.kind) {
        case SaveFolderState::Usable: return false;
        case SaveFolderState::File: warning = loadText(IDS_FOLDER_IS_FILE, {state.named}); break;
        case SaveFolderState::NoDrive: warning = loadText(IDS_FOLDER_NO_DRIVE, {state.named}); break;
        case SaveFolderState::Missing: {
            const std::string question = loadText(IDS_FOLDER_CREATE, {folder});
            if (MessageBoxA(dialog, question.c_str(), loadText(IDS_SETTINGS_CAPTION).c_str(),
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
                break;
            if (createSaveFolder(folder)) return false;
            warning = loadText(IDS_FOLDER_NOT_CREATED, {folder});
            break;
        }
    }
    refuse(dialog, IDC_SAVE_PATH, warning);
    return true;
}

// A field left as it opened keeps the stored record whole: the control can show neither a
// Windows key nor a key code above 255.
void readHotkeys(HWND dialog, DialogState& state) {
    for (size_t i = 0; i < kHotkeyFieldCount; ++i) {
        const HotkeyField& field = kHotkeyFields[i];
        if (hotkeyChanged(dialog, state, i))
            (state.settings.*field.member).fromControlValue(controlValue(dialog, field.id));
    }
}

std::int32_t selectedAction(HWND dialog, int id) {
    return static_cast<std::int32_t>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

// An empty folder stays empty: files then go to the user's Pictures folder.
std::string withBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// Whether this program file starts at logon: the Run value names it, and the system's own switch
// has not turned it off.
bool startsThisCopy(const AutostartEntry& autostart) {
    const std::optional<std::wstring> program = wideProgramPath();
    return program && autostart.names(*program) && autostart.systemSwitch() != AutostartEntry::Switch::Off;
}

void setIcons(HWND dialog) {
    const HINSTANCE module = GetModuleHandleA(nullptr);
    for (int size : {32, 16}) {
        HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(IDI_KELVORA), IMAGE_ICON, size, size, LR_SHARED);
        SendMessageA(dialog, WM_SETICON, size == 32 ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

INT_PTR onInitDialog(HWND dialog, DialogState& state) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    openDialog = dialog;
    const Settings& settings = state.settings;
    setIcons(dialog);
    setChecked(dialog, IDC_SAVE_TO_FILE, settings.m_saveToFile);
    setChecked(dialog, IDC_USE_WND_TITLE, settings.m_useWndTitle);
    setChecked(dialog, IDC_COPY_TO_CLIPBOARD, settings.m_copyToClipboard);
    setChecked(dialog, IDC_USE_PRINT_WINDOW, settings.m_usePrintWindow);
    setChecked(dialog, IDC_CAPTURE_CURSOR, settings.m_captureCursor);
    setChecked(dialog, IDC_NOTIFY_SAVED, settings.m_notifySaved);
    setChecked(dialog, IDC_AUTOSTART, startsThisCopy(state.autostart));
    // Typing or pasting stops where OK would cut.
    SendDlgItemMessageA(dialog, IDC_SAVE_PATH, EM_LIMITTEXT, kTextBuffer - 1, 0);
    SendDlgItemMessageA(dialog, IDC_BASE_NAME, EM_LIMITTEXT, kTextBuffer - 1, 0);
    SetDlgItemTextA(dialog, IDC_SAVE_PATH, settings.m_savePath.c_str());
    // Where an empty folder saves; shown while the field is empty, focused or not.
    SendDlgItemMessageW(dialog, IDC_SAVE_PATH, EM_SETCUEBANNER, TRUE,
                        reinterpret_cast<LPARAM>(picturesFolderName().c_str()));
    SetDlgItemTextA(dialog, IDC_BASE_NAME, settings.m_baseName.c_str());
    showHotkeys(dialog, state);
    fillActionCombo(dialog, IDC_PRINT_ACTION, settings.m_printAction);
    fillActionCombo(dialog, IDC_ALT_PRINT_ACTION, settings.m_altPrintAction);
    fillActionCombo(dialog, IDC_CTRL_PRINT_ACTION, settings.m_ctrlPrintAction);
    fillLanguageCombo(dialog, settings.m_language);
    setChecked(dialog, IDC_TYPE_PNG, settings.m_fileType == FileType::Png);
    setChecked(dialog, IDC_TYPE_JPEG, settings.m_fileType == FileType::Jpeg);
    setChecked(dialog, IDC_TYPE_BMP, settings.m_fileType == FileType::Bmp);
    updateOutputControls(dialog);
    return TRUE;  // the focus goes to the first tab stop
}

void storeAutostart(HWND dialog, AutostartEntry& autostart) {
    const bool wanted = isChecked(dialog, IDC_AUTOSTART);
    // An entry left by a copy that was moved or upgraded would start that copy at logon, and this
    // one would then find itself running already: it is made to name this program file.
    // Without the whole path of this program nothing is written: a cut one would start another file.
    const std::optional<std::wstring> program = wideProgramPath();
    const bool ours = program && autostart.names(*program);
    if (wanted) {
        bool written = ours || (program && autostart.set(*program));
        // Switched off in Task Manager, the value would start nothing; a switch the system did not
        // write is made one that surely says on.
        const AutostartEntry::Switch system = autostart.systemSwitch();
        if (written && (system == AutostartEntry::Switch::Off || system == AutostartEntry::Switch::Unknown))
            written = autostart.switchOn();
        if (!written)
            MessageBoxA(dialog, loadText(IDS_AUTOSTART_SET_FAILED).c_str(), loadText(IDS_AUTOSTART_CAPTION).c_str(),
                        MB_ICONWARNING);
    }
    // The box shows another copy's entry unchecked: that one is not this dialog's to take away. The
    // system's switch stays as the user set it there.
    if (!wanted && ours && !autostart.remove())
        MessageBoxA(dialog, loadText(IDS_AUTOSTART_REMOVE_FAILED).c_str(), loadText(IDS_AUTOSTART_CAPTION).c_str(),
                    MB_ICONWARNING);
}

// Every member is written, also those whose controls are greyed.
void onOk(HWND dialog, DialogState& state) {
    // The folder last: a folder made at its question stays made, so nothing may refuse OK after it.
    if (refuseLockingHotkey(dialog, state) || refuseBaseName(dialog) || refuseFolder(dialog)) return;
    Settings& settings = state.settings;
    settings.m_saveToFile = isChecked(dialog, IDC_SAVE_TO_FILE);
    settings.m_useWndTitle = isChecked(dialog, IDC_USE_WND_TITLE);
    settings.m_copyToClipboard = isChecked(dialog, IDC_COPY_TO_CLIPBOARD);
    settings.m_usePrintWindow = isChecked(dialog, IDC_USE_PRINT_WINDOW);
    settings.m_captureCursor = isChecked(dialog, IDC_CAPTURE_CURSOR);
    settings.m_notifySaved = isChecked(dialog, IDC_NOTIFY_SAVED);
    // A list without a selection gives CB_ERR (-1), which is stored as it is.
    settings.m_printAction = selectedAction(dialog, IDC_PRINT_ACTION);
    settings.m_altPrintAction = selectedAction(dialog, IDC_ALT_PRINT_ACTION);
    settings.m_ctrlPrintAction = selectedAction(dialog, IDC_CTRL_PRINT_ACTION);
    readEditInto(dialog, IDC_SAVE_PATH, settings.m_savePath);
    settings.m_savePath = withBackslash(settings.m_savePath);
    readEditInto(dialog, IDC_BASE_NAME, settings.m_baseName);
    readHotkeys(dialog, state);
    // With no button checked (an unknown type from the file) the type stays as it was.
    if (isChecked(dialog, IDC_TYPE_PNG)) settings.m_fileType = FileType::Png;
    else if (isChecked(dialog, IDC_TYPE_JPEG)) settings.m_fileType = FileType::Jpeg;
    else if (isChecked(dialog, IDC_TYPE_BMP)) settings.m_fileType = FileType::Bmp;
    settings.m_language = selectedLanguage(dialog);
    storeAutostart(dialog, state.autostart);
    EndDialog(dialog, IDOK);
}

void onBrowse(HWND dialog) {
    // It opens where the field points, where that is a folder; else at the desktop.
    std::string start;
    readEditInto(dialog, IDC_SAVE_PATH, start);
    if (saveFolderState(start).kind != SaveFolderState::Usable) start.clear();
    const std::wstring chosen = browseForFolder(dialog, loadText(IDS_BROWSE_TITLE).c_str(), start);
    if (chosen.empty()) return;
    // Outside the ANSI code page the folder is taken by its short name; without one it cannot be used.
    const std::optional<std::string> named = ansiPath(chosen);
    if (!named) {
        MessageBoxA(dialog, loadText(IDS_FOLDER_UNREACHABLE, {shownAnsi(chosen)}).c_str(),
                    loadText(IDS_SETTINGS_CAPTION).c_str(), MB_ICONWARNING);
        return;
    }
    const std::string folder = withBackslash(*named);
    // A folder longer than the field holds would be cut on OK: the old text stays instead.
    if (folder.size() < static_cast<size_t>(kTextBuffer)) SetDlgItemTextA(dialog, IDC_SAVE_PATH, folder.c_str());
}

INT_PTR onCommand(HWND dialog, WORD id, DialogState& state) {
    switch (id) {
        case IDC_SAVE_TO_FILE:
        case IDC_USE_WND_TITLE: updateOutputControls(dialog); break;
        case IDC_BROWSE: onBrowse(dialog); break;
        case IDOK: onOk(dialog, state); break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        default: break;
    }
    return TRUE;
}

void bringForward(HWND dialog) {
    if (IsIconic(dialog)) ShowWindow(dialog, SW_RESTORE);
    SetForegroundWindow(dialog);
}

}  // namespace

bool showSettingsDialog(Settings& settings) {
    if (openDialog) {
        bringForward(openDialog);
        return false;
    }
    // The hotkey fields need their window class from the common controls.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    DialogState state(settings);
    const DLGTEMPLATE* dialog = dialogTemplateOf(IDD_SETTINGS);
    if (!dialog) return false;
    const INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog, nullptr, settingsDialogProc,
                                                   reinterpret_cast<LPARAM>(&state));
    openDialog = nullptr;
    return result == IDOK;
}

INT_PTR CALLBACK settingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(dialog, *reinterpret_cast<DialogState*>(lParam));
    DialogState* state = stateOf(dialog);
    if (!state) return FALSE;  // what comes before WM_INITDIALOG
    switch (message) {
        case WM_COMMAND: return onCommand(dialog, LOWORD(wParam), *state);
        case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

void updateOutputControls(HWND dialog) {
    const bool saving = isChecked(dialog, IDC_SAVE_TO_FILE);
    for (int id :
         {IDC_SAVE_PATH, IDC_BASE_NAME, IDC_BROWSE, IDC_TYPE_PNG, IDC_TYPE_JPEG, IDC_TYPE_BMP, IDC_USE_WND_TITLE})
        EnableWindow(GetDlgItem(dialog, id), saving);
    // The window title replaces the base name.
    if (saving) EnableWindow(GetDlgItem(dialog, IDC_BASE_NAME), !isChecked(dialog, IDC_USE_WND_TITLE));
}

void fillActionCombo(HWND dialog, int controlId, std::int32_t action) {
    SendDlgItemMessageA(dialog, controlId, CB_RESETCONTENT, 0, 0);
    for (std::int32_t value = 0; value < kActionCount; ++value)
        SendDlgItemMessageA(dialog, controlId, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(loadText(IDS_ACTION_FIRST + value).c_str()));
    const bool known = action >= 0 && action < kActionCount;
    SendDlgItemMessageA(dialog, controlId, CB_SETCURSEL, known ? static_cast<WPARAM>(action) : WPARAM(-1), 0);
}

namespace {

// The folder the browser opens at, and the one it has selected since.
struct BrowserStart {
    std::string folder;
    std::string selected;
};

std::string withoutBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

// The folder of a shell item, as the system names it (the ANSI call would give "Łukasz" as the other
// folder "Lukasz"); empty for an item that is no folder of the file system.
std::wstring folderOf(LPARAM item) {
    wchar_t path[kPathBuffer] = {};
    return SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(item), path) ? path : L"";
}

// The browser asks for its first selection once its tree is filled. Wine's browser now and then
// stops at the desktop or at another folder on the way (measured: about one time in four); asked
// again, it finds the folder.
int CALLBACK onBrowserEvent(HWND browser, UINT message, LPARAM item, LPARAM data) {
    BrowserStart& start = *reinterpret_cast<BrowserStart*>(data);
    if (message == BFFM_SELCHANGED) start.selected = ansiPath(folderOf(item)).value_or("");
    if (message != BFFM_INITIALIZED || start.folder.empty()) return 0;
    const std::string wanted = withoutBackslash(start.folder);
    for (int tries = 0; tries < 3 && lstrcmpiA(withoutBackslash(start.selected).c_str(), wanted.c_str()) != 0; ++tries)
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(wanted.c_str()));
    return 0;
}

}  // namespace

std::wstring browseForFolder(HWND owner, const char* title, const std::string& start) {
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    BrowserStart opened{start, {}};
    info.lpfn = onBrowserEvent;
    info.lParam = reinterpret_cast<LPARAM>(&opened);
    TaskMemory<PIDLIST_ABSOLUTE> item(SHBrowseForFolderA(&info));
    return item ? folderOf(reinterpret_cast<LPARAM>(item.get())) : std::wstring();
}
