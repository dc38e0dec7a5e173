/*
 * Checks a Node download folder in two stages that share the Check. The folder's manifest is
 * judged first, which yields the archive's name or blockers; then the archive is listed and its
 * entries are compared with the release's slug. Listing starts only while the Check holds no
 * blocker at all, including those added before this rule ran. A complete listing is recorded as a
 * reference and a fact even when its entries lead to blockers.
 */
#include "core/rules/NodeDownloadRule.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/archive/ArchiveProblemSummary.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/rules/ArchiveProtection.h"
#include "core/rules/NameList.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;
using Kind = TarArchive::EntryKind;

constexpr std::string_view workingFolder = "files";
const TarArchive::Limits listingLimits{200'000, 8'589'934'592ULL, 1'048'576};

// Matches "files" and "files/a", but not "files.txt", since the prefix must be followed by a
// slash.
bool isWorkingEntry(std::string_view key) {
    return key == workingFolder ||
           (key.starts_with(workingFolder) && key.substr(workingFolder.size()).starts_with('/'));
}

// Splits at slashes and drops empty pieces, so "bin//node/" gives "bin" and "node", and "/" gives
// none. The pieces are views into the caller's text and must not outlive it.
std::vector<std::string_view> pieces(std::string_view rest) {
    std::vector<std::string_view> result;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        if (slash != 0) result.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return result;
}

bool isFileOrFolder(Kind kind) { return kind == Kind::file || kind == Kind::directory; }

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

// The member rules for what follows the slug folder, split into its pieces.
bool isMemberBelowSlug(const std::vector<std::string_view>& parts, Kind kind) {
    // The caller guarantees at least one piece; front() on an empty list would be undefined.
    const std::string_view top = parts.front();
    // A single piece is settled inside this block, so the code after it can read parts[1] freely.
    if (parts.size() == 1) {
        if (isOneOf(top, {"bin", "include", "lib", "share"})) return kind == Kind::directory;
        return isOneOf(top, {"CHANGELOG.md", "LICENSE", "README.md"}) && kind == Kind::file;
    }
    if (top == "bin") {
        // Nothing may lie deeper than bin's direct entries.
        if (parts.size() != 2) return false;
        // The node program must be a real file, whereas the tools on the next line may also be
        // links.
        if (parts[1] == "node") return kind == Kind::file;
        return isOneOf(parts[1], {"npm", "npx", "corepack"}) && (kind == Kind::symlink || kind == Kind::file);
    }
    if (top == "include") return parts[1] == "node" && isFileOrFolder(kind);
    if (top == "lib") {
        if (parts[1] != "node_modules") return false;
        // parts[2] is read only when there are not exactly two pieces, which at this point means
        // three or more. So lib/node_modules passes by itself, and below it only npm and corepack
        // do.
        return (parts.size() == 2 || isOneOf(parts[2], {"npm", "corepack"})) && isFileOrFolder(kind);
    }
    if (top == "share") return isOneOf(parts[1], {"doc", "man", "systemtap"}) && isFileOrFolder(kind);
    return false;
}

// The blockers of the folder's own contents, before anything is read; the archive's name when
// it is there to be listed.
std::optional<std::string> downloadInFolder(const std::string& slug, Check& check) {
    // The order is a preference: when both archives are regular files, the .tar.xz one is chosen
    // below.
    const std::array<std::string, 2> names{slug + ".tar.xz", slug + ".tar.gz"};
    const auto& manifest = check.manifest;
    if (std::ranges::any_of(manifest, [](const auto& entry) { return isWorkingEntry(entry.first); })) {
        check.addBlocker(messages::nodeInstallInProgress());
    }
    std::vector<std::string> unexpected;
    for (const auto& [key, identity] : manifest) {
        // An expected archive name is left out here whatever its type; a folder with that name is
        // caught by the type test further down.
        if (!key.empty() && !isOneOf(key, {names[0], names[1]}) && !isWorkingEntry(key)) unexpected.push_back(key);
    }
    if (!unexpected.empty()) {
        // Counted before the vector is moved into nameList.
        const auto count = static_cast<std::int64_t>(unexpected.size());
        check.addBlocker(messages::nodeUnexpectedFiles(nameList(std::move(unexpected)), count));
    }
    const auto root = manifest.find("");
    if (root == manifest.end() || root->second.fileType != FileType::directory) {
        check.addBlocker(messages::checkNotAFolder());
        return std::nullopt;
    }
    const auto archive = std::ranges::find_if(names, [&manifest](const std::string& name) {
        const auto entry = manifest.find(name);
        return entry != manifest.end() && entry->second.fileType == FileType::regular;
    });
    if (archive == names.end()) {
        check.addBlocker(messages::nodeDownloadMissing());
        return std::nullopt;
    }
    // Asks only whether both names exist, so a folder named like one archive beside a regular file
    // named like the other is also refused.
    if (manifest.contains(names[0]) && manifest.contains(names[1])) check.addBlocker(messages::nodeTwoDownloads());
    // at() cannot throw here, because the search above found this key in the manifest.
    if (manifest.at(*archive).size == 0) {
        check.addBlocker(messages::nodeDownloadEmpty());
        return std::nullopt;
    }
    // A name can be returned although blockers were added above, so the caller must look at the
    // blockers too.
    return *archive;
}

// What a complete listing shows against the release: entries outside the slug folder, entries
// a prebuilt release does not hold, the required member and protected entries.
void checkListedEntries(const TarArchive::Listing& listing, const std::string& slug, bool prebuilt,
                        const std::string& archivePath, Check& check) {
    // The closing slash keeps a longer sibling out: with slug "node-v1.2", the entry
    // "node-v1.2-x/bin" lies outside.
    const std::string slugFolder = slug + "/";
    const auto outside = std::ranges::find_if(listing.entries, [&](const TarArchive::Entry& entry) {
        return entry.path != slug && !entry.path.starts_with(slugFolder);
    });
    if (outside != listing.entries.end()) check.addBlocker(messages::nodeFilesOutsideSlug(slug));
    // A source release is not compared with a member list. In a prebuilt one, an entry outside the
    // slug folder also fails isNodeMember, so it leads to both blockers.
    if (prebuilt) {
        std::vector<std::string> unknown;
        for (const auto& entry : listing.entries) {
            if (!isNodeMember(entry.path, entry.kind, slug)) unknown.push_back(entry.path);
        }
        if (!unknown.empty()) check.addBlocker(messages::nodeUnknownMembers(nameList(std::move(unknown))));
    }
    const std::string required = slug + (prebuilt ? "/bin/node" : "/configure");
    const bool hasRequired = std::ranges::any_of(listing.entries, [&required](const TarArchive::Entry& entry) {
        // The kind counts as well as the path: a link or folder called bin/node does not show that
        // this is a prebuilt release.
        return entry.path == required && entry.kind == Kind::file;
    });
    if (!hasRequired) {
        check.addBlocker(prebuilt ? messages::nodeNotBinaryDownload() : messages::nodeNotSourceDownload());
    }
    std::vector<std::string> paths;
    paths.reserve(listing.entries.size());
    for (const auto& entry : listing.entries) paths.push_back(entry.displayPath());
    archiveProtectionBlockers(paths, archivePath, check);
}

}  // namespace

// Works on the path as text, from the slug inwards. With slug "s", a link at "s/bin/npm" splits
// into "bin" and "npm" and is accepted, while a link at "s/bin/node" is not. Hard links and
// special entries are refused wherever they are.
bool isNodeMember(std::string_view path, TarArchive::EntryKind kind, std::string_view slug) {
    if (kind == Kind::hardLink || kind == Kind::other) return false;
    if (path == slug) return kind == Kind::directory;
    if (!path.starts_with(slug) || !path.substr(slug.size()).starts_with('/')) return false;
    const auto parts = pieces(path.substr(slug.size() + 1));
    // The path "s/" leaves no pieces and is refused before isMemberBelowSlug would read the first
    // one.
    return !parts.empty() && isMemberBelowSlug(parts, kind);
}

void checkNodeDownload(const std::string& slug, const std::string& version, bool prebuilt, Check& check) {
    const std::string nvm = check.env.home + "/.nvm";
    const auto script = lstatIdentityIfPresent(nvm + "/nvm.sh");
    // This blocker does not end the check, so the folder's own problems are still reported, but it
    // does keep the archive from being listed.
    if (!script || script->fileType != FileType::regular) check.addBlocker(messages::nodeNotNvmInstall());

    const auto archive = downloadInFolder(slug, check);
    // The archive is read only when nothing else speaks against the unit.
    if (!archive || !check.blockers.empty()) return;
    const std::string archivePath = check.unit.path + "/" + *archive;
    const auto listing = TarArchive::list(archivePath, listingLimits, check.env.isCancelled);
    // An incomplete listing cannot show what the rest of the archive holds, so none of its entries
    // are judged and no reference is recorded.
    if (!listing.isComplete()) {
        check.addBlocker(messages::nodeListingIncomplete(joinedBySemicolons(listing.problems)));
        return;
    }
    checkListedEntries(listing, slug, prebuilt, archivePath, check);
    check.settled.insert(archivePath);
    // The identity comes from the manifest rather than a new look at the disk, which ties the
    // listing digest to the file as it was measured.
    check.references.push_back({archivePath, check.manifest.at(*archive), listing.digest});
    check.facts.push_back(messages::nodeFactListed(static_cast<std::int64_t>(listing.entries.size()), *archive, slug));
    // The version is passed without its "v", which is added here: "20.1.0" is looked up as
    // v20.1.0. The result only chooses between two facts and blocks nothing.
    const auto installed = lstatIdentityIfPresent(nvm + "/versions/node/v" + version);
    check.facts.push_back(installed && installed->fileType == FileType::directory
                              ? messages::nodeFactInstalled(version)
                              : messages::nodeFactNotInstalled(version));
}

}  // namespace qm::CleanupRules
