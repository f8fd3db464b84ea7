/*
 * Carries out one capture asked for on the command line and hands back its outcome. A window that
 * is never shown receives the timer, save and region selector messages, which go on to the same
 * pipeline that other captures take. The run pumps messages until the pipeline's answer has been
 * stored as the outcome, then writes back a newly chosen region.
 */
#include "CommandLineCapture.h"

#include "../resources/Texts.h"
#include "../resources/WindowNames.h"
#include "CommandLineOutcome.h"
#include "Messages.h"
#include "PortableMode.h"

CommandLineCapture::CommandLineCapture(const CommandLine& commandLine)
    : m_commandLine(commandLine), m_windowClass(COMMAND_LINE_WINDOW_CLASS, nullptr, nullptr) {
    m_settings.m_portable = portableMarkerFound();
    m_settings.load();
    m_regionSelector.useMagnifierChoice(m_settings.m_regionMagnifier);
}

// The pipeline goes first: it finishes its saves, and its timers and clipboard are the window's.
CommandLineCapture::~CommandLineCapture() {
    m_pipeline.reset();
    if (m_window) DestroyWindow(m_window);
}

CommandOutcome CommandLineCapture::run() {
    // Never shown; a top-level window, so that the region selector may belong to it.
    m_window = CreateWindowExA(0, COMMAND_LINE_WINDOW_CLASS, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleA(nullptr), this);
    if (!m_window) return CommandOutcome{ExitCode::NothingCaptured, "", loadText(IDS_CLI_CAPTURE_FAILED) + "\n", 0};
    m_afterMenu.emplace(m_window, IDT_MENU_CLOSED, MENU_CLOSED_DELAY_MS);
    m_pipeline.emplace(
        m_window, WM_CAPTURE_SAVED, m_settings, m_regionSelector, m_exclusion, *m_afterMenu,
        [](const std::string&, const std::string&) {},
        [this](unsigned long, CapturePipeline::Missed missed, const Delivery& delivery) {
            onAnswer(missed, delivery);
        });
    CaptureRequest request = captureRequestOf(m_commandLine, m_settings);
    // With a ticket, the pipeline tells the result to the answer callback; without one it would go
    // to the report, which does nothing here.
    request.ticket = kTicket;
    // Copied before the capture, as the pipeline overwrites m_lastRegion once a region is chosen.
    const std::optional<ScreenRect> regionBefore = m_settings.m_lastRegion;
    m_pipeline->capture(request);
    MSG msg;
    // The outcome is tested first: a capture that fails at once has answered inside capture(), and
    // GetMessageA could then wait for a message that never comes. WM_QUIT (0) or an error (-1)
    // ends the loop without an outcome.
    while (!m_outcome && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (m_commandLine.kind == CaptureKind::Region && !(m_settings.m_lastRegion == regionBefore)) keepChosenRegion();
    if (!m_outcome) return CommandOutcome{ExitCode::NothingCaptured, "", loadText(IDS_CLI_CAPTURE_FAILED) + "\n", 0};
    return *m_outcome;
}

void CommandLineCapture::onAnswer(CapturePipeline::Missed missed, const Delivery& delivery) {
    m_outcome = outcomeOf(missed, delivery);
}

// Read afresh and written with the new region alone: the file keeps every other value as it is.
void CommandLineCapture::keepChosenRegion() const {
    Settings stored;
    stored.m_portable = m_settings.m_portable;
    stored.load();
    stored.m_lastRegion = m_settings.m_lastRegion;
    stored.save();
}

LRESULT CommandLineCapture::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CAPTURE_SAVED: m_pipeline->onSaved(); return 0;
        case WM_TIMER: m_pipeline->onTimer(wParam); return 0;
        case WM_REGION_SELECTED: m_pipeline->regionSelected(); return 0;
        case WM_REGION_CANCELLED: m_pipeline->regionPassCancelled(); return 0;
        // Cleared so that the destructor does not destroy a window that is already gone.
        case WM_NCDESTROY: m_window = nullptr; break;
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
