/*
 * Judges a folder from its name and its entries' names, without reading the disk. Each test tries
 * the folder's own name first and scans the entries last, so a folder whose name settles the
 * matter costs no scan. With no entries the scan finds nothing and the name alone decides. The
 * fixed word lists come from MusicProductionProfile, so a change there changes these answers too.
 */
#include "core/protection/FolderRecognition.h"

#include <algorithm>
#include <array>

#include "core/base/NameText.h"
#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/base/WordSet.h"
#include "core/protection/EntryNames.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm {
namespace {

// DAW session bundles, which are folders.
constexpr std::array<std::string_view, 3> musicSessionExtensions{"logicx", "band", "dawproject"};
constexpr std::array<std::string_view, 2> distributionMetadataSuffixes{".dist-info", ".egg-info"};

// The DAW project extensions that say "music" on their own: those code never uses.
const WordSet& unambiguousProjectExtensions() {
    // Built on the first call and kept, since a walk asks about folder after folder.
    static const WordSet set = [] {
        std::vector<std::string_view> extensions;
        const WordSet& ambiguous = fixedWordSet<MusicProductionProfile::ambiguousExtensions>();
        for (const std::string_view extension : MusicProductionProfile::dawProjectExtensions) {
            if (!ambiguous.contains(extension)) extensions.push_back(extension);
        }
        return WordSet(extensions);
    }();
    return set;
}

}  // namespace

bool looksLikePackage(std::string_view name, const std::vector<std::string_view>& entryNames, ContentRole role) {
    // The suffixes are compared with the lowered name, so "Foo.Dist-Info" counts, while "META-INF"
    // must be spelled exactly so.
    if (endsWithAny(lowercased(name), distributionMetadataSuffixes) || name == "META-INF") return true;
    // In a folder of generic role a code bundle's name proves nothing, and the entries decide.
    if (role != ContentRole::generic && isCodeBundleName(name)) return true;
    const WordSet& manifests = fixedWordSet<MusicProductionProfile::packageManifestNames>();
    return std::any_of(entryNames.begin(), entryNames.end(), [&](std::string_view entry) {
        return manifests.contains(entry) || endsWithAny(entry, MusicProductionProfile::packageManifestSuffixes);
    });
}

bool holdsPackageMetadata(std::string_view name, const std::vector<std::string_view>& entryNames) {
    if (name != "site-packages" && name != "dist-packages") return false;
    return std::any_of(entryNames.begin(), entryNames.end(),
                       [](std::string_view entry) { return endsWithAny(entry, distributionMetadataSuffixes); });
}

bool isMusicContextFolder(std::string_view name, const std::vector<std::string_view>& entryNames) {
    const std::string lowered = lowercased(name);
    if (fixedNeedleSet<MusicProductionProfile::musicFolderNames>().anyOccursAsWordIn(lowered)) return true;
    // The extension is read from the lowered name, so "Song.LOGICX" is found as "logicx".
    if (fixedWordSet<musicSessionExtensions>().contains(nameExtension(lowered))) return true;
    const WordSet& projects = unambiguousProjectExtensions();
    return std::any_of(entryNames.begin(), entryNames.end(),
                       [&](std::string_view entry) { return projects.contains(lowercased(nameExtension(entry))); });
}

}  // namespace qm
