/*
 * Tells from an entry's name alone whether it is a code bundle, a generated copy of a code file or
 * a licence notice. The licence test is the involved one: it accepts known names at once,
 * otherwise strips a document extension, splits off what stands beside the word "license" and
 * rejects qualifiers that hint at key material.
 */
#include "core/protection/EntryNames.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/base/NameText.h"
#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/base/WordSet.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm {
namespace {

constexpr std::array<std::string_view, 4> documentExtensions{".txt", ".md", ".rst", ".markdown"};
constexpr std::array<std::string_view, 2> licenceWords{"license", "licence"};
// Shared by both spellings, since licenceQualifier cuts by this length whichever word matched; a
// word of another length would be cut wrongly.
constexpr std::size_t licenceWordLength = 7;

// The part of a licence-like name beside the word "license" and the character that joins them:
// "mit-" and "-" for "mit-license", "_apache_2.0" and "_" for "license_apache_2.0".
struct LicenceQualifier {
    std::string_view rest;
    char joining = 0;
};

// The beginning is tried before the end, so "license-license" gives "-license". A bare "license"
// gives an empty rest and a zero joining character.
std::optional<LicenceQualifier> licenceQualifier(std::string_view base) {
    for (const std::string_view word : licenceWords) {
        if (base.starts_with(word)) {
            const std::string_view rest = base.substr(licenceWordLength);
            return LicenceQualifier{rest, rest.empty() ? '\0' : rest.front()};
        }
    }
    for (const std::string_view word : licenceWords) {
        if (base.ends_with(word)) {
            const std::string_view rest = base.substr(0, base.size() - licenceWordLength);
            return LicenceQualifier{rest, rest.empty() ? '\0' : rest.back()};
        }
    }
    return std::nullopt;
}

// The last non-empty piece of the text split at ".", "-" and "_"; empty when there is none.
std::string_view lastToken(std::string_view text) {
    // Trailing separators are dropped first, so "mit-" gives "mit" rather than an empty piece;
    // "_apache_2.0" gives "0".
    const auto end = text.find_last_not_of(".-_");
    if (end == std::string_view::npos) return {};
    const std::string_view trimmed = text.substr(0, end + 1);
    const auto separator = trimmed.find_last_of(".-_");
    return separator == std::string_view::npos ? trimmed : trimmed.substr(separator + 1);
}

bool isJoiningCharacter(char c) { return c == '.' || c == '-' || c == '_'; }

}  // namespace

bool isCodeBundleName(std::string_view name) {
    const std::string extension = lowercased(nameExtension(name));
    return !extension.empty() && fixedWordSet<MusicProductionProfile::codeBundleExtensions>().contains(extension);
}

bool isCodeArtifactName(std::string_view name) {
    // The last dash is used: "main.js-3f9a7c21" splits into "main.js" and an eight-character
    // suffix, while "my-main.js" fails because its suffix "main.js" holds a dot.
    const auto dash = name.rfind('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view suffix = name.substr(dash + 1);
    const std::string_view extension = nameExtension(name.substr(0, dash));
    return suffix.size() > 5 && isASCIIAlphanumeric(suffix) && !extension.empty() &&
           fixedWordSet<MusicProductionProfile::codeExtensions>().contains(extension);
}

bool isLicenseNoticeName(std::string_view lowercasedName) {
    if (fixedWordSet<MusicProductionProfile::licenseTextNames>().contains(lowercasedName) ||
        endsWithAny(lowercasedName, MusicProductionProfile::licenseBannerSuffixes)) {
        return true;
    }
    std::string_view base = lowercasedName;
    for (const std::string_view extension : documentExtensions) {
        if (base.ends_with(extension)) {
            base.remove_suffix(extension.size());
            break;
        }
    }
    const auto qualifier = licenceQualifier(base);
    // A bare "license", also with a document extension, counts only through the fixed names above.
    if (!qualifier || qualifier->rest.empty()) return false;
    const std::string_view rest = qualifier->rest;
    // The joining character is part of rest, so 2 means at least one character beside it.
    // "licensekey" fails here, as "k" joins nothing.
    if (!isJoiningCharacter(qualifier->joining) || rest.size() < 2 || rest.size() > 40) return false;
    if (!std::all_of(rest.begin(), rest.end(),
                     [](char c) { return isASCIILetterOrDigit(c) || isJoiningCharacter(c); })) {
        return false;
    }
    if (fixedNeedleSet<MusicProductionProfile::licenseKeyHints>().anyOccursIn(rest)) return false;
    return !fixedWordSet<MusicProductionProfile::licenseKeyExtensions>().contains(lastToken(rest));
}

}  // namespace qm
