/*
 * Decides from a bare name, without touching the disk, whether it fits one of the fixed forms the
 * rules know, and pulls out the version where the form carries one. Names are cut by a known
 * prefix and suffix, and what remains must pass isNumericVersion or a character whitelist. Folder
 * names without a version are looked up in small constant sets. A name that fits no form gives
 * none or false, so an unfamiliar name is left unrecognised.
 */
#include "core/rules/CleanupUnitNames.h"

#include <array>
#include <set>

namespace qm::CleanupRules {
namespace {

constexpr std::string_view nodePrefix = "node-v";
constexpr std::string_view darwinInfix = "-darwin-";
constexpr std::array nodeArchitectures{std::string_view("arm64"), std::string_view("x64")};

constexpr std::string_view maestroPrefix = "maestro-";
constexpr std::string_view maestroSuffix = "-driver-build";

constexpr std::array firebaseJarProducts{std::string_view("cloud-firestore-emulator"),
                                         std::string_view("firebase-database-emulator"),
                                         std::string_view("cloud-storage-rules-runtime")};

struct ArchiveProduct {
    std::string_view product;
    std::string_view prefix;
};
// The product and its prefix are kept separately because "ui" is followed by "-v" in the name and
// "pubsub-emulator" by a plain "-".
constexpr std::array firebaseArchiveProducts{ArchiveProduct{"ui", "ui-v"},
                                             ArchiveProduct{"pubsub-emulator", "pubsub-emulator-"}};
constexpr std::string_view firebaseProgramPrefix = "dataconnect-emulator-";
constexpr std::string_view firebaseProgramProduct = "dataconnect-emulator";

using NameSet = std::set<std::string, std::less<>>;

// Built once, on first use; the language makes that safe for callers arriving together.
const NameSet& maestroCaches() {
    static const NameSet names{"ModuleCache.noindex", "Index.noindex", "SDKStatCaches.noindex",
                               "CompilationCache.noindex"};
    return names;
}

const NameSet& seleniumDrivers() {
    static const NameSet names{"chromedriver", "geckodriver", "msedgedriver"};
    return names;
}

const NameSet& seleniumPlatforms() {
    static const NameSet names{"mac-arm64", "mac-x64"};
    return names;
}

// Plain range comparisons, unlike the <cctype> functions, do not depend on the locale and accept
// negative char values, so the bytes of a non-ASCII letter simply fail.
bool isDigit(char character) { return character >= '0' && character <= '9'; }
bool isLowerLetter(char character) { return character >= 'a' && character <= 'z'; }
bool isLetter(char character) { return isLowerLetter(character) || (character >= 'A' && character <= 'Z'); }

bool isThreePartVersion(std::string_view text) { return isNumericVersion(text, 3, 3); }

}  // namespace

bool isNumericVersion(std::string_view text, std::size_t minimumParts, std::size_t maximumParts) {
    std::size_t parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // "20.11.1" yields "20", "11" and "1". After a trailing dot, as in "20.11.", start equals
        // the text's length, which substr allows, and the empty part is refused below; empty text
        // fails the same way.
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Nine digits at most keep a part at 999999999 or less, which fits a signed 32-bit
        // integer.
        if (part.empty() || part.size() > 9) return false;
        for (const char character : part) {
            if (!isDigit(character)) return false;
        }
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // The count is tested only after the whole text has been read, so a bad character in a surplus
    // part fails as well.
    return parts >= minimumParts && parts <= maximumParts;
}

std::optional<NodeBinaryName> nodeBinaryName(std::string_view name) {
    for (const auto architecture : nodeArchitectures) {
        const std::string suffix = std::string(darwinInfix) + std::string(architecture);
        if (!name.starts_with(nodePrefix) || !name.ends_with(suffix)) continue;
        // Keeps the unsigned subtraction below from wrapping round. For
        // "node-v20.11.1-darwin-arm64" it is 26 - 6 - 13 = 7, the length of "20.11.1".
        if (name.size() < nodePrefix.size() + suffix.size()) continue;
        const std::string_view version =
            name.substr(nodePrefix.size(), name.size() - nodePrefix.size() - suffix.size());
        if (isThreePartVersion(version)) return NodeBinaryName{std::string(version), std::string(architecture)};
    }
    return std::nullopt;
}

std::optional<std::string> nodeSourceVersion(std::string_view name) {
    if (!name.starts_with(nodePrefix)) return std::nullopt;
    const std::string_view version = name.substr(nodePrefix.size());
    // Refuses the prebuilt form too: in "node-v20.11.1-darwin-arm64" the third part is
    // "1-darwin-arm64", which is not all digits. No name can therefore satisfy both this function
    // and nodeBinaryName.
    if (!isThreePartVersion(version)) return std::nullopt;
    return std::string(version);
}

bool isMaestroDriverBuildName(std::string_view name) {
    if (!name.starts_with(maestroPrefix)) return false;
    std::string_view middle = name.substr(maestroPrefix.size());
    // The suffix is sought in what is left after the prefix, so the two cannot share a hyphen:
    // "maestro-driver-build" leaves "driver-build" and fails, while "maestro--driver-build" leaves
    // an empty middle and fails at the next test.
    if (!middle.ends_with(maestroSuffix)) return false;
    middle.remove_suffix(maestroSuffix.size());
    if (middle.empty()) return false;
    for (const char character : middle) {
        if (!isLowerLetter(character) && !isDigit(character) && character != '-') return false;
    }
    return true;
}

bool isMaestroDerivedDataName(std::string_view name) {
    // Refusing a leading dot also rules out "." and "..", and "/" is not in the allowed set, so an
    // accepted name is always a single ordinary path component.
    if (name.empty() || name.front() == '.') return false;
    for (const char character : name) {
        if (!isLetter(character) && !isDigit(character) && character != '.' && character != '_' && character != '-') {
            return false;
        }
    }
    return true;
}

bool isMaestroCacheName(std::string_view name) { return maestroCaches().contains(name); }

std::optional<CleanupUnit::Shape> firebaseShape(std::string_view name) {
    constexpr std::string_view jar = ".jar";
    for (const auto product : firebaseJarProducts) {
        const std::string prefix = std::string(product) + "-v";
        if (!name.starts_with(prefix) || !name.ends_with(jar) || name.size() < prefix.size() + jar.size()) continue;
        // For "firebase-database-emulator-v4.11.2.jar" the prefix takes 28 of 38 characters and
        // ".jar" 4, which leaves the 6 of "4.11.2".
        const std::string_view version = name.substr(prefix.size(), name.size() - prefix.size() - jar.size());
        if (isThreePartVersion(version)) {
            return CleanupUnit::Shape{CleanupUnit::FirebaseJar{std::string(product), std::string(version)}};
        }
    }
    constexpr std::string_view zip = ".zip";
    for (const auto& [product, prefix] : firebaseArchiveProducts) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        // The two archive forms exclude each other, since a rest that ends in ".zip" holds letters
        // and cannot pass as a version. "ui-v4.11.1.zip" becomes a FirebaseZip and "ui-v4.11.1" a
        // FirebaseUnpacked, both with product "ui".
        if (rest.ends_with(zip) && isThreePartVersion(rest.substr(0, rest.size() - zip.size()))) {
            const std::string version(rest.substr(0, rest.size() - zip.size()));
            return CleanupUnit::Shape{CleanupUnit::FirebaseZip{std::string(product), version}};
        }
        if (isThreePartVersion(rest)) {
            return CleanupUnit::Shape{CleanupUnit::FirebaseUnpacked{std::string(product), std::string(rest)}};
        }
    }
    // The program has no extension, so everything after the prefix must be the version.
    if (name.starts_with(firebaseProgramPrefix) && isThreePartVersion(name.substr(firebaseProgramPrefix.size()))) {
        return CleanupUnit::Shape{CleanupUnit::FirebaseProgram{std::string(firebaseProgramProduct),
                                                               std::string(name.substr(firebaseProgramPrefix.size()))}};
    }
    return std::nullopt;
}

bool isSeleniumDriverName(std::string_view name) { return seleniumDrivers().contains(name); }

bool isSeleniumPlatformName(std::string_view name) { return seleniumPlatforms().contains(name); }

}  // namespace qm::CleanupRules
