#pragma once
#include <windows.h>

#include <optional>

#include "../commandline/CommandLine.h"
#include "../selectors/RegionSelector.h"
#include "../settings/Settings.h"
#include "../system/WindowClass.h"
#include "AfterMenuQueue.h"
#include "CaptureExclusion.h"
#include "CapturePipeline.h"

// A script's capture made by its own copy, where no copy of the program runs to take it: the same
// pipeline on a hidden window of its own, without tray icon, hotkeys or the single-instance mutex.
// The settings file is read for the names and the format; only the region chosen in a pass is
// written back, as the running program keeps it.
class CommandLineCapture {
public:
    explicit CommandLineCapture(const CommandLine& commandLine);
    ~CommandLineCapture();
    CommandLineCapture(const CommandLineCapture&) = delete;
    CommandLineCapture& operator=(const CommandLineCapture&) = delete;

    // Captures, waiting for whatever the request waits for, and tells what became of it.
    CommandOutcome run();

private:
    friend class WindowClass<CommandLineCapture>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onAnswer(CapturePipeline::Missed missed, const Delivery& delivery);
    void keepChosenRegion() const;

    static constexpr unsigned long kTicket = 1;
    const CommandLine m_commandLine;
    WindowClass<CommandLineCapture> m_windowClass;
    HWND m_window = nullptr;
    Settings m_settings;
    RegionSelector m_regionSelector;
    CaptureExclusion m_exclusion;               // nothing of ours floats over the screen here
    std::optional<AfterMenuQueue> m_afterMenu;  // no menu here: it never holds anything back
    std::optional<CapturePipeline> m_pipeline;
    std::optional<CommandOutcome> m_outcome;
};
