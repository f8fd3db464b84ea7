#pragma once
#include <string>

// What became of one capture's outputs.
struct Delivery {
    bool saveAsked = false;
    bool saved = false;
    std::string path;  // the file written, or the one that could not be
    bool copyAsked = false;
    bool copied = false;
    std::string saveReason{};  // why the save failed: the system's message, empty when none is known
    // The exact file asked for was there already, and was not to be replaced.
    bool existed = false;
    // Nonzero for a capture that someone waits for (a script's), who hears of it by this number.
    unsigned long ticket = 0;
};

// The program's words for a lost capture (from its string table), each a line of its own.
struct LostCaptureTexts {
    std::string saveFailed;   // followed by the path
    std::string inClipboard;  // the capture survived on the clipboard
    std::string copyFailed;
    std::string savedAs;       // followed by the path
    std::string saveReason{};  // why the save failed, under its line: %1 is the system's message
};

// The warning that tells the user a capture was lost, wholly or in part, and where what survived
// lies; empty when every output that was asked for worked. Cut to what the shell's balloon holds.
std::string lostCaptureNotice(const Delivery& delivery, const LostCaptureTexts& texts);
