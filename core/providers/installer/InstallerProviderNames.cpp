#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <regex>

#include "core/base/UnicodeText.h"
#include "core/protection/ProtectionEngine.h"
#include "core/providers/installer/InstallerProvider.h"

// What a download's file name tells: an installer word, and the application and version it names.
namespace qm {

namespace {

// The leading characters of the text that are letters of any script or blanks.
std::string_view leadingLettersAndBlanks(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        std::int32_t next = offset;
        UChar32 character = 0;
        U8_NEXT(bytes, next, length, character);
        if (character != ' ' && (character < 0 || !u_isalpha(character))) break;
        offset = next;
    }
    return text.substr(0, static_cast<std::size_t>(offset));
}

std::string_view trimmedOf(std::string_view text, std::string_view characters) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

}  // namespace

bool InstallerProvider::isInstallerName(std::string_view fileName) {
    const std::string name = lowercased(fileName);
    for (std::string_view word : installerNameWords) {
        if (ProtectionEngine::containsWord(name, word)) return true;
    }
    return false;
}

std::optional<InstallerProvider::ParsedName> InstallerProvider::parseInstallerName(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    const std::string base(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
    // Case-sensitive: only "Installer" with a capital I is a prefix to skip.
    static const std::regex pattern(R"(^(?:Installer[-_ ])?([A-Za-z][A-Za-z0-9 ._+-]*?)[-_ ]v?(\d+(?:\.\d+)+))");
    std::smatch match;
    if (std::regex_search(base, match, pattern) && match[1].matched && match[2].matched) {
        return ParsedName{std::string(trimmedOf(match[1].str(), " ._-")), match[2].str()};
    }
    const std::string_view run = leadingLettersAndBlanks(base);
    if (run.empty()) return std::nullopt;
    return ParsedName{trimmed(run), std::nullopt};
}

}  // namespace qm
