#pragma once
#include <optional>
#include <string>
#include <vector>

#include "../capture/ImageFormat.h"

// kelvora.exe --capture KIND [options], --help, --version: what a script asks of the program.

enum class CaptureKind { Screen, Monitor, Window, Region, LastRegion };

// The program's exit codes on the command line.
namespace ExitCode {
constexpr int Done = 0;
constexpr int BadArguments = 1;
constexpr int NothingCaptured = 2;
constexpr int FileNotWritten = 3;
constexpr int ClipboardRefused = 4;
}  // namespace ExitCode

struct CommandLine {
    enum class Action { Capture, Help, Version };
    Action action = Action::Capture;
    CaptureKind kind = CaptureKind::Screen;
    std::string file;    // --file: this file, in the format its extension names
    std::string folder;  // --folder: a numbered file there, named as the settings say
    bool clipboard = false;
    bool overwrite = false;
    bool cursor = false;
    int delaySeconds = 0;

    // The clipboard is the output when no file is asked for.
    bool copies() const { return clipboard || (file.empty() && folder.empty()); }
    // Waits for the user (a region pass) or for a delay, for as long as these take.
    bool waitsForUser() const { return kind == CaptureKind::Region || delaySeconds > 0; }
};

// What is wrong with the arguments; `argument` names the one at fault.
struct ArgumentFault {
    enum class Kind {
        UnknownOption,
        UnknownCaptureKind,
        MissingValue,
        BadDelay,
        BadExtension,
        NoCapture,
        FileAndFolder
    };
    Kind kind;
    std::string argument;
};

struct ParsedCommandLine {
    std::optional<CommandLine> commandLine;
    std::optional<ArgumentFault> fault;  // set exactly when commandLine is not
};

// The arguments after the program's name. An empty list is no command line at all: the caller
// starts the tray program instead.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The format a file's extension names (.png, .jpg, .jpeg, .bmp in any case); none for another.
std::optional<ImageFormat> formatOfFileName(const std::string& path);

// A command line handed to a running copy (WM_COPYDATA) and back: one "key=value" line each.
// `answerTo` names the caller's window, `ticket` the request among the caller's.
struct CommandRequest {
    CommandLine commandLine;
    unsigned long answerTo = 0;
    unsigned long ticket = 0;
};
std::string encodeRequest(const CommandRequest& request);
std::optional<CommandRequest> decodeRequest(const std::string& text);

// What became of a request: the exit code, and the lines for standard output and standard error.
struct CommandOutcome {
    int exitCode = ExitCode::Done;
    std::string out;
    std::string err;
    unsigned long ticket = 0;
};
std::string encodeOutcome(const CommandOutcome& outcome);
std::optional<CommandOutcome> decodeOutcome(const std::string& text);
