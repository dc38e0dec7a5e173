/*
 * Turns a choice into its stored text and back; the way back compares against rawValue, so both
 * directions share one list of texts.
 */
#include "app/model/LanguageChoice.h"

namespace qm {

std::string_view rawValue(LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::automatic:
            return "automatic";
        case LanguageChoice::korean:
            return "ko";
        case LanguageChoice::english:
            return "en";
    }
    // Reached only by a value outside the enumeration.
    return "automatic";
}

std::optional<LanguageChoice> languageChoiceFromRaw(std::string_view raw) {
    for (LanguageChoice choice : allLanguageChoices) {
        if (rawValue(choice) == raw) return choice;
    }
    return std::nullopt;
}

}  // namespace qm
