/*
 * Checks the text built from the result of a delivery: which output failed, why, and where the
 * capture can still be found. Each test fills a Delivery by hand and compares the notice with the
 * exact string, so neither files nor the clipboard are touched. An empty notice means there is
 * nothing to report.
 */
#include "capture/LostCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first and last texts are prefixes that a path follows directly, so they end in a space; the
// other two are whole sentences.
const LostCaptureTexts kTexts{"Speichern fehlgeschlagen: ", "Die Aufnahme liegt in der Zwischenablage.",
                              "Kopieren in die Zwischenablage fehlgeschlagen.", "Gespeichert: "};

TEST(LostCaptureNotice, NamesWhatFailedAndWhereTheCaptureLies) {
    const std::string path = "C:\\Shots\\Screen001.png";
    const struct Case {
        const char* what;
        // Initialised in the order save asked, saved, path, copy asked, copied.
        Delivery delivery;
        std::string notice;
    } cases[] = {
        {"both worked", {true, true, path, true, true}, ""},
        {"save worked, no copy asked", {true, true, path, false, false}, ""},
        {"nothing asked", {}, ""},
        {"save failed, copy worked",
         {true, false, path, true, true},
         "Speichern fehlgeschlagen: " + path + "\nDie Aufnahme liegt in der Zwischenablage."},
        {"save failed, no copy asked", {true, false, path, false, false}, "Speichern fehlgeschlagen: " + path},
        {"both failed",
         {true, false, path, true, false},
         "Speichern fehlgeschlagen: " + path + "\nKopieren in die Zwischenablage fehlgeschlagen."},
        {"copy failed, save worked",
         {true, true, path, true, false},
         "Kopieren in die Zwischenablage fehlgeschlagen.\nGespeichert: " + path},
        {"copy failed, no save asked",
         {false, false, "", true, false},
         "Kopieren in die Zwischenablage fehlgeschlagen."},
    };
    for (const Case& c : cases) EXPECT_EQ(lostCaptureNotice(c.delivery, kTexts), c.notice) << c.what;
}

// The shell's balloon holds 255 characters: a longer notice ends in "..." within them.
TEST(LostCaptureNotice, LongPathIsCutToTheBalloon) {
    // The path has 3 + 300 + 8 = 311 characters, 337 with the 26 of the prefix. The cut therefore
    // falls inside the path, and the clipboard sentence is lost with the rest.
    const std::string path = "C:\\" + std::string(300, 'x') + "\\001.png";
    const std::string notice = lostCaptureNotice({true, false, path, true, true}, kTexts);
    ASSERT_EQ(notice.size(), 255u);
    EXPECT_EQ(notice.substr(0, 26), "Speichern fehlgeschlagen: ");
    // 252 characters of text plus three dots make 255.
    EXPECT_EQ(notice.substr(252), "...");
    // 26 + 211 = 237 characters, so this notice must come back whole, without dots.
    const std::string fits = "C:\\" + std::string(200, 'y') + "\\001.png";
    EXPECT_EQ(lostCaptureNotice({true, false, fits, false, false}, kTexts), "Speichern fehlgeschlagen: " + fits);
}

// Why the save failed, the system's own sentence, follows its path; the first line stays as it was.
TEST(LostCaptureNotice, AFailedSaveSaysWhy) {
    LostCaptureTexts texts = kTexts;
    // %1 marks where the system's sentence goes.
    texts.saveReason = "Windows meldet: %1";
    // \xE4 is a single byte in the ANSI code page; the escape ends there because the t after it is
    // no hex digit.
    const std::string path = "E:\\Shots\\Screen001.png", why = "Das Ger\xE4t ist nicht bereit.";
    Delivery copied{true, false, path, true, true};
    copied.saveReason = why;
    // The reason stands between the path and the clipboard sentence, on a line of its own.
    EXPECT_EQ(lostCaptureNotice(copied, texts), "Speichern fehlgeschlagen: " + path + "\nWindows meldet: " + why +
                                                    "\nDie Aufnahme liegt in der Zwischenablage.");
    Delivery alone{true, false, path, false, false};
    alone.saveReason = why;
    EXPECT_EQ(lostCaptureNotice(alone, texts), "Speichern fehlgeschlagen: " + path + "\nWindows meldet: " + why);
    // No reason known: the notice as without one.
    EXPECT_EQ(lostCaptureNotice({true, false, path, false, false}, texts), "Speichern fehlgeschlagen: " + path);
    // A save that worked has nothing to explain.
    Delivery saved{true, true, path, true, false};
    saved.saveReason = why;
    EXPECT_EQ(lostCaptureNotice(saved, texts), "Kopieren in die Zwischenablage fehlgeschlagen.\nGespeichert: " + path);
    // Still within the balloon.
    Delivery longPath{true, false, "C:\\" + std::string(240, 'x') + "\\001.png", true, true};
    // Prefix and path alone take 26 + 251 = 277 characters, so the limit has to hold for the
    // notice as a whole, reason included, not just for its first line.
    longPath.saveReason = why;
    const std::string cut = lostCaptureNotice(longPath, texts);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(252), "...");
}

}  // namespace
