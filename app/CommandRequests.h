#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "../commandline/CommandLine.h"
#include "CapturePipeline.h"

struct Settings;

// Scripts' requests that the running copy takes from their copies (WM_COPYDATA), runs on its
// pipeline, and answers to the caller's window once the pipeline tells what became of them.
class CommandRequests {
public:
    explicit CommandRequests(HWND window) : m_window(window) {}

    // True when the data is a sound request with whole paths, whose answer goes to the window that
    // sent it: it then waits to be run, once the caller has its answer to this call.
    bool take(HWND sender, const COPYDATASTRUCT& data);
    // Runs the requests taken, each under a ticket of its own.
    void runTaken(const Settings& settings, CapturePipeline& pipeline);
    // The pipeline's answer; false when the ticket is none of these.
    bool answer(unsigned long ticket, CapturePipeline::Missed missed, const Delivery& delivery);

private:
    const HWND m_window;
    std::vector<CommandRequest> m_taken;
    std::map<unsigned long, CommandRequest> m_running;
    unsigned long m_nextTicket = 1;
};
