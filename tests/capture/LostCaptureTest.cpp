/*
 * Hands made-up delivery results to lostCaptureNotice and compares the returned text, so no
 * window, file or clipboard is involved. One test walks the outcomes of saving and copying, the
 * other checks the length limit. Both use the same German texts, so the expected strings repeat
 * their wording exactly.
 */
#include "capture/LostCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const LostCaptureTexts kTexts{"Speichern fehlgeschlagen: ", "Die Aufnahme liegt in der Zwischenablage.",
                              "Kopieren in die Zwischenablage fehlgeschlagen.", "Gespeichert: "};

TEST(LostCaptureNotice, NamesWhatFailedAndWhereTheCaptureLies) {
    const std::string path = "C:\\Shots\\Screen001.png";
    const struct Case {
        const char* what;
        // In order: save asked for, saved, path, copy asked for, copied. A failed output that was
        // not asked for is not mentioned.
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
    const std::string path = "C:\\" + std::string(300, 'x') + "\\001.png";
    // The first line alone has 26 + 3 + 300 + 8 = 337 characters, so 252 of them stay and the dots
    // fill up to 255.
    const std::string notice = lostCaptureNotice({true, false, path, true, true}, kTexts);
    ASSERT_EQ(notice.size(), 255u);
    EXPECT_EQ(notice.substr(0, 26), "Speichern fehlgeschlagen: ");
    EXPECT_EQ(notice.substr(252), "...");
    // 26 + 3 + 200 + 8 = 237 characters: under the limit, so nothing is cut.
    const std::string fits = "C:\\" + std::string(200, 'y') + "\\001.png";
    EXPECT_EQ(lostCaptureNotice({true, false, fits, false, false}, kTexts), "Speichern fehlgeschlagen: " + fits);
}

}  // namespace
