/*
 * Pins down how argument lists become a capture order, and how that order and its result survive
 * being turned into text. The parsing tests walk tables of argument lists and expect either a
 * command line or a fault, which names the offending argument where there is one. The format
 * lookup by file name is checked directly. The last two tests send a request and an outcome
 * through encode and decode, compare the fields, and then hand the decoders damaged text that they
 * must refuse. The tests share no state.
 */
#include "commandline/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fault = ArgumentFault::Kind;
using Args = std::vector<std::string>;

TEST(CommandLineParse, ReadsEveryKindAndOption) {
    // A row needs at least two arguments, because the messages in the loop read args[1]. Option
    // names and capture kinds match in any case, as "--CAPTURE" with "Screen" shows, and a value
    // may follow as the next argument or after "=".
    const struct Case {
        Args args;
        CaptureKind kind;
        // Paths are expected back exactly as typed: "w.PNG" keeps its capitals and "C:\a b\x.bmp"
        // its space.
        std::string file, folder;
        // clipboard is the option itself, while copies is the expected result of copies(). With no
        // file or folder the capture is copied even without the option; "--file w.PNG" alone is
        // not copied, and "--file a.jpeg --clipboard" is.
        bool clipboard, copies, overwrite, cursor;
        // Seconds, 0 when the option is absent. 60 is accepted here and 61 is refused as BadDelay
        // further down.
        int delay;
    } cases[] = {
        {{"--capture", "screen"}, CaptureKind::Screen, "", "", false, true, false, false, 0},
        {{"--capture", "monitor"}, CaptureKind::Monitor, "", "", false, true, false, false, 0},
        {{"--capture", "window", "--file", "w.PNG"}, CaptureKind::Window, "w.PNG", "", false, false, false, false, 0},
        {{"--capture", "region", "--folder", "C:\\Shots"},
         CaptureKind::Region,
         "",
         "C:\\Shots",
         false,
         false,
         false,
         false,
         0},
        {{"--capture", "last-region", "--file", "a.jpeg", "--clipboard"},
         CaptureKind::LastRegion,
         "a.jpeg",
         "",
         true,
         true,
         false,
         false,
         0},
        {{"--delay", "60", "--capture", "screen", "--file=C:\\a b\\x.bmp", "--overwrite", "--cursor"},
         CaptureKind::Screen,
         "C:\\a b\\x.bmp",
         "",
         false,
         false,
         true,
         true,
         60},
        {{"--CAPTURE", "Screen", "--delay=0"}, CaptureKind::Screen, "", "", false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        // Stops the test before the dereference below if the parse gave no command line.
        ASSERT_TRUE(parsed.commandLine) << c.args[0] << " " << c.args[1];
        EXPECT_FALSE(parsed.fault);
        const CommandLine& line = *parsed.commandLine;
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(line.action, CommandLine::Action::Capture);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.folder, c.folder);
        EXPECT_EQ(line.clipboard, c.clipboard);
        EXPECT_EQ(line.copies(), c.copies);
        EXPECT_EQ(line.overwrite, c.overwrite);
        EXPECT_EQ(line.cursor, c.cursor);
        EXPECT_EQ(line.delaySeconds, c.delay);
    }
}

TEST(CommandLineParse, HelpAndVersionWinOverEverythingElse) {
    const struct Case {
        Args args;
        // Capture stands here for "a fault is expected", not for a parsed action. In {"--bogus",
        // "--version"} the unknown option comes first and wins; in {"--capture", "screen",
        // "--help"} nothing before the help is wrong, so help wins.
        CommandLine::Action action;
    } cases[] = {
        {{"--help"}, CommandLine::Action::Help},
        {{"/?"}, CommandLine::Action::Help},
        {{"--capture", "nonsense", "--help"}, CommandLine::Action::Capture},  // the fault comes first
        {{"--bogus", "--version"}, CommandLine::Action::Capture},
        {{"--capture", "screen", "--help"}, CommandLine::Action::Help},
        {{"--version"}, CommandLine::Action::Version},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        if (c.action == CommandLine::Action::Capture) {
            EXPECT_TRUE(parsed.fault) << c.args[0];
            continue;
        }
        ASSERT_TRUE(parsed.commandLine) << c.args[0];
        EXPECT_EQ(parsed.commandLine->action, c.action);
    }
}

TEST(CommandLineParse, NamesTheArgumentAtFault) {
    const struct Case {
        Args args;
        Fault fault;
        // What the fault must quote: the option if it is unknown or lacks its value, the value if
        // that is bad ("61", "x.gif"), and nothing when the combination as a whole is wrong, as
        // with NoCapture and FileAndFolder. An unknown option is quoted whole, so "--clipboard=1"
        // keeps its "=1".
        std::string argument;
    } cases[] = {
        {{"--bogus"}, Fault::UnknownOption, "--bogus"},
        {{"--capture", "screen", "-f", "x.png"}, Fault::UnknownOption, "-f"},
        {{"--capture", "screen", "--clipboard=1"}, Fault::UnknownOption, "--clipboard=1"},
        {{"--capture", "desktop"}, Fault::UnknownCaptureKind, "desktop"},
        {{"--capture"}, Fault::MissingValue, "--capture"},
        {{"--capture", "screen", "--file"}, Fault::MissingValue, "--file"},
        {{"--capture", "screen", "--folder", ""}, Fault::MissingValue, "--folder"},
        {{"--capture", "screen", "--delay", "61"}, Fault::BadDelay, "61"},
        {{"--capture", "screen", "--delay", "-1"}, Fault::BadDelay, "-1"},
        {{"--capture", "screen", "--delay", "1.5"}, Fault::BadDelay, "1.5"},
        {{"--capture", "screen", "--delay", "5s"}, Fault::BadDelay, "5s"},
        {{"--capture", "screen", "--delay", "007"}, Fault::BadDelay, "007"},
        {{"--capture", "screen", "--file", "x.gif"}, Fault::BadExtension, "x.gif"},
        {{"--capture", "screen", "--file", "C:\\a.png\\x"}, Fault::BadExtension, "C:\\a.png\\x"},
        {{"--capture", "screen", "--file", "x"}, Fault::BadExtension, "x"},
        {{"--file", "x.png"}, Fault::NoCapture, ""},
        {{"--capture", "screen", "--file", "x.png", "--folder", "C:\\"}, Fault::FileAndFolder, ""},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        ASSERT_TRUE(parsed.fault) << c.argument;
        EXPECT_FALSE(parsed.commandLine);
        EXPECT_EQ(parsed.fault->kind, c.fault) << c.argument;
        EXPECT_EQ(parsed.fault->argument, c.argument);
    }
}

TEST(CommandLineParse, FormatComesFromTheExtension) {
    EXPECT_EQ(formatOfFileName("a.png"), ImageFormat::Png);
    // The dot in the folder name "x.y" must not count, and the extension matches in any case.
    EXPECT_EQ(formatOfFileName("C:\\x.y\\a.JPG"), ImageFormat::Jpeg);
    EXPECT_EQ(formatOfFileName("a.jpeg"), ImageFormat::Jpeg);
    EXPECT_EQ(formatOfFileName("a.Bmp"), ImageFormat::Bmp);
    EXPECT_FALSE(formatOfFileName("a.tif"));
    // The only dot belongs to the folder, so the file "a" has no extension and no format.
    EXPECT_FALSE(formatOfFileName("C:\\x.png\\a"));
    EXPECT_FALSE(formatOfFileName("png"));
}

TEST(CommandRequestText, RoundTripsAndRefusesWhatIsNotSound) {
    CommandRequest request;
    request.commandLine.kind = CaptureKind::LastRegion;
    // Holds a backslash, an "=" and a line break on purpose: the text form consists of key=value
    // lines, so an unescaped path like this would break it up.
    request.commandLine.file = "C:\\a\\b=c\nd.png";
    request.commandLine.clipboard = true;
    request.commandLine.overwrite = true;
    request.commandLine.delaySeconds = 7;
    request.answerTo = 0x1234;
    // Above 2147483647, so a ticket read as a signed 32-bit number would not come back.
    request.ticket = 4000000000ul;
    const std::optional<CommandRequest> back = decodeRequest(encodeRequest(request));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->commandLine.kind, CaptureKind::LastRegion);
    EXPECT_EQ(back->commandLine.file, request.commandLine.file);
    EXPECT_TRUE(back->commandLine.clipboard);
    EXPECT_TRUE(back->commandLine.overwrite);
    // Never set above, so this shows that an option left off stays off.
    EXPECT_FALSE(back->commandLine.cursor);
    EXPECT_EQ(back->commandLine.delaySeconds, 7);
    EXPECT_EQ(back->answerTo, 0x1234u);
    EXPECT_EQ(back->ticket, 4000000000ul);

    const std::string good = encodeRequest(request);
    // Each call starts from a fresh copy of the good text, so damage does not add up. The searched
    // text must occur in it: otherwise find gives npos and replace throws, which fails the test
    // instead of letting an undamaged text through.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Among the damage: a delay of 99, above the limit of 60; a flag that is neither 0 nor 1; a
    // negative ticket; a folder beside the file already set; one line missing; one line too many.
    for (const std::string& bad :
         {std::string(), replaced("delay=7", "delay=99"), replaced("capture=last-region", "capture=all"),
          replaced("clipboard=1", "clipboard=yes"), replaced("ticket=4000000000", "ticket=-1"),
          replaced("folder=\n", "folder=C:\\\n"), replaced("cursor=0\n", ""), good + "extra=1\n"})
        EXPECT_FALSE(decodeRequest(bad)) << bad;
}

TEST(CommandOutcomeText, RoundTripsLinesAndCodes) {
    // Both texts carry CR LF pairs, and err a backslash too, all of which must come back
    // unchanged.
    const CommandOutcome outcome{ExitCode::FileNotWritten, "C:\\x.png\r\n", "one\r\ntwo \\ three\r\n", 17};
    const std::optional<CommandOutcome> back = decodeOutcome(encodeOutcome(outcome));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->exitCode, ExitCode::FileNotWritten);
    EXPECT_EQ(back->out, outcome.out);
    EXPECT_EQ(back->err, outcome.err);
    EXPECT_EQ(back->ticket, 17u);
    // All four lines are present, so it is the code 300 that gets this refused; the next text has
    // a good code but lacks the other three lines.
    EXPECT_FALSE(decodeOutcome("code=300\nout=\nerr=\nticket=1\n"));
    EXPECT_FALSE(decodeOutcome("code=0\n"));
}

}  // namespace
