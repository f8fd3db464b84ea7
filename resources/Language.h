#pragma once
#include <cstdint>
#include <string>

// The languages the program speaks: its texts, menu and dialog exist in each.
enum class Language { German, English };

// What the user chose in the settings: the display language's, or one of them whatever it is.
enum class LanguageChoice { Automatic, German, English };

// The language to speak for a display language (a Windows LANGID) and the user's choice: German
// wherever the display language is German (Germany, Austria, Switzerland, Luxembourg,
// Liechtenstein), English for every other.
Language languageFor(std::uint16_t displayLanguage, LanguageChoice choice);

// The LANGID of the program's resources in that language.
std::uint16_t resourceLanguage(Language language);

// The choice as klv.ini keeps it ("de", "en"; empty for automatic), and back; an unknown value
// reads as automatic.
std::string languageChoiceToText(LanguageChoice choice);
LanguageChoice languageChoiceFromText(const std::string& text);
