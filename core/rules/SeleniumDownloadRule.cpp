/*
 * Decides whether a downloaded version of a Selenium driver or of Selenium Manager may go. The
 * checks share one Check record: the folder must hold just its program, no lock file may lie in it
 * or above it up to the Selenium cache folder, a newer version must sit beside it, and the
 * metadata file must be absent or readable. A driver is also refused while the metadata names its
 * version. A failed check adds a blocker and the later ones still run.
 */
#include "core/rules/SeleniumDownloadRule.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/SmallFile.h"
#include "core/model/Json.h"
#include "core/rules/MacProgram.h"
#include "core/rules/NameList.h"
#include "core/rules/RuleEvidence.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

// 1 MiB (1024 * 1024 bytes). A file of exactly this size still passes the size test.
constexpr std::uint64_t largestMetadata = 1'048'576;
constexpr std::string_view lockName = "sm.lock";

std::string ruleFolder(const Check& check) { return check.env.home + "/.cache/selenium"; }

std::string folderAbove(const std::string& path) { return path.substr(0, path.rfind('/')); }

// keepEmpty separates the two uses: "1..2" yields an empty middle piece when names are checked,
// which rejects it, but just 1 and 2 when versions are compared.
std::vector<std::string_view> pieces(std::string_view text, bool keepEmpty) {
    std::vector<std::string_view> result;
    while (true) {
        const auto dot = text.find('.');
        const auto piece = text.substr(0, dot);
        if (keepEmpty || !piece.empty()) result.push_back(piece);
        if (dot == std::string_view::npos) return result;
        text.remove_prefix(dot + 1);
    }
}

// 2 to 4 dot-separated pieces of 1 to 9 ASCII digits each.
bool isVersionName(std::string_view name) {
    const auto parts = pieces(name, true);
    if (parts.size() < 2 || parts.size() > 4) return false;
    return std::ranges::all_of(parts, [](std::string_view part) {
        return !part.empty() && part.size() <= 9 &&
               std::ranges::all_of(part, [](char character) { return character >= '0' && character <= '9'; });
    });
}

// Text that is not wholly digits, or too large for 64 bits, counts as 0: "12a" gives 0. Names
// accepted by isVersionName have at most 9 digits per piece and cannot overflow.
std::uint64_t pieceNumber(std::string_view piece) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    return error == std::errc() && end == piece.data() + piece.size() ? number : 0;
}

std::optional<json::Value> metadataObject(const std::string& path, const FileIdentity& identity) {
    // These tests use the identity alone, so a link, an oversized file or a dataless file is
    // turned away before it is opened.
    if (identity.fileType != FileType::regular || identity.size > largestMetadata || identity.isDataless()) {
        return std::nullopt;
    }
    const auto bytes = readSmallFile(path, largestMetadata);
    if (!bytes) return std::nullopt;
    try {
        auto value = json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                 json::Decoder::plain());
        if (value.is_object()) return value;
    } catch (const std::exception&) {
        // Text that is not JSON is unreadable metadata.
    }
    return std::nullopt;
}

// The pairs of a "drivers" member, or none when its form is not the known one.
std::optional<std::vector<std::pair<std::string, std::string>>> driverPairs(const json::Value& drivers) {
    if (!drivers.is_array()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> pairs;
    // One malformed element rejects the whole list. Skipping it could hide a driver version the
    // metadata still names.
    for (const auto& element : drivers) {
        if (!element.is_object()) return std::nullopt;
        const auto name = element.find("driver_name");
        const auto version = element.find("driver_version");
        if (name == element.end() || version == element.end() || !name->is_string() || !version->is_string()) {
            return std::nullopt;
        }
        pairs.emplace_back(name->get<std::string>(), version->get<std::string>());
    }
    return pairs;
}

}  // namespace

void checkSeleniumDriver(const std::string& driver, const std::string& version, Check& check) {
    checkSeleniumProgram(driver, check);
    checkSeleniumLock(check);
    checkSeleniumNewest(version, driver, check);
    // An empty list can also mean unreadable metadata, but then the call has already added a
    // blocker. Name and version must both match as exact text.
    const auto pairs = seleniumMetadataVersions(check);
    if (std::ranges::find(pairs, std::pair{driver, version}) != pairs.end()) {
        check.addBlocker(messages::seleniumKeptByMetadata());
    }
}

void checkSeleniumManager(const std::string& version, Check& check) {
    checkSeleniumProgram("selenium-manager", check);
    checkSeleniumLock(check);
    checkSeleniumNewest(version, "Selenium Manager", check);
    // Called for what it records: a reference and a fact, or a blocker. The pairs describe
    // drivers, so they are not compared with the manager's version.
    seleniumMetadataVersions(check);
}

void checkSeleniumProgram(const std::string& program, Check& check) {
    const auto root = check.manifest.find("");
    if (root == check.manifest.end() || root->second.fileType != FileType::directory) {
        check.addBlocker(messages::checkNotAFolder());
        return;
    }
    std::vector<std::string> unexpected;
    // Manifest keys reach below the first level, so a nested file such as "x/y" counts as
    // unexpected too.
    for (const auto& [key, identity] : check.manifest) {
        if (!key.empty() && key != program) unexpected.push_back(key);
    }
    if (!unexpected.empty()) {
        const auto count = static_cast<std::int64_t>(unexpected.size());
        check.addBlocker(messages::seleniumUnexpectedFiles(nameList(std::move(unexpected)), count));
    }
    const auto entry = check.manifest.find(program);
    if (entry == check.manifest.end() || entry->second.fileType != FileType::regular) {
        check.addBlocker(messages::seleniumProgramMissing(program));
        return;
    }
    // One execute bit for owner, group or others is enough: 0644 & 0111 is 0, 0755 & 0111 is not.
    // The file's content is examined only when a bit is set.
    if ((entry->second.mode & 0111) == 0 || !isMacProgram(check.unit.path + "/" + program)) {
        check.addBlocker(messages::seleniumNotMacProgram(program));
    }
    check.facts.push_back(messages::seleniumFactOnlyProgram(program));
}

void checkSeleniumLock(Check& check) {
    const auto root = PathPolicy::normalized(ruleFolder(check));
    std::string folder = check.unit.path;
    while (true) {
        if (lstatIdentityIfPresent(folder + "/" + std::string(lockName))) {
            check.addBlocker(messages::seleniumDownloading());
            return;
        }
        // Tested after the lock, so the cache folder itself is searched before the walk ends: for
        // /h/.cache/selenium/a/b these are b, a and selenium. The slash in the prefix keeps a
        // sibling such as selenium-old from counting as inside. A unit outside the root is
        // searched in its own folder only.
        if (!root || folder == *root || !folder.starts_with(*root + "/")) return;
        folder = folderAbove(folder);
    }
}

void checkSeleniumNewest(const std::string& version, const std::string& label, Check& check) {
    std::vector<MeasuredEntry> entries;
    try {
        entries = listDirectory(folderAbove(check.unit.path));
    } catch (const std::exception&) {
        check.addBlocker(messages::seleniumFolderUnlistable(label));
        return;
    }
    std::vector<std::string> versions;
    for (const auto& entry : entries) {
        if (entry.identity.fileType != FileType::directory) continue;
        std::string name = entry.path.substr(entry.path.rfind('/') + 1);
        if (isVersionName(name)) versions.push_back(std::move(name));
    }
    // The unit must appear among its siblings, otherwise the listing cannot show which is newest.
    // This also guarantees that versions is not empty when front() is called.
    if (std::ranges::find(versions, version) == versions.end()) {
        check.addBlocker(messages::seleniumFolderListingIncomplete(label));
        return;
    }
    std::string newest = versions.front();
    for (const auto& candidate : versions) {
        if (isVersionOlder(newest, candidate)) newest = candidate;
    }
    // With 119.0 and 120.0 present, 119.0 gets the fact and 120.0 the blocker. Equal versions
    // written differently, such as 1.0 and 1.0.0, are both kept when nothing newer is there.
    if (newest != version && isVersionOlder(version, newest)) {
        check.facts.push_back(messages::seleniumFactNewerBeside(label, newest));
        return;
    }
    check.addBlocker(messages::seleniumKeptNewest(label));
}

std::vector<std::pair<std::string, std::string>> seleniumMetadataVersions(Check& check) {
    const std::string path = ruleFolder(check) + "/se-metadata.json";
    const auto identity = lstatIdentityIfPresent(path);
    if (!identity) {
        // A reference without identity records that the file was absent, so the fingerprint
        // differs from one made with the file present.
        check.references.push_back({path, std::nullopt, std::nullopt});
        check.facts.push_back(messages::seleniumFactNoMetadata());
        return {};
    }
    const auto metadata = metadataObject(path, *identity);
    if (!metadata) {
        check.addBlocker(messages::seleniumMetadataUnreadable());
        return {};
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // Metadata without a "drivers" member counts as naming none and does not block.
    if (const auto drivers = metadata->find("drivers"); drivers != metadata->end()) {
        auto known = driverPairs(*drivers);
        if (!known) {
            check.addBlocker(messages::seleniumMetadataUnknownFormat());
            return {};
        }
        pairs = std::move(*known);
    }
    std::vector<std::string> lines;
    for (const auto& [name, version] : pairs) lines.push_back(name + "=" + version);
    // Sorted so that the digest does not depend on the order in which the file lists its drivers.
    std::ranges::sort(lines);
    check.references.push_back({path, identity, linesDigest(lines)});
    check.facts.push_back(messages::seleniumFactMetadataNames(static_cast<std::int64_t>(pairs.size())));
    return pairs;
}

// Compares piece by piece as numbers, with missing pieces as 0: 1.9 is older than 1.10, and
// neither of 1.2 and 1.2.0 is older than the other.
bool isVersionOlder(std::string_view a, std::string_view b) {
    const auto left = pieces(a, false);
    const auto right = pieces(b, false);
    for (std::size_t index = 0; index < std::max(left.size(), right.size()); ++index) {
        const std::uint64_t x = index < left.size() ? pieceNumber(left[index]) : 0;
        const std::uint64_t y = index < right.size() ? pieceNumber(right[index]) : 0;
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace qm::CleanupRules
