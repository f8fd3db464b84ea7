#include "Language.h"

namespace {
// The primary language is the low ten bits of a LANGID; these are winnt.h's values.
constexpr std::uint16_t kPrimaryMask = 0x3FF;
constexpr std::uint16_t kLangGerman = 0x07;
constexpr std::uint16_t kGermanGermany = 0x0407;
constexpr std::uint16_t kEnglishUnitedStates = 0x0409;
}  // namespace

Language languageFor(std::uint16_t displayLanguage, LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::German: return Language::German;
        case LanguageChoice::English: return Language::English;
        case LanguageChoice::Automatic: break;
    }
    return (displayLanguage & kPrimaryMask) == kLangGerman ? Language::German : Language::English;
}

std::uint16_t resourceLanguage(Language language) {
    return language == Language::German ? kGermanGermany : kEnglishUnitedStates;
}

std::string languageChoiceToText(LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::German: return "de";
        case LanguageChoice::English: return "en";
        case LanguageChoice::Automatic: break;
    }
    return "";
}

LanguageChoice languageChoiceFromText(const std::string& text) {
    if (text == "de") return LanguageChoice::German;
    if (text == "en") return LanguageChoice::English;
    return LanguageChoice::Automatic;
}
