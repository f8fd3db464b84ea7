#pragma once
// The classes and titles of the program's own windows, by which the system and other programs (the
// tests among them) find them.
constexpr const char* HANDLER_WINDOW_CLASS = "KLVMessageHandlerWndClass";
constexpr const char* HANDLER_WINDOW_TITLE = "Kelvora MSG Handler Window";
// The single-instance mutex of the tray program; a script's copy looks for it too.
constexpr const char* SINGLE_INSTANCE_MUTEX = "KLVSingleInstanceChecker";
// A script's copy: its hidden window while it captures by itself, and the window that hears the
// running copy's answer.
constexpr const char* COMMAND_LINE_WINDOW_CLASS = "KLVCommandLineWndClass";
constexpr const char* COMMAND_ANSWER_WINDOW_CLASS = "KLVCommandAnswerWndClass";
constexpr const char* REGION_SELECTOR_CLASS = "ScreenSelectorClass";
constexpr const char* REGION_SELECTOR_TITLE = "Select region from screen";
constexpr const char* WINDOW_SELECTOR_CLASS = "WndSelectorClass";
constexpr const char* WINDOW_SELECTOR_FRAME_CLASS = "WndSelectorFrameClass";
constexpr const char* EDITOR_WINDOW_CLASS = "KelvoraEditorClass";
// Registered by both copies: a second start asks the running copy's handler window with it to open
// its settings dialog (or bring it to the front).
constexpr const char* SHOW_SETTINGS_MESSAGE = "KelvoraShowSettings";
