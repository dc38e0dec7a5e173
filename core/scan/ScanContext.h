#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include "core/apps/AppInventorying.h"
#include "core/base/FileDescriptor.h"
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/concurrency/AsyncSemaphore.h"
#include "core/concurrency/ScanControl.h"
#include "core/duplicates/HashCache.h"
#include "core/fs/MeasuredEntry.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/ContentInspection.h"
#include "core/model/ContentRole.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/RemovalPolicy.h"
#include "core/model/ScanScope.h"
#include "core/model/UserIdentity.h"
#include "core/plugins/PluginLocations.h"
#include "core/protection/ProtectionEngine.h"
#include "core/rules/CleanupRuleChecking.h"
#include "core/scan/PluginRuleChecking.h"
#include "core/scan/PrivilegedInspecting.h"
#include "core/scan/SharedListings.h"
#include "core/scan/SharedMeasurements.h"
#include "core/scan/SharedSubtrees.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/ToolRunning.h"

namespace qm {

// Everything a scan context holds. The services are shared references: copying a context copies
// the references.
struct ScanContextFields {
    UserIdentity user;  // whose home every "~" stands for
    ScanScope scope;
    ProtectionEngine protection;
    std::shared_ptr<ScanControl> control;
    std::shared_ptr<ToolRunning> tools;
    std::shared_ptr<const ProcessInspecting> processes;
    // Null: the installed applications in "/Applications", home + "/Applications",
    // "/System/Applications" and "/Applications/Utilities".
    std::shared_ptr<const AppInventorying> apps;
    DirectoryMeasurer measurer;                        // the app passes 50 recorded matches and denials
    std::shared_ptr<AsyncSemaphore> ioBudget;          // shared by every folder measurement of the app
    std::function<Timestamp()> now;                    // the scan's clock, callable from any thread
    std::shared_ptr<HashCache> hashCache;              // null when the scan may not use it
    std::shared_ptr<PrivilegedInspecting> privileged;  // null when the helper is not available
    RemovalPolicy policy;  // carried for the parts that consult the brake; the scan never reads it
    std::optional<std::vector<std::string>> grantedRoots;  // none: every path is granted
    std::shared_ptr<ScanControl> advancedReviewControl;    // of the hidden-folder review's sources
    // None: the home normalised with the data volume folded away, and the system root "/".
    std::optional<PluginLocations> pluginLocations;
    // Null: the verified cleanup rules.
    std::shared_ptr<const CleanupRuleChecking> cleanupRules;
    // Null: the plug-in rules (targets, zones, the assessment with the running-process rules).
    std::shared_ptr<const PluginRuleChecking> pluginRules;
};

// The one value a scan source receives for a scan: the fields above, with the defaults filled
// in, and the path helpers every source and the candidate factory use the same way. Immutable
// once made and safe to use from any thread; each source gets its own copy.
//
// Paths are texts; "expanded" means passed through expand(). Normalisation is that of
// PathPolicy::normalized; "inside" means equal or below followed by "/", and "/" holds every path.
class ScanContext : public ScanContextFields {
public:
    // The folder listing of list() and files(): entries sorted by path, and the inspection of the
    // walk that listed them.
    struct Listing {
        std::vector<MeasuredEntry> entries;
        ContentInspection inspection;
    };

    explicit ScanContext(ScanContextFields fields);

    // Null: every measurement walks. The scan coordinator gives each scan its own, which every
    // copy of the scan's context shares.
    std::shared_ptr<SharedMeasurements> sharedMeasurements;
    // Null: every start folder is listed by each source that starts from it
    // (SourceListing::listOrReport). Given and shared as sharedMeasurements is.
    std::shared_ptr<SharedListings> sharedListings;
    // Null: no walk measures folders for another. Otherwise a plain measurement's walk measures
    // the folders of the names wanted on its way, and a measurement made exactly alike of a folder
    // still as that walk listed it takes that result instead of walking (once). Given and shared
    // as sharedMeasurements is.
    std::shared_ptr<SharedSubtrees> sharedSubtrees;
    // Whether such a measurement, not kept yet, of a folder below a walk under way waits for that
    // walk rather than walking beside it: only for a source that goes down in the walk's order.
    bool waitsForWalksAbove = false;

    // The copy the hidden-folder review's sources get: its control is the review's control when
    // there is one (which the copy then no longer carries); otherwise an unchanged copy.
    ScanContext forAdvancedReview() const;

    // "~" gives the home, "~/rest" the home + "/rest"; anything else unchanged.
    std::string expand(std::string_view path) const;
    // The home gives "~", a path below it "~/rest"; anything else unchanged. Compared as passed.
    std::string display(std::string_view path) const;
    // Whether the scan may look at the path: always without granted roots; otherwise when the
    // expanded, normalised path lies inside a granted root that normalises. A path that does not
    // normalise is granted only by a root "/".
    bool isGranted(std::string_view path) const;
    // Whether `path` (compared as passed) lies inside `root` (expanded and normalised); a root
    // that does not normalise holds nothing.
    bool isPathWithin(std::string_view root, std::string_view path) const;
    // Whether the expanded, normalised path lies inside an excluded path of the scope; a path
    // that does not normalise counts as excluded.
    bool isExcludedFromScan(std::string_view path) const;
    // lstat of the expanded path succeeds (a link counts; it is not followed).
    bool exists(std::string_view path) const;
    // The expanded path is a folder itself (a link to a folder is not).
    bool isDirectory(std::string_view path) const;
    // The identity of the item at the expanded path, looked for by name in `itemFolder` when
    // given (where measureFound's walk takes it), else at the path; none when nothing is there.
    static std::optional<FileIdentity> identityFound(const std::string& expanded, const FileDescriptor* itemFolder);
    // home + "/Library/Mobile Documents", home + "/Library/CloudStorage".
    std::vector<std::string> cloudStorageRoots() const;
    // The folders a walk rooted at the path must not enter: the scope's excluded paths (expanded),
    // then each cloud-storage root unless the walk starts inside it.
    std::vector<std::string> descentExclusions(std::string_view path) const;
    // The scan's limits for one measurement: no depth limit, a checkpoint every 512 entries;
    // with a deep scan no entry or time limit and 60 s stall time-out, otherwise 400,000
    // entries, 45 s and 20 s; low I/O as the scope says.
    MeasureOptions defaultMeasureOptions() const;

    // Measures the expanded path under the I/O budget on a supervised walk thread, with the
    // protection policy of the engine for the role and exemptions when `applyProtection`. None
    // when the path cannot be lstat-ed (then no permit is taken). Throws what the walk throws
    // (CancellationError when the scan is cancelled); the permit is given back in every case.
    // A plain measurement (generic role, no exemptions, protection or manifest, the default
    // options) is shared through `sharedMeasurements`: the path's earlier result, when there is
    // one, is given without a walk or permit, and one being made is waited for.
    std::optional<MeasurementResult> measure(std::string_view path, ContentRole role,
                                             const std::set<ProtectionCategory>& exempted,
                                             const std::optional<MeasureOptions>& options, bool recordManifest,
                                             bool applyProtection) const;
    // measure() of a path its caller has just lstat-ed itself, without looking again first: none
    // when the walk finds nothing there (the permit is taken then, and given back). With
    // `itemFolder`, the folder the item is in as its caller opened it, the walk takes the item
    // from it by name instead of resolving the path again. With `foundAfter`, a measurement that
    // another walk made is given with the item's identity as read to check it (after that walk,
    // as a caller would read it again); `foundAfter` is left as it is for a walk of its own.
    std::optional<MeasurementResult> measureFound(std::string_view path, ContentRole role,
                                                  const std::set<ProtectionCategory>& exempted,
                                                  const std::optional<MeasureOptions>& options, bool recordManifest,
                                                  bool applyProtection,
                                                  std::shared_ptr<const FileDescriptor> itemFolder = {},
                                                  std::optional<FileIdentity>* foundAfter = nullptr) const;
    // The direct children of a folder (every type) with the folder's inspection; none when the
    // path cannot be lstat-ed. Throws as measure().
    std::optional<Listing> list(std::string_view path) const;
    // Every regular file at any depth below the path (the path itself when it is one file) with
    // the inspection; none when the path cannot be lstat-ed. Throws as measure().
    std::optional<Listing> files(std::string_view under) const;

    // Gives back one permit of the I/O budget, for a source that took one itself for a walk of its
    // own (AsyncSemaphore::Permit does both for a scope).
    void releaseIOBudget() const;

    // The inputs of a cleanup-rule assessment, with a fresh process snapshot and one reading of
    // the clock.
    RuleEnvironment ruleEnvironment() const;
    // "Quit <name> before removal (you will be asked)."
    static LocalizedMessage quitAction(const std::string& appName);
    bool allowsAdvancedReview() const { return scope.includeAdvancedReview; }

private:
    // The measurement of a folder that another walk of the scan made on its way exactly as this
    // one would be made, while the item at the path is still the folder that walk listed (as read
    // into `foundAfter`, when given).
    std::optional<MeasurementResult> sharedSubtree(const std::string& expanded, ContentRole role,
                                                   const std::set<ProtectionCategory>& exempted,
                                                   const MeasureOptions& options, const FileDescriptor* itemFolder,
                                                   std::optional<FileIdentity>* foundAfter) const;
    // The measurement of an expanded path, shared or walked, under a permit; `foundAfter` as
    // measureFound() says.
    MeasurementResult walked(const std::string& expanded, ContentRole role,
                             const std::set<ProtectionCategory>& exempted, const std::optional<MeasureOptions>& options,
                             bool recordManifest, bool applyProtection,
                             std::shared_ptr<const FileDescriptor> itemFolder = {},
                             std::optional<FileIdentity>* foundAfter = nullptr) const;
    // walked() without the plain measurements shared: `plain` says the measurement is one.
    MeasurementResult walkedAlone(const std::string& expanded, ContentRole role,
                                  const std::set<ProtectionCategory>& exempted,
                                  const std::optional<MeasureOptions>& options, bool recordManifest,
                                  bool applyProtection, std::shared_ptr<const FileDescriptor> itemFolder,
                                  std::optional<FileIdentity>* foundAfter, bool plain) const;
    std::optional<Listing> listing(std::string_view path, std::optional<std::int64_t> maxDepth, double stallTimeout,
                                   bool regularFilesOnly) const;
};

}  // namespace qm
