#include "RunningCopyRoute.h"

#include "../handles/Win32Handles.h"
#include "../resources/Texts.h"
#include "../resources/WindowNames.h"
#include "Messages.h"

AnswerWindow::AnswerWindow(HWND runningCopy, unsigned long ticket)
    : m_runningCopy(runningCopy), m_ticket(ticket), m_windowClass(COMMAND_ANSWER_WINDOW_CLASS, nullptr, nullptr) {
    m_window = CreateWindowExA(0, COMMAND_ANSWER_WINDOW_CLASS, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), this);
}

AnswerWindow::~AnswerWindow() {
    if (m_window) DestroyWindow(m_window);
}

LRESULT AnswerWindow::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA:
            return onCopyData(reinterpret_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_NCDESTROY: m_window = nullptr; break;
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Only the running copy asked answers, and only to this request.
LRESULT AnswerWindow::onCopyData(HWND sender, const COPYDATASTRUCT& data) {
    if (sender != m_runningCopy || data.dwData != COMMAND_OUTCOME_DATA || !data.lpData) return FALSE;
    const std::optional<CommandOutcome> outcome =
        decodeOutcome(std::string(static_cast<const char*>(data.lpData), data.cbData));
    if (!outcome || outcome->ticket != m_ticket) return FALSE;
    m_outcome = outcome;
    return TRUE;
}

namespace {

// The running copy's window; it may still be starting, so it is waited for a moment while its
// mutex is there.
HWND runningCopyWindow() {
    const KernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, SINGLE_INSTANCE_MUTEX));
    if (!mutex) return nullptr;
    const DWORD start = GetTickCount();
    HWND handler;
    while (!(handler = FindWindowA(HANDLER_WINDOW_CLASS, HANDLER_WINDOW_TITLE))) {
        if (GetTickCount() - start >= SETTINGS_REQUEST_TIMEOUT_MS) return nullptr;
        Sleep(50);
    }
    return handler;
}

CommandOutcome noAnswer() {
    return CommandOutcome{ExitCode::NothingCaptured, "", loadText(IDS_CLI_NO_ANSWER) + "\n", 0};
}

}  // namespace

std::optional<CommandOutcome> askRunningCopy(const CommandLine& commandLine) {
    const HWND handler = runningCopyWindow();
    if (!handler) return std::nullopt;
    DWORD runningCopy = 0;
    GetWindowThreadProcessId(handler, &runningCopy);
    const unsigned long ticket = GetCurrentProcessId();
    AnswerWindow answer(handler, ticket);
    if (!answer.window()) return std::nullopt;
    // Started by the user or a script just now, this copy may hand on the right to come to the
    // front: the region selector needs it, and a window brought forward for its capture.
    AllowSetForegroundWindow(runningCopy);
    const KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, runningCopy));
    const std::string text = encodeRequest(
        CommandRequest{commandLine, static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(answer.window())), ticket});
    COPYDATASTRUCT data{COMMAND_REQUEST_DATA, DWORD(text.size()), const_cast<char*>(text.data())};
    DWORD_PTR taken = 0;
    if (!SendMessageTimeoutA(handler, WM_COPYDATA, reinterpret_cast<WPARAM>(answer.window()),
                             reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, SETTINGS_REQUEST_TIMEOUT_MS, &taken) ||
        taken != static_cast<DWORD_PTR>(COMMAND_REQUEST_TAKEN))
        return std::nullopt;
    // A region pass or a delay takes as long as it takes; the end of the running copy ends the wait.
    const DWORD start = GetTickCount();
    const bool limited = !commandLine.waitsForUser();
    while (!answer.outcome()) {
        DWORD wait = INFINITE;
        if (limited) {
            const DWORD waited = GetTickCount() - start;
            if (waited >= COMMAND_ANSWER_TIMEOUT_MS) return noAnswer();
            wait = COMMAND_ANSWER_TIMEOUT_MS - waited;
        }
        const HANDLE handle = process.get();
        const DWORD count = process ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjects(count, &handle, FALSE, wait, QS_ALLINPUT);
        if (count && woke == WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            return answer.outcome() ? *answer.outcome() : noAnswer();
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return *answer.outcome();
}
