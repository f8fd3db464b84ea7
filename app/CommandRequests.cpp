#include "CommandRequests.h"

#include <string>

#include "CommandLineOutcome.h"
#include "Messages.h"

namespace {

// A relative path would be taken against this copy's current directory, not the caller's.
bool whole(const std::string& path) {
    if (path.empty()) return true;
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool share = path.compare(0, 2, "\\\\") == 0;
    return drive || share;
}

HWND windowOf(unsigned long handle) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle)); }

}  // namespace

bool CommandRequests::take(HWND sender, const COPYDATASTRUCT& data) {
    if (data.dwData != COMMAND_REQUEST_DATA || !data.lpData) return false;
    const std::optional<CommandRequest> request =
        decodeRequest(std::string(static_cast<const char*>(data.lpData), data.cbData));
    if (!request || windowOf(request->answerTo) != sender || !IsWindow(sender)) return false;
    if (!whole(request->commandLine.file) || !whole(request->commandLine.folder)) return false;
    m_taken.push_back(*request);
    PostMessageA(m_window, WM_COMMAND_REQUEST, 0, 0);
    return true;
}

void CommandRequests::runTaken(const Settings& settings, CapturePipeline& pipeline) {
    const std::vector<CommandRequest> taken = std::move(m_taken);
    m_taken.clear();
    for (const CommandRequest& request : taken) {
        const unsigned long ticket = m_nextTicket++;
        m_running[ticket] = request;
        CaptureRequest capture = captureRequestOf(request.commandLine, settings);
        capture.ticket = ticket;
        pipeline.capture(capture);
    }
}

bool CommandRequests::answer(unsigned long ticket, CapturePipeline::Missed missed, const Delivery& delivery) {
    const auto running = m_running.find(ticket);
    if (running == m_running.end()) return false;
    const CommandRequest request = running->second;
    m_running.erase(running);
    CommandOutcome outcome = outcomeOf(missed, delivery);
    outcome.ticket = request.ticket;
    const std::string text = encodeOutcome(outcome);
    COPYDATASTRUCT data{COMMAND_OUTCOME_DATA, DWORD(text.size()), const_cast<char*>(text.data())};
    DWORD_PTR heard = 0;
    // A caller gone meanwhile (ended by its script) hears nothing; the capture stays made.
    SendMessageTimeoutA(windowOf(request.answerTo), WM_COPYDATA, reinterpret_cast<WPARAM>(m_window),
                        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, SETTINGS_REQUEST_TIMEOUT_MS, &heard);
    return true;
}
