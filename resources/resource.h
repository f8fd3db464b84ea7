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
/* The entries of the Print-key action lists: IDS_ACTION_FIRST + the action's value. */
#define IDS_ACTION_FIRST 220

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
#define IDC_LANGUAGE 1024

#endif
