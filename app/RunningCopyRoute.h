#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "../commandline/CommandLine.h"
#include "../system/WindowClass.h"

// A script's request handed to the copy of the program that runs already, which captures it, and
// its answer. None when no copy runs, or when it takes no request from this one (an elevated copy
// for a caller of lower rights, whose WM_COPYDATA Windows filters): the caller then captures by
// itself. The paths of the request are whole already.
std::optional<CommandOutcome> askRunningCopy(const CommandLine& commandLine);

// The hidden window that hears the running copy's answer (WM_COPYDATA) to one request.
class AnswerWindow {
public:
    AnswerWindow(HWND runningCopy, unsigned long ticket);
    ~AnswerWindow();
    AnswerWindow(const AnswerWindow&) = delete;
    AnswerWindow& operator=(const AnswerWindow&) = delete;

    HWND window() const { return m_window; }
    const std::optional<CommandOutcome>& outcome() const { return m_outcome; }

private:
    friend class WindowClass<AnswerWindow>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onCopyData(HWND sender, const COPYDATASTRUCT& data);

    const HWND m_runningCopy;
    const unsigned long m_ticket;
    WindowClass<AnswerWindow> m_windowClass;
    HWND m_window = nullptr;
    std::optional<CommandOutcome> m_outcome;
};
