/*
 * Checks how a Windows display language and the user's own choice decide the language spoken,
 * which resource language each spoken language loads, and how the choice is written to and read
 * from the configuration file. The cases are rows of plain values handed straight to the
 * functions, so the tests share no state and need no order.
 */
#include "resources/Language.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Display languages as Windows gives them (LANGID: sublanguage << 10 | primary language).
constexpr std::uint16_t kGermanGermany = 0x0407, kGermanSwitzerland = 0x0807, kGermanAustria = 0x0C07,
                        kGermanLuxembourg = 0x1007, kGermanLiechtenstein = 0x1407, kEnglishUs = 0x0409,
                        kEnglishUk = 0x0809, kFrench = 0x040C, kDutch = 0x0413, kNeutral = 0x0000;

// Under Automatic the rows follow the primary language, the low ten bits: 0x0807 & 0x3FF is 7,
// German, just as for 0x0407. Other languages and neutral give English. An explicit choice wins
// whatever the display says.
TEST(LanguageChoice, TheDisplayLanguageDecidesUnlessTheUserChose) {
    const struct {
        std::uint16_t display;
        LanguageChoice choice;
        Language spoken;
    } cases[] = {
        {kGermanGermany, LanguageChoice::Automatic, Language::German},
        {kGermanSwitzerland, LanguageChoice::Automatic, Language::German},
        {kGermanAustria, LanguageChoice::Automatic, Language::German},
        {kGermanLuxembourg, LanguageChoice::Automatic, Language::German},
        {kGermanLiechtenstein, LanguageChoice::Automatic, Language::German},
        {kEnglishUs, LanguageChoice::Automatic, Language::English},
        {kEnglishUk, LanguageChoice::Automatic, Language::English},
        {kFrench, LanguageChoice::Automatic, Language::English},
        {kDutch, LanguageChoice::Automatic, Language::English},
        {kNeutral, LanguageChoice::Automatic, Language::English},
        {kGermanGermany, LanguageChoice::English, Language::English},
        {kGermanAustria, LanguageChoice::English, Language::English},
        {kEnglishUs, LanguageChoice::German, Language::German},
        {kFrench, LanguageChoice::German, Language::German},
        {kGermanGermany, LanguageChoice::German, Language::German},
        {kEnglishUs, LanguageChoice::English, Language::English},
    };
    for (const auto& c : cases) {
        // The hex flag lets a failure show the display language as the constants above write it,
        // such as 407.
        SCOPED_TRACE(testing::Message() << std::hex << c.display << " choice " << int(c.choice));
        EXPECT_EQ(languageFor(c.display, c.choice), c.spoken);
    }
}

TEST(LanguageChoice, ResourcesAreGermanOfGermanyAndUsEnglish) {
    EXPECT_EQ(resourceLanguage(Language::German), 0x0407);
    EXPECT_EQ(resourceLanguage(Language::English), 0x0409);
}

TEST(LanguageChoice, TextOfTheConfigurationFile) {
    EXPECT_EQ(languageChoiceToText(LanguageChoice::Automatic), "");
    EXPECT_EQ(languageChoiceToText(LanguageChoice::German), "de");
    EXPECT_EQ(languageChoiceToText(LanguageChoice::English), "en");
    // Reading is exact: other case, a trailing blank or an unknown code gives Automatic, which is
    // itself written as the empty text.
    const struct {
        const char* text;
        LanguageChoice choice;
    } reads[] = {{"de", LanguageChoice::German},    {"en", LanguageChoice::English},
                 {"", LanguageChoice::Automatic},   {"fr", LanguageChoice::Automatic},
                 {"DE", LanguageChoice::Automatic}, {"de ", LanguageChoice::Automatic}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(languageChoiceFromText(r.text), r.choice);
    }
}

}  // namespace
