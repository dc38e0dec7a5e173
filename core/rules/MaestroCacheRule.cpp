/*
 * Decides whether one cache folder may pass as Xcode's output for Maestro's iOS driver, by
 * collecting blockers, references and facts in the shared Check. The build folder is judged first
 * from what is on disk: a recorded workspace or a built driver app, then the build records. The
 * cache itself is judged from the manifest already in the Check, key by key, with file-name rules
 * chosen by the cache's name. A failed stage does not stop the next, so one run can report several
 * blockers; only a manifest without a root folder ends the work early.
 */
#include "core/rules/MaestroCacheRule.h"

#include <set>
#include <vector>

#include "core/apps/PropertyListDictionary.h"
#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SmallFile.h"
#include "core/protection/EntryNames.h"
#include "core/rules/NameList.h"
#include "core/rules/RuleEvidence.h"

namespace qm::CleanupRules {
namespace {

namespace messages = L::core::cleanupRule;

constexpr std::uint64_t largestInfoPlist = 65'536;
constexpr std::string_view driverAppName = "maestro-driver-iosUITests-Runner.app";

// The lower-cased text after the name's last ".", or nothing.
std::string lowercasedExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // A leading dot does not start an extension: ".pcm" and "Foo." both give an empty text, while
    // "Foo.PCM" gives "pcm".
    if (dot == std::string_view::npos || dot == 0) return {};
    return lowercased(name.substr(dot + 1));
}

bool isCacheNameCharacter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '.' || character == '_' || character == '+' ||
           character == '-';
}

// The workspace inside ~/.maestro that Xcode recorded, folded; none when it does not identify the build.
std::optional<std::string> maestroWorkspace(const std::string& workspace, const std::string& home) {
    const auto normal = PathPolicy::normalized(workspace);
    const auto maestro = PathPolicy::normalized(home + "/.maestro");
    if (!normal || !maestro) return std::nullopt;
    const std::string folded = foldingDataVolume(*normal);
    // Containment is tested on the normalised and folded path, not on the text as recorded. The
    // suffix test below then refuses a plain folder such as ~/.maestro/notes.
    if (!liesInside(folded, *maestro)) return std::nullopt;
    if (!folded.ends_with(".xcodeproj") && !folded.ends_with(".xcworkspace")) return std::nullopt;
    return folded;
}

// Stops at the first proof that holds, adding one reference and one fact, or else adds a single
// blocker. A readable info.plist that names a workspace elsewhere does not refuse the folder; the
// search just moves on to the driver app.
void identify(const std::string& derivedDataFolder, Check& check) {
    const std::string& home = check.env.home;
    const std::string infoPlist = derivedDataFolder + "/info.plist";
    if (const auto recorded = workspacePath(infoPlist)) {
        if (const auto workspace = maestroWorkspace(recorded->second, home)) {
            // The digest covers only the folded workspace line, not the bytes of the plist; the
            // identity of the plist file is kept beside it.
            check.references.push_back({infoPlist, recorded->first, linesDigest({"WorkspacePath=" + *workspace})});
            // Appended, not concatenated: g++ 12's optimiser misreads "~" + string as overlapping copies.
            const std::string shown =
                workspace->starts_with(home + "/") ? std::string("~").append(*workspace, home.size()) : *workspace;
            check.facts.push_back(messages::maestroFactWorkspace(shown));
            return;
        }
    }
    if (const auto app = driverApp(derivedDataFolder)) {
        check.references.push_back({app->first, app->second, std::nullopt});
        check.facts.push_back(messages::maestroFactDriverApp(std::string(lastPathComponent(app->first))));
        return;
    }
    check.addBlocker(messages::maestroNotIdentified());
}

void checkBuildRecords(const std::string& derivedDataFolder, Check& check) {
    const std::string records = derivedDataFolder + "/Build/Intermediates.noindex/XCBuildData";
    const auto identity = lstatIdentityIfPresent(records);
    // Something else at this path, such as a regular file, counts as missing records.
    if (identity && identity->fileType == FileType::directory) {
        check.references.push_back({records, identity, std::nullopt});
        check.facts.push_back(messages::maestroFactBuildRecords());
        return;
    }
    check.addBlocker(messages::maestroBuildRecordsMissing());
}

}  // namespace

std::optional<std::pair<FileIdentity, std::string>> workspacePath(const std::string& infoPlist) {
    const auto identity = lstatIdentityIfPresent(infoPlist);
    // These tests need only the entry's identity, so they come before the read; reading a file
    // whose contents are not stored locally could make the system fetch them.
    if (!identity || identity->fileType != FileType::regular || identity->size > largestInfoPlist ||
        identity->isDataless()) {
        return std::nullopt;
    }
    // The limit is passed again because the file can grow after its identity was taken.
    const auto bytes = readSmallFile(infoPlist, largestInfoPlist);
    if (!bytes) return std::nullopt;
    const auto dictionary = PropertyListDictionary::parse(*bytes);
    if (!dictionary) return std::nullopt;
    auto workspace = dictionary->text("WorkspacePath");
    if (!workspace) return std::nullopt;
    return std::pair{*identity, std::move(*workspace)};
}

std::optional<std::pair<std::string, FileIdentity>> driverApp(const std::string& derivedDataFolder) {
    std::vector<MeasuredEntry> products;
    try {
        products = listDirectory(derivedDataFolder + "/Build/Products");
    } catch (const std::exception&) {
        // A Products folder that cannot be listed holds no driver app.
    }
    for (const auto& entry : products) {
        if (entry.identity.fileType != FileType::directory) continue;
        // The app is looked for exactly one level down, as in Build/Products/Debug, and not in
        // Products itself.
        const std::string app = entry.path + "/" + std::string(driverAppName);
        const auto identity = lstatIdentityIfPresent(app);
        if (identity && identity->fileType == FileType::directory) return std::pair{app, *identity};
    }
    return std::nullopt;
}

bool isVersionToken(std::string_view text) {
    // Without the length test a lone "v" would pass, because the search below would find no wrong
    // character in an empty rest.
    if (text.size() < 2 || text.front() != 'v') return false;
    return text.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// Checks the characters first, then looks for a version token at either end. "v1.data" passes by
// its first part and "data.v1" by its last, while "data.v1.index" fails because the token stands
// in the middle.
bool isCompilationCacheName(std::string_view name) {
    if (name == "lock") return true;
    for (const char character : name) {
        if (!isCacheNameCharacter(character)) return false;
    }
    const auto dot = name.find('.');
    // This refuses "v1", which has no dot, and "v1.", which has nothing after it.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    if (isVersionToken(name.substr(0, dot))) return true;
    // Trailing dots are dropped so that the last non-empty part is compared: "data.v1." becomes
    // "data.v1" and yields "v1".
    std::string_view rest = name;
    while (rest.ends_with('.')) rest.remove_suffix(1);
    // When no dot is left, rfind gives npos and adding 1 wraps to 0, so the whole remaining text
    // is tested.
    return isVersionToken(rest.substr(rest.rfind('.') + 1));
}

bool isKnownCacheFile(std::string_view cache, std::string_view key, std::string_view name) {
    if (cache == "ModuleCache.noindex") {
        static const std::set<std::string, std::less<>> extensions{"pcm", "swiftmodule", "timestamp",
                                                                   "modulevalidation"};
        return extensions.contains(lowercasedExtension(name));
    }
    if (cache == "SDKStatCaches.noindex") return lowercasedExtension(name) == "sdkstatcache";
    // Here the key matters as well as the name: a file counts only below DataStore.
    if (cache == "Index.noindex") return key.starts_with("DataStore/") && isCodeArtifactName(lowercased(name));
    if (cache == "CompilationCache.noindex") return isCompilationCacheName(name);
    // For a cache name not handled above no file is known, so its regular files end up as
    // unexpected or as locks.
    return false;
}

void checkMaestroCache(const std::string& build, const std::string& derivedData, const std::string& cache,
                       Check& check) {
    const std::string derivedDataFolder = check.env.home + "/.maestro/" + build + "/" + derivedData;
    identify(derivedDataFolder, check);
    checkBuildRecords(derivedDataFolder, check);

    const auto root = check.manifest.find("");
    // The empty key stands for the cache folder itself, which is why the loop below skips it.
    if (root == check.manifest.end() || root->second.fileType != FileType::directory) {
        check.addBlocker(messages::checkNotAFolder());
        return;
    }
    bool lockSeen = false;
    bool knownSeen = false;
    std::vector<std::string> unexpected;
    for (const auto& [key, identity] : check.manifest) {
        if (key.empty()) continue;
        const std::string name(lastPathComponent(key));
        // Folders prove nothing by themselves and are passed over, except that Index.noindex may
        // hold no top-level folder but DataStore.
        if (identity.fileType == FileType::directory) {
            const bool topLevel = key.find('/') == std::string::npos;
            if (cache == "Index.noindex" && topLevel && key != "DataStore") unexpected.push_back(key);
        } else if (identity.fileType == FileType::regular && name.ends_with(".lock")) {
            lockSeen = true;
        } else if (identity.fileType == FileType::regular && isKnownCacheFile(cache, key, name)) {
            knownSeen = true;
        } else {
            // Symbolic links and other special entries land here whatever their name, even one
            // ending in ".lock".
            unexpected.push_back(key);
        }
    }
    // Worked out before the list is moved from below, after which its emptiness would say nothing.
    // A cache with "A.pcm" and "A.pcm.lock" has a known file but also a lock, so it gets the lock
    // blocker and no fact.
    const bool allKnown = unexpected.empty() && knownSeen && !lockSeen;
    if (lockSeen) check.addBlocker(messages::maestroLocked());
    if (!unexpected.empty()) {
        // The count is taken first because the call below gives the vector away.
        const auto count = static_cast<std::int64_t>(unexpected.size());
        check.addBlocker(messages::maestroUnexpectedFiles(cache, nameList(std::move(unexpected)), count));
    }
    // An empty cache, or one holding only folders, is refused here: nothing in it shows that Xcode
    // wrote it.
    if (!knownSeen) check.addBlocker(messages::maestroNothingWritten(cache));
    if (allKnown) check.facts.push_back(messages::maestroFactAllFilesKnown(cache));
}

}  // namespace qm::CleanupRules
