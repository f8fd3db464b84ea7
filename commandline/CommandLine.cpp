/*
 * Turns the program's arguments into a checked CommandLine, and carries a command line and its
 * outcome between two copies of the program as text. parseCommandLine reads from left to right and
 * stops at the first fault; rules that concern several options wait until all arguments are read.
 * The encoders write "key=value" lines through joined, and the decoders take them apart with
 * split. decodeRequest puts kinds, delays and file names through the helpers the parser uses. No
 * state is kept between calls.
 */
#include "CommandLine.h"

#include <cctype>
#include <cstdlib>

namespace {

// std::tolower is undefined for negative values other than EOF, so each byte goes through unsigned
// char first: where char is signed, bytes above 0x7F would be negative.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct KindName {
    const char* name;
    CaptureKind kind;
};
// The names stand in lower case because kindNamed lowers its input before it compares. A new
// CaptureKind needs a row here: without one it can't be asked for, and nameOf would write it as
// "screen".
constexpr KindName kKinds[] = {
    {"screen", CaptureKind::Screen}, {"monitor", CaptureKind::Monitor},        {"window", CaptureKind::Window},
    {"region", CaptureKind::Region}, {"last-region", CaptureKind::LastRegion},
};

std::optional<CaptureKind> kindNamed(const std::string& name) {
    for (const KindName& k : kKinds)
        if (lowered(name) == k.name) return k.kind;
    return std::nullopt;
}

const char* nameOf(CaptureKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return "screen";
}

// A whole number from 0 to 60, digits only: "1.5", "-1", "5s" and "" are none.
std::optional<int> delayOf(const std::string& text) {
    // Two characters at most keep atoi far from overflow. "05" gives 5, while "060" is refused for
    // its length although its value would be in range.
    if (text.empty() || text.size() > 2) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int seconds = std::atoi(text.c_str());
    if (seconds > 60) return std::nullopt;
    return seconds;
}

// Leaves the command line empty and sets the fault, which keeps the rule that exactly one of the
// two is there.
ParsedCommandLine faulty(ArgumentFault::Kind kind, const std::string& argument) {
    return ParsedCommandLine{std::nullopt, ArgumentFault{kind, argument}};
}

}  // namespace

std::optional<ImageFormat> formatOfFileName(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder. In "shots.v2\picture" the dot is at 5
    // and the separator at 8, so the file has no extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::nullopt;
    // A path that ends in a dot gives an empty extension here, which matches no format.
    const std::string extension = lowered(path.substr(dot + 1));
    if (extension == "png") return ImageFormat::Png;
    if (extension == "jpg" || extension == "jpeg") return ImageFormat::Jpeg;
    if (extension == "bmp") return ImageFormat::Bmp;
    return std::nullopt;
}

// An option given twice keeps its last value. Help and version return at once, so nothing after
// them is looked at, but a fault before them has already ended the parse.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    bool captureGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& named = arguments[i];
        // The copy is cut and lowered below; `named` stays as it was typed, for the fault to show.
        std::string option = named;
        std::optional<std::string> attached;  // --file=PATH
        const size_t equals = option.find('=');
        // The cut is at the first "=", so a value may hold more of them: "--file=a=b.png" gives
        // "--file" and "a=b.png".
        if (option.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            attached = option.substr(equals + 1);
            option.resize(equals);
        }
        // Lowered after the value has been cut off, so that a path keeps its case.
        option = lowered(option);
        // The value of the option: attached with "=", else the next argument.
        const auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            // Steps the loop past the value, which would otherwise be read as the next option;
            // call it once for an option. The next argument is taken whatever it looks like: in
            // "--file --cursor" the file is "--cursor", which then fails on its extension.
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        if (option == "--help" || option == "-h" || option == "-?" || option == "/?") {
            commandLine.action = CommandLine::Action::Help;
            return ParsedCommandLine{commandLine, std::nullopt};
        }
        if (option == "--version") {
            commandLine.action = CommandLine::Action::Version;
            return ParsedCommandLine{commandLine, std::nullopt};
        }
        // A flag takes no value: "--cursor=1" matches none of the branches and ends as an unknown
        // option.
        const bool flag = !attached;
        if (flag && option == "--clipboard") commandLine.clipboard = true;
        else if (flag && option == "--overwrite") commandLine.overwrite = true;
        else if (flag && option == "--cursor") commandLine.cursor = true;
        else if (option == "--capture" || option == "--file" || option == "--folder" || option == "--delay") {
            const std::optional<std::string> given = value();
            if (!given) return faulty(ArgumentFault::Kind::MissingValue, named);
            if (option == "--capture") {
                const std::optional<CaptureKind> kind = kindNamed(*given);
                if (!kind) return faulty(ArgumentFault::Kind::UnknownCaptureKind, *given);
                commandLine.kind = *kind;
                captureGiven = true;
            } else if (option == "--file") {
                if (given->empty() || !formatOfFileName(*given))
                    return faulty(ArgumentFault::Kind::BadExtension, *given);
                commandLine.file = *given;
            } else if (option == "--folder") {
                // "--folder=" does attach a value, but an empty one, and counts as a missing
                // value.
                if (given->empty()) return faulty(ArgumentFault::Kind::MissingValue, named);
                commandLine.folder = *given;
            } else {
                const std::optional<int> seconds = delayOf(*given);
                if (!seconds) return faulty(ArgumentFault::Kind::BadDelay, *given);
                commandLine.delaySeconds = *seconds;
            }
        } else {
            return faulty(ArgumentFault::Kind::UnknownOption, named);
        }
    }
    // Tested after the loop because the options may come in any order.
    if (!captureGiven) return faulty(ArgumentFault::Kind::NoCapture, "");
    if (!commandLine.file.empty() && !commandLine.folder.empty()) return faulty(ArgumentFault::Kind::FileAndFolder, "");
    return ParsedCommandLine{commandLine, std::nullopt};
}

namespace {

// A value on one line: backslashes and line breaks written out.
std::string escaped(const std::string& text) {
    // The backslash must be doubled too: "C:\new" travels as "C:\\new", or its "\n" would come
    // back as a line break.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Any character other than n and r stands for itself, which also turns a doubled backslash
        // back into one.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// The keys are written as they are, so they must hold neither "=" nor a line break.
std::string joined(const Fields& fields) {
    std::string text;
    for (const auto& field : fields) text += field.first + "=" + escaped(field.second) + "\n";
    return text;
}

Fields split(const std::string& text) {
    Fields fields;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        // The last line counts even without a line break after it.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        // The first "=" ends the key; further ones belong to the value. A line without one is
        // passed over and yields no field.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields.emplace_back(line.substr(0, equals), unescaped(line.substr(equals + 1)));
        begin = end + 1;
    }
    return fields;
}

// A number of the text, whole and unsigned; none for anything else.
std::optional<unsigned long> numberOf(const std::string& text) {
    // Ten digits are enough for the largest 32-bit number, 4294967295.
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::strtoul(text.c_str(), nullptr, 10);
}

}  // namespace

// The action isn't sent, so a decoded request has the default, Capture. The ticket travels along
// so that an answer can be matched to its request.
std::string encodeRequest(const CommandRequest& request) {
    const CommandLine& c = request.commandLine;
    return joined({{"capture", nameOf(c.kind)},
                   {"file", c.file},
                   {"folder", c.folder},
                   {"clipboard", c.clipboard ? "1" : "0"},
                   {"overwrite", c.overwrite ? "1" : "0"},
                   {"cursor", c.cursor ? "1" : "0"},
                   {"delay", std::to_string(c.delaySeconds)},
                   {"answer-to", std::to_string(request.answerTo)},
                   {"ticket", std::to_string(request.ticket)}});
}

// Every field must be there and sound: a request from elsewhere is checked as the command line is.
std::optional<CommandRequest> decodeRequest(const std::string& text) {
    CommandRequest request;
    CommandLine& c = request.commandLine;
    int seen = 0;
    for (const auto& [key, value] : split(text)) {
        ++seen;
        if (key == "capture") {
            const std::optional<CaptureKind> kind = kindNamed(value);
            if (!kind) return std::nullopt;
            c.kind = *kind;
        } else if (key == "file") {
            // An empty file means that none was asked for, since encodeRequest writes the field in
            // that case too. On the command line an empty name is a fault.
            if (!value.empty() && !formatOfFileName(value)) return std::nullopt;
            c.file = value;
        } else if (key == "folder") {
            c.folder = value;
        } else if (key == "clipboard" || key == "overwrite" || key == "cursor") {
            if (value != "0" && value != "1") return std::nullopt;
            (key == "clipboard" ? c.clipboard : key == "overwrite" ? c.overwrite : c.cursor) = value == "1";
        } else if (key == "delay") {
            const std::optional<int> seconds = delayOf(value);
            if (!seconds) return std::nullopt;
            c.delaySeconds = *seconds;
        } else if (key == "answer-to" || key == "ticket") {
            const std::optional<unsigned long> number = numberOf(value);
            if (!number) return std::nullopt;
            (key == "ticket" ? request.ticket : request.answerTo) = *number;
        } else {
            return std::nullopt;
        }
    }
    // The count is the number of fields encodeRequest writes, so a field added there must raise
    // it. The second test repeats the parser's rule that a file and a folder exclude each other.
    if (seen != 9 || (!c.file.empty() && !c.folder.empty())) return std::nullopt;
    return request;
}

// The output texts may run over several lines; joined escapes their breaks, so each stays one
// field. A negative exit code would be refused on the way back, as numberOf takes digits alone.
std::string encodeOutcome(const CommandOutcome& outcome) {
    return joined({{"code", std::to_string(outcome.exitCode)},
                   {"out", outcome.out},
                   {"err", outcome.err},
                   {"ticket", std::to_string(outcome.ticket)}});
}

std::optional<CommandOutcome> decodeOutcome(const std::string& text) {
    CommandOutcome outcome;
    int seen = 0;
    for (const auto& [key, value] : split(text)) {
        ++seen;
        if (key == "out") outcome.out = value;
        else if (key == "err") outcome.err = value;
        else if (key == "code" || key == "ticket") {
            const std::optional<unsigned long> number = numberOf(value);
            // The limit also keeps the conversion to int below in range.
            if (!number || (key == "code" && *number > 255)) return std::nullopt;
            if (key == "code") outcome.exitCode = int(*number);
            else outcome.ticket = *number;
        } else {
            return std::nullopt;
        }
    }
    if (seen != 4) return std::nullopt;
    return outcome;
}
