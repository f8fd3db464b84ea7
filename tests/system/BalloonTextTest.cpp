// The text of a balloon, cut where the shell's balloon ends.
#include "system/BalloonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text of up to 255 bytes comes back unchanged; a longer one keeps its first 252 and gains three
// dots, which makes 255 again. One byte too many, 256, thus costs four.
TEST(BalloonText, ALongerTextEndsInDotsWithinTheBalloon) {
    const struct Case {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"short", "Druck, Strg+Druck", "Druck, Strg+Druck"},
        {"exactly as long as the balloon", std::string(255, 'a'), std::string(255, 'a')},
        {"one longer", std::string(256, 'a'), std::string(252, 'a') + "..."},
        {"far longer", std::string(200, 'a') + std::string(800, 'b'),
         std::string(200, 'a') + std::string(52, 'b') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = cutToBalloon(c.text);
        EXPECT_EQ(shown, c.shown);
        // Holds the result to the constant as well, since the lengths above are literals.
        EXPECT_LE(shown.size(), kBalloonChars);
    }
}

}  // namespace
