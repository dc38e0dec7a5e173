/*
 * Splits the LANGUAGE list at its colons, appends LANG, and passes each entry through the same
 * trimming and filtering.
 */
#include "app/model/EnvironmentLanguages.h"

#include <cstdlib>

namespace qm::EnvironmentLanguages {

namespace {

// "ko_KR.UTF-8@euro" -> "ko_KR"; nothing for a locale that names no language.
std::string languageOf(std::string_view entry) {
    // Without a dot or at-sign the search gives npos, and substr keeps the whole entry.
    entry = entry.substr(0, entry.find_first_of(".@"));
    if (entry.empty() || entry == "C" || entry == "POSIX") return {};
    return std::string(entry);
}

}  // namespace

std::vector<std::string> parse(std::string_view language, std::string_view lang) {
    std::vector<std::string> languages;
    auto add = [&](std::string_view entry) {
        if (auto code = languageOf(entry); !code.empty()) languages.push_back(std::move(code));
    };
    // "ko_KR::C" with LANG "en_US.UTF-8" gives "ko_KR", "en_US". Duplicates stay.
    while (!language.empty()) {
        const auto colon = language.find(':');
        add(language.substr(0, colon));
        language = colon == std::string_view::npos ? std::string_view() : language.substr(colon + 1);
    }
    add(lang);
    return languages;
}

std::vector<std::string> current() {
    // getenv returns null for an unset variable, which parse takes as empty text.
    const char* language = std::getenv("LANGUAGE");
    const char* lang = std::getenv("LANG");
    return parse(language ? language : "", lang ? lang : "");
}

}  // namespace qm::EnvironmentLanguages
