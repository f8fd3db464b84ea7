#include "CommandLineRun.h"

#include <windows.h>

#include "../handles/Initialisation.h"
#include "../resources/Texts.h"
#include "CommandLineCapture.h"
#include "CommandLineOutcome.h"
#include "ConsoleOutput.h"
#include "RunningCopyRoute.h"
#include "version.h"

namespace {

// Against this process's current directory, the script's: a running copy has another.
std::string whole(const std::string& path) {
    if (path.empty()) return path;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full, length) : path;
}

CommandOutcome captured(const CommandLine& commandLine) {
    if (std::optional<CommandOutcome> refused = refusedBeforeCapture(commandLine)) return *refused;
    if (std::optional<CommandOutcome> answered = askRunningCopy(commandLine)) return *answered;
    const FreeImageLibrary freeImage;
    CommandLineCapture capture(commandLine);
    return capture.run();
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments) {
    ConsoleOutput console;
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.commandLine) {
        console.err(faultText(*parsed.fault));
        return ExitCode::BadArguments;
    }
    CommandLine commandLine = *parsed.commandLine;
    if (commandLine.action == CommandLine::Action::Help) {
        console.out(usageText());
        return ExitCode::Done;
    }
    if (commandLine.action == CommandLine::Action::Version) {
        console.out(loadText(IDS_CLI_VERSION, {KELVORA_VERSION}) + "\n");
        return ExitCode::Done;
    }
    commandLine.file = whole(commandLine.file);
    commandLine.folder = whole(commandLine.folder);
    const CommandOutcome outcome = captured(commandLine);
    console.out(outcome.out);
    console.err(outcome.err);
    return outcome.exitCode;
}
