#pragma once

#include <string>
#include <string_view>
#include <vector>

// The user's preferred languages as a Linux session states them, best first.
namespace qm::EnvironmentLanguages {

// The entries of `language` (the LANGUAGE variable, a list such as "ko_KR:en"), then `lang` (the
// LANG variable, "ko_KR.UTF-8"), each without its codeset and modifier; empty entries and the
// "C" and "POSIX" locales, which name no language, are left out.
std::vector<std::string> parse(std::string_view language, std::string_view lang);

// `parse` of this process's LANGUAGE and LANG.
std::vector<std::string> current();

}  // namespace qm::EnvironmentLanguages
