#pragma once
#include <windows.h>

#include <string>

#include "../capture/CaptureRequest.h"
#include "../commandline/CommandLine.h"
#include "CapturePipeline.h"

struct Settings;

// A script's command line as a request on the capture pipeline, and what became of it in the
// program's words. Both copies use them: the one started by the script, and a running one that
// the script's copy hands the request to.

// The request: the flags say where the picture goes, the settings only name a --folder's files.
// Paths are taken as they are: the caller has made them whole.
CaptureRequest captureRequestOf(const CommandLine& commandLine, const Settings& settings);

// The exit code and the lines for standard output (the saved file's path) and standard error.
CommandOutcome outcomeOf(CapturePipeline::Missed missed, const Delivery& delivery);

// Before anything is captured: a --file that exists already without --overwrite, or whose folder
// is not there. None when the file may be written.
std::optional<CommandOutcome> refusedBeforeCapture(const CommandLine& commandLine);

// The text for arguments at fault, with the usage below it.
std::string faultText(const ArgumentFault& fault);
std::string usageText();
