/* Resource ids, shared by kelvora.rc and the C++ code (the rc compiler understands only macros). */
#ifndef KELVORA_RESOURCE_H
#define KELVORA_RESOURCE_H

#define IDR_CONTEXT_MENU 101
#define IDI_KELVORA 102

/* The window selector: idle and drag faces of its button, and the drag cursor. */
#define IDB_SELECTOR_IDLE 109
#define IDB_SELECTOR_DRAG 110
#define IDC_SELECTOR_DRAG 111

/* Commands of the context menu; the code names them ID_* in app/Messages.h. */
#define IDM_EXIT 40002
#define IDM_SELECT_REGION 40007
#define IDM_WHOLE_SCREEN 40010
#define IDM_SETTINGS 40012
#define IDM_ABOUT 40014
#define IDM_TOGGLE_WINDOW_SELECTOR 40016
#define IDM_OPEN_FOLDER 40018
#define IDM_EDIT 40020

/* The program's texts (the string table); the ANSI calls hand them out as Windows-1252. */
#define IDS_APP_NAME 200
#define IDS_ALREADY_RUNNING 201
#define IDS_NO_HANDLER_WINDOW 202
#define IDS_FATAL_CAPTION 203
#define IDS_ABOUT_CAPTION 204
#define IDS_ABOUT_TEXT 205
#define IDS_BUSY_HOTKEYS 206
#define IDS_SNIPPING_HOLDS_PRINT 207
#define IDS_KEY_PRINT 208
#define IDS_KEY_ALT_PRINT 209
#define IDS_KEY_CTRL_PRINT 210
#define IDS_BROWSE_TITLE 211
#define IDS_AUTOSTART_CAPTION 212
#define IDS_AUTOSTART_SET_FAILED 213
#define IDS_AUTOSTART_REMOVE_FAILED 214
#define IDS_SETTINGS_CAPTION 240
/* A hotkey refused at OK; %1 its name, %2 the character it would take from typing. */
#define IDS_LOCKING_HOTKEY 241
#define IDS_ALTGR_HOTKEY 242
#define IDS_TAKEN_HOTKEYS 243
/* The save folder at OK: the question for a missing one, the refusals; %1 the folder, the file in
   its place or the missing drive. */
#define IDS_FOLDER_CREATE 244
#define IDS_FOLDER_IS_FILE 245
#define IDS_FOLDER_NO_DRIVE 246
#define IDS_FOLDER_NOT_CREATED 247
/* A capture that was lost, wholly or in part. */
#define IDS_SAVE_FAILED 250
#define IDS_CAPTURE_IN_CLIPBOARD 251
#define IDS_COPY_FAILED 252
#define IDS_SAVED_AS 253
#define IDS_CAPTURE_FAILED 254
/* A base name refused at OK; %1 the character, its code or the device name. */
#define IDS_BASE_NAME_CHARACTER 260
#define IDS_BASE_NAME_CONTROL 262
#define IDS_BASE_NAME_DEVICE 264
/* The window selector's button's title. */
#define IDS_WINDOW_SELECTOR_TITLE 270
/* The words of a hotkey's name: the modifiers with their "+", before a number-pad digit, before the
   code of a key without a name; the names of the keys every layout has at IDS_KEY_NAME_FIRST + the
   key's virtual-key code. */
#define IDS_KEY_WIN 280
#define IDS_KEY_CTRL 281
#define IDS_KEY_SHIFT 282
#define IDS_KEY_ALT 283
#define IDS_KEY_NUMPAD 284
#define IDS_KEY_UNNAMED 285
#define IDS_KEY_NAME_FIRST 1000
/* The icon's tip after a lost capture, followed by the first line of its balloon. */
#define IDS_LOST_CAPTURE_TIP 255
/* Asked on a click on the balloon that names Print as held by Windows' screen snipping. */
#define IDS_OFFER_PRINT_KEY 256
/* Why the end of the session waits: named while captures are still being saved. */
#define IDS_SAVES_IN_FLIGHT 257
/* The settings could not be written: %1 is the configuration file's path. */
#define IDS_SETTINGS_NOT_SAVED 258
/* Paths outside the ANSI code page (300-309): the settings' folder has no ANSI name, %1 that folder. */
#define IDS_SETTINGS_UNREACHABLE 300
/* The same for a folder chosen in the folder browser, %1 that folder. */
#define IDS_FOLDER_UNREACHABLE 301

/* Why a save failed, under the lost-save balloon's first line: %1 is the system's message for the error. */
#define IDS_SAVE_FAILED_REASON 310
/* The entries of the Print-key action lists: IDS_ACTION_FIRST + the action's value. */
#define IDS_ACTION_FIRST 220

/* The editor's texts (editor.rc): its title, its question and messages, and its toolbar's tips
   at IDS_EDITOR_TIP_FIRST + the button (seven tools, six colours, two widths). */
#define IDS_EDITOR_TITLE 2000
#define IDS_EDITOR_DISCARD 2001
#define IDS_EDITOR_NO_PICTURE 2002
#define IDS_EDITOR_TOO_LARGE 2003
#define IDS_EDITOR_NO_MEMORY 2004
#define IDS_EDITOR_TIP_FIRST 2010
/* The entries of the language list: automatic, Deutsch, English. */
#define IDS_LANGUAGE_FIRST 290

/* Settings dialog and its controls. */
#define IDD_SETTINGS 105
#define IDC_SAVE_TO_FILE 1003
#define IDC_SAVE_PATH 1004
#define IDC_BROWSE 1005
#define IDC_BASE_NAME 1006
#define IDC_USE_WND_TITLE 1007
#define IDC_TYPE_PNG 1008
#define IDC_TYPE_JPEG 1009
#define IDC_TYPE_BMP 1010
#define IDC_COPY_TO_CLIPBOARD 1011
#define IDC_SCREEN_HOTKEY 1014
#define IDC_WINDOW_HOTKEY 1016
#define IDC_REGION_HOTKEY 1018
#define IDC_USE_PRINT_WINDOW 1019
#define IDC_PRINT_ACTION 1020
#define IDC_ALT_PRINT_ACTION 1021
#define IDC_CTRL_PRINT_ACTION 1022
#define IDC_AUTOSTART 1023
#define IDC_CAPTURE_CURSOR 1024
#define IDC_NOTIFY_SAVED 1025
#define IDC_LANGUAGE 1026

/* The pointer in captures and the capture folder (resources/pointer-folder-band.rc). */
/* The quiet balloon after a save; %1 the file's path. */
#define IDS_SAVED_NOTICE 2200

/* The command line: its usage and what it tells a script on standard error (2100-2199). */
#define IDS_CLI_USAGE 2100
#define IDS_CLI_EXIT_CODES 2101
#define IDS_CLI_VERSION 2102
#define IDS_CLI_UNKNOWN_OPTION 2103
#define IDS_CLI_UNKNOWN_KIND 2104
#define IDS_CLI_MISSING_VALUE 2105
#define IDS_CLI_BAD_DELAY 2106
#define IDS_CLI_BAD_EXTENSION 2107
#define IDS_CLI_NO_CAPTURE 2108
#define IDS_CLI_FILE_AND_FOLDER 2109
#define IDS_CLI_NO_WINDOW 2110
#define IDS_CLI_REGION_CANCELLED 2111
#define IDS_CLI_NO_LAST_REGION 2112
#define IDS_CLI_CAPTURE_FAILED 2113
#define IDS_CLI_EMPTY 2114
#define IDS_CLI_FILE_EXISTS 2115
#define IDS_CLI_NO_FOLDER 2116
#define IDS_CLI_NOT_WRITTEN 2117
#define IDS_CLI_COPY_FAILED 2118
#define IDS_CLI_NO_ANSWER 2119

#endif
