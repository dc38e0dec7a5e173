#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qm {

// The user's interface language: follow the platform, or one of the two the app speaks.
enum class LanguageChoice { automatic, korean, english };

inline constexpr std::array<LanguageChoice, 3> allLanguageChoices{LanguageChoice::automatic, LanguageChoice::korean,
                                                                  LanguageChoice::english};

// "automatic", "ko" or "en": the value stored in the language file.
std::string_view rawValue(LanguageChoice choice);
// The choice a stored value names; none for any other text.
std::optional<LanguageChoice> languageChoiceFromRaw(std::string_view raw);

}  // namespace qm
