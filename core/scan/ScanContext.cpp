/*
 * Fills in a scan's default services, answers path questions against the home, the grants and the
 * exclusions, and runs the measurements the scan sources ask for. measure() and measureFound()
 * both lead to walked(), which holds at the control's checkpoint and shares plain measurements by
 * path. walkedAlone() then tries a result that another walk made on its way, and only without one
 * takes an I/O permit and walks. list() and files() are such measurements too, with the recorded
 * manifest turned into sorted entries. What the copies of a context have in common, such as the
 * control, the I/O budget and the shared stores, lies behind shared pointers.
 */
#include "core/scan/ScanContext.h"

#include <algorithm>

#include "core/apps/LaunchServicesAppInventory.h"
#include "core/base/AbbreviatedPath.h"
#include "core/base/CanonicalOrder.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/model/FileType.h"
#include "core/rules/VerifiedCleanupRules.h"
#include "core/scan/SubtreeRequests.h"
#include "core/scan/VerifiedPluginRules.h"

namespace qm {

// The fields are moved into the base first, so the body has to read the members and not the
// emptied parameter. Only absent services get a default here: control, ioBudget, processes and now
// have none, and the methods that use them do so without a test, so the caller must set them.
ScanContext::ScanContext(ScanContextFields fields) : ScanContextFields(std::move(fields)) {
    if (!apps) {
        const std::string& home = user.homeDirectory;
        apps = std::make_shared<LaunchServicesAppInventory>(std::vector<std::string>{
            "/Applications", home + "/Applications", "/System/Applications", "/Applications/Utilities"});
    }
    // Locations the caller gave are kept as they are; only the default passes through
    // comparablePath().
    if (!pluginLocations) {
        pluginLocations = PluginLocations{comparablePath(user.homeDirectory), comparablePath("/")};
    }
    if (!cleanupRules) cleanupRules = std::make_shared<VerifiedCleanupRules>();
    if (!pluginRules) pluginRules = std::make_shared<VerifiedPluginRules>();
}

ScanContext ScanContext::forAdvancedReview() const {
    ScanContext copy = *this;
    // The copy still shares the I/O budget and the stores with the scan; only the control its
    // walks obey is replaced. Clearing the second pointer makes a further call on the copy a plain
    // copy.
    if (advancedReviewControl) {
        copy.control = advancedReviewControl;
        copy.advancedReviewControl = nullptr;
    }
    return copy;
}

std::string ScanContext::expand(std::string_view path) const {
    if (path == "~") return user.homeDirectory;
    // Dropping one character keeps the slash: with the home "/Users/me", "~/Music" gives
    // "/Users/me" + "/Music". A text such as "~other/x" matches neither test and comes back
    // unchanged.
    if (path.starts_with("~/")) return user.homeDirectory + std::string(path.substr(1));
    return std::string(path);
}

std::string ScanContext::display(std::string_view path) const { return abbreviatedPath(path, user.homeDirectory); }

bool ScanContext::isGranted(std::string_view path) const {
    // No list and an empty list are opposites: without a list every path is granted, while an
    // empty one leaves the loop nothing to try and grants no path.
    if (!grantedRoots) return true;
    // A path that does not normalise is compared with nothing: only a root "/" grants it. Its raw
    // text could begin with a granted root and still climb out of it through "..".
    const auto candidate = PathPolicy::normalized(expand(path));
    for (const auto& root : *grantedRoots) {
        const auto normalRoot = PathPolicy::normalized(root);
        // A root that does not normalise grants nothing, but the roots after it are still tried.
        if (!normalRoot) continue;
        if (*normalRoot == "/") return true;
        if (candidate && SafePath::unchecked(*candidate).isWithin(SafePath::unchecked(*normalRoot))) return true;
    }
    return false;
}

bool ScanContext::isPathWithin(std::string_view root, std::string_view path) const {
    // Only the root is expanded. The path is wrapped unchecked, so the caller has to normalise it
    // first, as isExcludedFromScan() does: with the home "/Users/me", the root "~/Music" holds
    // "/Users/me/Music/a.wav" but not "~/Music/a.wav".
    return SafePath::unchecked(std::string(path)).isWithin(expand(root));
}

bool ScanContext::isExcludedFromScan(std::string_view path) const {
    const auto candidate = PathPolicy::normalized(expand(path));
    // A path that cannot be compared with the exclusions is left out, since it might lie in one of
    // them.
    if (!candidate) return true;
    return std::ranges::any_of(scope.excludedPaths,
                               [&](const std::string& excluded) { return isPathWithin(excluded, *candidate); });
}

bool ScanContext::exists(std::string_view path) const { return lstatIdentityIfPresent(expand(path)).has_value(); }

bool ScanContext::isDirectory(std::string_view path) const {
    const auto identity = lstatIdentityIfPresent(expand(path));
    return identity && identity->fileType == FileType::directory;
}

std::vector<std::string> ScanContext::cloudStorageRoots() const {
    return {user.homeDirectory + "/Library/Mobile Documents", user.homeDirectory + "/Library/CloudStorage"};
}

std::vector<std::string> ScanContext::descentExclusions(std::string_view path) const {
    // A path that does not normalise is compared exactly as passed: expanded, it could begin with a
    // cloud folder and climb out of it ("..").
    const std::string candidate = PathPolicy::normalized(expand(path)).value_or(std::string(path));
    std::vector<std::string> result;
    for (const auto& excluded : scope.excludedPaths) result.push_back(expand(excluded));
    const SafePath start = SafePath::unchecked(candidate);
    for (const auto& root : cloudStorageRoots()) {
        // Only cloud roots give way to the start; the scope's exclusions were added above even if
        // the walk starts inside one. From home + "/Library" both cloud roots are excluded, from
        // home + "/Library/CloudStorage/Work" only "Mobile Documents" is.
        if (start.isWithin(root)) continue;
        result.push_back(root);
    }
    return result;
}

MeasureOptions ScanContext::defaultMeasureOptions() const {
    MeasureOptions options = scope.deepScan ? MeasureOptions::standard() : MeasureOptions::bounded();
    options.lowIO = scope.lowIOMode;
    return options;
}

std::optional<MeasurementResult> ScanContext::measure(std::string_view path, ContentRole role,
                                                      const std::set<ProtectionCategory>& exempted,
                                                      const std::optional<MeasureOptions>& options, bool recordManifest,
                                                      bool applyProtection) const {
    const std::string expanded = expand(path);
    // This look covers only an item already missing. If it vanishes later, what the walk returns
    // or throws reaches the caller as it is, whereas measureFound() looks again afterwards.
    if (!lstatIdentityIfPresent(expanded)) return std::nullopt;
    return walked(expanded, role, exempted, options, recordManifest, applyProtection);
}

std::optional<FileIdentity> ScanContext::identityFound(const std::string& expanded, const FileDescriptor* itemFolder) {
    if (itemFolder == nullptr) return lstatIdentityIfPresent(expanded);
    EntryStatus status;
    // Only the last component is looked up, relative to the open folder, so the answer holds even
    // if that folder was renamed meanwhile. Any failure to read the status, not just a missing
    // item, gives none.
    if (EntryStatus::read(itemFolder->get(), std::string(lastPathComponent(expanded)).c_str(), status) != 0)
        return std::nullopt;
    return std::move(status.identity);
}

std::optional<MeasurementResult> ScanContext::measureFound(std::string_view path, ContentRole role,
                                                           const std::set<ProtectionCategory>& exempted,
                                                           const std::optional<MeasureOptions>& options,
                                                           bool recordManifest, bool applyProtection,
                                                           std::shared_ptr<const FileDescriptor> itemFolder,
                                                           std::optional<FileIdentity>* foundAfter) const {
    const std::string expanded = expand(path);
    // Looked for where the walk looked: in the item's folder, when given, which may have moved.
    const auto isThere = [&expanded, &itemFolder] { return identityFound(expanded, itemFolder.get()).has_value(); };
    try {
        // The folder is passed as a copy, not moved: isThere() refers to the same variable and
        // runs after the walk. Emptied, it would make the check look at the path instead of in the
        // folder.
        MeasurementResult result =
            walked(expanded, role, exempted, options, recordManifest, applyProtection, itemFolder, foundAfter);
        // A root the walk could not look at at all is no result when nothing is there any more.
        if (result.size.basis == SizeBasis::unavailable && !isThere()) return std::nullopt;
        return result;
    } catch (const FileSystemError&) {
        // Gone since the caller looked: no result, as measure() gives for a path not there.
        if (!isThere()) return std::nullopt;
        // The item is still there, so the error is a real one and goes on to the caller unchanged.
        throw;
    }
}

MeasurementResult ScanContext::walked(const std::string& expanded, ContentRole role,
                                      const std::set<ProtectionCategory>& exempted,
                                      const std::optional<MeasureOptions>& options, bool recordManifest,
                                      bool applyProtection, std::shared_ptr<const FileDescriptor> itemFolder,
                                      std::optional<FileIdentity>* foundAfter) const {
    // A walk too small to reach its own checkpoint must still hold while paused and end when cancelled.
    control->checkpoint();
    // The store is asked by path alone, so a measurement may be shared only if nothing else about
    // it can differ. Options that are passed rule it out even when they equal the defaults.
    // Without this test, a listing of depth 0 could be handed out as the measurement of a whole
    // folder.
    const bool plain =
        role == ContentRole::generic && exempted.empty() && !options && !recordManifest && !applyProtection;
    if (sharedMeasurements && plain) {
        // While another source (or one's preparation) walks the path, its result is waited for.
        return std::move(*sharedMeasurements->findOrMake(expanded, [&] {
            return std::optional(walkedAlone(expanded, role, exempted, options, recordManifest, applyProtection,
                                             std::move(itemFolder), foundAfter, plain));
        }));
    }
    return walkedAlone(expanded, role, exempted, options, recordManifest, applyProtection, std::move(itemFolder),
                       foundAfter, plain);
}

MeasurementResult ScanContext::walkedAlone(const std::string& expanded, ContentRole role,
                                           const std::set<ProtectionCategory>& exempted,
                                           const std::optional<MeasureOptions>& options, bool recordManifest,
                                           bool applyProtection, std::shared_ptr<const FileDescriptor> itemFolder,
                                           std::optional<FileIdentity>* foundAfter, bool plain) const {
    // Plain walks have no protection and this branch requires it, so the two never meet: plain
    // walks supply folder results and protected measurements take them. This comes before the
    // permit, so that a measurement waiting for another walk does not hold a permit meanwhile.
    if (sharedSubtrees && applyProtection && !recordManifest) {
        if (auto earlier = sharedSubtree(expanded, role, exempted, options.value_or(defaultMeasureOptions()),
                                         itemFolder.get(), foundAfter))
            return std::move(*earlier);
    }
    const AsyncSemaphore::Permit permit(*ioBudget);
    std::shared_ptr<const EntryJudging> judging;
    if (applyProtection)
        judging = std::make_shared<DescendantPolicy>(protection.descendantPolicy(expanded, role, exempted));
    // The walk normalises and folds the exclusions itself, dropping those that do not normalise.
    DirectoryMeasurer anchored = measurer;
    // Changes go into the local copy, because the context's own measurer may be in use by other
    // threads.
    if (itemFolder) anchored.itemFolder = std::move(itemFolder);
    std::optional<SharedSubtrees::Walking> walking;
    // `walking` lives until measure() has returned or thrown. Its path is normalised and folded
    // exactly as in sharedSubtree(); if only one of the two changed, lookups would miss.
    if (sharedSubtrees && plain) {
        anchored.subtrees = std::make_shared<SubtreeRequests>(*this);
        if (const auto normalized = PathPolicy::normalized(expanded))
            walking.emplace(*sharedSubtrees, foldingDataVolume(*normalized));
    }
    return anchored.measure(expanded, options.value_or(defaultMeasureOptions()), control.get(), std::move(judging),
                            descentExclusions(expanded), recordManifest);
}

std::optional<MeasurementResult> ScanContext::sharedSubtree(const std::string& expanded, ContentRole role,
                                                            const std::set<ProtectionCategory>& exempted,
                                                            const MeasureOptions& options,
                                                            const FileDescriptor* itemFolder,
                                                            std::optional<FileIdentity>* foundAfter) const {
    const auto normalized = PathPolicy::normalized(expanded);
    if (!normalized) return std::nullopt;
    // Holds the identity from the latest check, and is handed out only with a result, so a failed
    // attempt leaves the caller's `foundAfter` untouched.
    std::optional<FileIdentity> found;
    auto result = sharedSubtrees->take(
        foldingDataVolume(*normalized), role, exempted, options,
        [&] {
            found = identityFound(expanded, itemFolder);
            return found;
        },
        [this] { return !waitsForWalksAbove || control->isCancelled(); });
    if (result && foundAfter) *foundAfter = std::move(found);
    return result;
}

std::optional<ScanContext::Listing> ScanContext::list(std::string_view path) const {
    return listing(path, 0, 20, false);
}

std::optional<ScanContext::Listing> ScanContext::files(std::string_view under) const {
    return listing(under, std::nullopt, 60, true);
}

std::optional<ScanContext::Listing> ScanContext::listing(std::string_view path, std::optional<std::int64_t> maxDepth,
                                                         double stallTimeout, bool regularFilesOnly) const {
    const MeasureOptions options{.maxDepth = maxDepth, .stallTimeout = stallTimeout, .lowIO = scope.lowIOMode};
    // Having options and a manifest, this is neither plain nor taken from another walk, so each
    // listing makes its own walk.
    const auto result = measure(path, ContentRole::generic, {}, options, true, false);
    if (!result) return std::nullopt;
    const std::string folder = expand(path);
    Listing listing{{}, result->inspection};
    if (result->manifest) {
        for (const auto& [relative, identity] : *result->manifest) {
            // The manifest's names are relative to the folder, and the empty name is the measured
            // path itself. Of "", "a" and "a/b", list() keeps only "a"; files() keeps whichever
            // are regular files, and gives "" the path without a trailing slash.
            if (regularFilesOnly) {
                if (identity.fileType != FileType::regular) continue;
            } else if (relative.empty() || relative.find('/') != std::string::npos) {
                continue;
            }
            listing.entries.push_back({relative.empty() ? folder : folder + "/" + relative, identity});
        }
    }
    std::ranges::stable_sort(listing.entries, [](const MeasuredEntry& first, const MeasuredEntry& second) {
        return canonicallyPrecedes(first.path, second.path);
    });
    return listing;
}

RuleEnvironment ScanContext::ruleEnvironment() const {
    // The callbacks hold their own references to the signal and the inspector rather than to this
    // context, so they stay valid after it is gone. The snapshot and the time are fixed here,
    // while cancellation is read at each call.
    auto signal = control->signal();
    auto inspector = processes;
    return RuleEnvironment{
        user.homeDirectory,
        user.uid,
        protection,
        processes->snapshot(),
        now(),
        grantedRoots,
        [signal] { return signal->currentState() == ScanControlState::cancelled; },
        [inspector](std::string_view folder, const std::vector<RunningProcess>& running) {
            return inspector->fileUse(folder, running);
        },
    };
}

// To be paired with a permit the caller took itself. measure() already gives back its own, so a
// call on its behalf would add one permit too many.
void ScanContext::releaseIOBudget() const { ioBudget->release(); }

LocalizedMessage ScanContext::quitAction(const std::string& appName) {
    return L::core::scan::quitActionAskToQuit(appName);
}

}  // namespace qm
