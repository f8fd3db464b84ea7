#include "CommandLineOutcome.h"

#include "../capture/FileSystem.h"
#include "../resources/Texts.h"
#include "../settings/Settings.h"
#include "OutputSettings.h"

namespace {

CaptureRequest::Kind requestKindOf(CaptureKind kind) {
    switch (kind) {
        case CaptureKind::Screen: return CaptureRequest::Kind::WholeScreen;
        case CaptureKind::Monitor: return CaptureRequest::Kind::MonitorUnderPointer;
        case CaptureKind::Window: return CaptureRequest::Kind::WindowInFront;
        case CaptureKind::Region: return CaptureRequest::Kind::Region;
        case CaptureKind::LastRegion: return CaptureRequest::Kind::LastRegion;
    }
    return CaptureRequest::Kind::WholeScreen;
}

std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// The folder part of a file's path, without its last separator; "" when it names none.
std::string folderWithoutSeparator(const std::string& path) {
    std::string folder = folderOf(path);
    if (!folder.empty()) folder.pop_back();
    return folder;
}

bool folderExists(const std::string& folder) {
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return true;
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Why the file is not there: the file was there already, its folder is missing, or the write failed.
std::string notWrittenText(const std::string& path, bool existed) {
    if (existed) return loadText(IDS_CLI_FILE_EXISTS, {path});
    const std::string folder = folderWithoutSeparator(path);
    if (!folderExists(folder)) return loadText(IDS_CLI_NO_FOLDER, {path, folder});
    return loadText(IDS_CLI_NOT_WRITTEN, {path});
}

std::string line(const std::string& text) { return text + "\n"; }

}  // namespace

CaptureRequest captureRequestOf(const CommandLine& commandLine, const Settings& settings) {
    CaptureRequest request = CaptureRequest::of(requestKindOf(commandLine.kind));
    OutputOptions options;
    if (!commandLine.folder.empty()) {
        options = outputOptionsOf(settings);
        options.folder = withSeparator(commandLine.folder);
        options.save = true;
    } else if (!commandLine.file.empty()) {
        options.exactPath = commandLine.file;
        options.format = formatOfFileName(commandLine.file).value_or(ImageFormat::Png);
        options.overwrite = commandLine.overwrite;
        options.save = true;
    }
    options.copy = commandLine.copies();
    request.output = options;
    request.delayMs = unsigned(commandLine.delaySeconds) * 1000u;
    // The flags say what happens, not the settings.
    request.withPointer = commandLine.cursor;
    return request;
}

CommandOutcome outcomeOf(CapturePipeline::Missed missed, const Delivery& delivery) {
    using Missed = CapturePipeline::Missed;
    CommandOutcome outcome;
    outcome.ticket = delivery.ticket;
    if (missed != Missed::None) {
        outcome.exitCode = ExitCode::NothingCaptured;
        const UINT text = missed == Missed::NoWindow          ? IDS_CLI_NO_WINDOW
                          : missed == Missed::RegionCancelled ? IDS_CLI_REGION_CANCELLED
                          : missed == Missed::NoRegion        ? IDS_CLI_NO_LAST_REGION
                          : missed == Missed::Empty           ? IDS_CLI_EMPTY
                                                              : IDS_CLI_CAPTURE_FAILED;
        outcome.err = line(loadText(text));
        return outcome;
    }
    if (delivery.saveAsked && delivery.saved) outcome.out = line(delivery.path);
    if (delivery.copyAsked && !delivery.copied) {
        outcome.exitCode = ExitCode::ClipboardRefused;
        outcome.err = line(loadText(IDS_CLI_COPY_FAILED));
    }
    // The file counts for more: a picture on the clipboard alone may be gone by the next copy.
    if (delivery.saveAsked && !delivery.saved) {
        outcome.exitCode = ExitCode::FileNotWritten;
        outcome.err = line(notWrittenText(delivery.path, delivery.existed)) + outcome.err;
    }
    return outcome;
}

std::optional<CommandOutcome> refusedBeforeCapture(const CommandLine& commandLine) {
    const std::string& path = commandLine.file;
    if (path.empty()) return std::nullopt;
    const bool existed = !commandLine.overwrite && nameTaken(path);
    if (!existed && folderExists(folderWithoutSeparator(path))) return std::nullopt;
    CommandOutcome outcome;
    outcome.exitCode = ExitCode::FileNotWritten;
    outcome.err = line(notWrittenText(path, existed));
    return outcome;
}

std::string faultText(const ArgumentFault& fault) {
    using Kind = ArgumentFault::Kind;
    UINT text = IDS_CLI_UNKNOWN_OPTION;
    switch (fault.kind) {
        case Kind::UnknownOption: text = IDS_CLI_UNKNOWN_OPTION; break;
        case Kind::UnknownCaptureKind: text = IDS_CLI_UNKNOWN_KIND; break;
        case Kind::MissingValue: text = IDS_CLI_MISSING_VALUE; break;
        case Kind::BadDelay: text = IDS_CLI_BAD_DELAY; break;
        case Kind::BadExtension: text = IDS_CLI_BAD_EXTENSION; break;
        case Kind::NoCapture: text = IDS_CLI_NO_CAPTURE; break;
        case Kind::FileAndFolder: text = IDS_CLI_FILE_AND_FOLDER; break;
    }
    return line(loadText(text, {fault.argument})) + "\n" + usageText();
}

std::string usageText() { return line(loadText(IDS_CLI_USAGE)) + "\n" + line(loadText(IDS_CLI_EXIT_CODES)); }
