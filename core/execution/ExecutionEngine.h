#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/CancelFlag.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionEventStream.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/ExecutionOptions.h"
#include "core/execution/ExecutionReport.h"
#include "core/execution/ItemOutcome.h"
#include "core/execution/PlanCleanupRules.h"
#include "core/execution/PlanPluginRules.h"
#include "core/execution/PluginBundleRechecking.h"
#include "core/fs/FreeSpaceMetering.h"
#include "core/measure/Manifest.h"
#include "core/model/ContentInspection.h"
#include "core/model/FileIdentity.h"
#include "core/model/ProcessOwner.h"
#include "core/model/Restriction.h"
#include "core/model/ReviewedContent.h"
#include "core/model/UserIdentity.h"
#include "core/protection/ProtectionEngine.h"
#include "core/removal/RemovalSession.h"
#include "core/removal/RemovalStats.h"
#include "core/removal/RemovedLinks.h"
#include "core/rules/CleanupRuleChecking.h"
#include "core/rules/VerifiedCleanupRules.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/RunningProcess.h"
#include "core/system/ToolPath.h"
#include "core/system/ToolResult.h"
#include "core/system/ToolRunning.h"

namespace qm {

// Carries out one confirmed deletion plan, item by item in plan order. For each item it checks
// the cleanup brake, hands the item to the routine of its kind and records the outcome: in the
// journal first, then as an event. Path items pass a fixed sequence of checks, the first refusal
// deciding, right before the safe remover acts on the identity and manifest those checks
// confirmed (it reaches the item through descriptors from the trusted root, never through the
// path again). Every problem is an outcome; only cancel ends a run early.
//
// One engine serves one run. run() works on a thread of its own and streams events; cancel() may
// be called from any thread and is seen before the next item (and by the rule re-check).
class ExecutionEngine {
public:
    using Clock = std::function<Timestamp()>;
    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    // What the engine works with, fixed for its life.
    struct Services {
        UserIdentity user;
        ProtectionEngine protection;
        std::shared_ptr<const ProcessInspecting> processes;
        std::shared_ptr<const FreeSpaceMetering> freeSpace;
        std::shared_ptr<ExecutionJournal> journal;  // null: no journal lines
        std::shared_ptr<ToolRunning> tools;         // runs docker and simctl for Docker and simulator items
        std::shared_ptr<const PlanPluginRules> pluginRules = std::make_shared<VerifiedPlanPluginRules>();
        std::shared_ptr<const PluginBundleRechecking> pluginRechecks =
            std::make_shared<VerifiedPluginBundleRechecking>();
        std::shared_ptr<const PlanCleanupRules> cleanupRules = std::make_shared<VerifiedPlanCleanupRules>();
        std::shared_ptr<const CleanupRuleChecking> ruleChecks = std::make_shared<VerifiedCleanupRules>();
        // Checks a precondition of a path item against the plan's paths: none when it holds, else
        // the check's summary, shown as it stands. Empty: no precondition can be checked, so an item
        // carrying one is kept.
        std::function<std::optional<std::string>(const ExecutionPrecondition&, const std::vector<std::string>&)>
            checkPrecondition;
        Clock clock;    // wall-clock time of results, reports and the quit deadline
        Sleeper sleep;  // the pause between looks at owners asked to quit
        // Where the tools are looked for: the fixed locations, or a test's fakes.
        std::vector<ToolPath> dockerCandidates = ToolPath::dockerCandidates();
        ToolPath xcrun = ToolPath::xcrun;
    };

    static constexpr std::chrono::milliseconds ownerPollInterval{250};
    // In a batch, plain path items are made ready one after another (every check up to the
    // contents walk), then cleared by one look at the running programs and moved. The look clears
    // for this long: each item moves within it, so that none moves more than 2 ms after the look
    // that cleared it, the steps of the move itself included.
    static constexpr std::chrono::microseconds lookLifetime{1500};
    // At most this many items make a batch.
    static constexpr std::size_t largestBatch = 32;
    // A batch is carried out once its items took this long to make ready, so that progress shows.
    static constexpr std::chrono::milliseconds batchReadyTime{20};
    // A contents walk clears an item for this long: one walked longer before its move (behind a
    // long walk or long moves of others in its batch) is walked afresh, so that what appeared in
    // it meanwhile is not moved with it unreviewed.
    static constexpr std::chrono::milliseconds walkLifetime{50};

    // The result of walking an item's contents again right before removal (path items and
    // simulator devices). In memory only.
    struct Verification {
        // The contents still match the review: the manifest permanent removal checks each entry
        // against, and what the walk found.
        struct Verified {
            Manifest manifest;
            ContentInspection inspection;
            bool operator==(const Verified&) const = default;
        };
        // The item must not be removed, for the reason given.
        struct Refused {
            LocalizedMessage reason;
            bool operator==(const Refused&) const = default;
        };

        std::variant<Verified, Refused> value;

        bool operator==(const Verification&) const = default;
    };

    explicit ExecutionEngine(Services services);
    ~ExecutionEngine();  // waits for a run in progress
    ExecutionEngine(const ExecutionEngine&) = delete;
    ExecutionEngine& operator=(const ExecutionEngine&) = delete;

    // Starts the run on a thread of its own and returns its event stream at once; the stream
    // ends after the finished event. One run per engine.
    std::shared_ptr<ExecutionEventStream> run(DeletionPlan plan, ExecutionOptions options);
    // Asks the run to stop after the item in progress. Callable from any thread.
    void cancel();

    // When the events of items are sent. `asItGoes`: each item's itemStarted before its checks
    // and its itemFinished right after its outcome; since `emit` may act (on files, on programs),
    // each item then takes a look of its own after the events before it. `afterEachBatch`: plain
    // path items are carried out in batches, each cleared by one look, and their events sent once
    // the batch's moves are made, so that the next batch's look follows them; for a caller that
    // only passes the events on, as run() does.
    enum class EventTiming { asItGoes, afterEachBatch };

    // The body of a run: the report. `emit` receives every event but the finished one.
    ExecutionReport execute(const DeletionPlan& plan, const ExecutionOptions& options,
                            const std::function<void(ExecutionEvent)>& emit,
                            EventTiming timing = EventTiming::asItGoes);
    // The brake check and the routine of the item's kind. Never throws.
    ItemOutcome executeItem(const PlanItem& item, const ExecutionOptions& options);
    // Whether some journal line of the last run could not be written.
    bool journalFailed() const { return journalFailed_; }

    // Walks the item's contents again and judges them against the review, with the links this
    // run's removals unlinked counted back: a file shared with an item removed before is
    // unchanged. Without `keepsManifest` the verified manifest is empty, unless this run unlinked
    // links (their digest is taken again from it). Never throws.
    Verification verifyContents(const std::string& path, const ReviewedContent& reviewed,
                                const ExecutionOptions& options, bool keepsManifest = true) const;
    // The checks and the removal of a path item; every refusal is `skipped`.
    ItemOutcome removePathItem(const PlanItem& item, const std::string& path, const ExecutionOptions& options);
    // Why running programs forbid the removal now; none lets it go. With `allowQuit`, running
    // owners known from the review are asked to quit and given the grace time.
    std::optional<LocalizedMessage> checkOwners(const std::vector<ProcessOwner>& owners,
                                                const std::vector<Restriction>& softRestrictions,
                                                const std::string& path, const ExecutionOptions& options,
                                                bool allowQuit, bool isRuleUnit) const;
    // The rule re-assessment of a unit over the fresh walk; none when its evidence still holds.
    std::optional<LocalizedMessage> checkCleanupRule(const PlanItem& item, const CleanupUnit& unit,
                                                     const MeasurementResult::Manifest& manifest,
                                                     const ContentInspection& inspection) const;
    // Whether the host choices are still those the plug-in was reviewed under, and let it go.
    std::optional<LocalizedMessage> checkPluginReview(const PlanItem& item, const PlanPluginRules::Target& target,
                                                      const ExecutionOptions& options) const;

    // A Docker object, re-identified through the docker tool and removed only while Docker still
    // reports the object reviewed, unused, unprotected and stopped. Never throws.
    ItemOutcome removeDockerObject(const PlanItem& item, const ExecutionOptions& options);
    // A shut-down simulator device still at the folder reviewed, with its contents unchanged and
    // nothing running from it, deleted through simctl. Never throws.
    ItemOutcome deleteSimulatorDevice(const PlanItem& item, const std::string& udid, const ExecutionOptions& options);
    // A ready simulator runtime that no device needs, deleted through simctl. Never throws.
    ItemOutcome deleteSimulatorRuntime(const PlanItem& item, const std::string& identifier,
                                       const ExecutionOptions& options);

    // The reason in its wrapped form: its English text followed by " Nothing was removed.".
    static LocalizedMessage wrapped(const LocalizedMessage& reason);
    // Whether the path lies inside one of the roots, compared as text once both are folded.
    static bool isAllowed(const std::string& path, const std::vector<std::string>& roots);
    // The folders a path item may lie in: without a plug-in target the allowed roots (absent: the
    // home folder); with one the plug-in allowed roots when given, else the plug-in folders of the
    // locations that those allowed roots cover.
    static std::vector<std::string> removalRoots(bool pluginTarget, const ExecutionOptions& options,
                                                 const PluginLocations& locations, const std::string& home);

    // The first word of the Compose project whose resources must carry Compose labels, lower case.
    static constexpr std::string_view composeProjectWord = "lantern";

    // The outcome of a permanent removal that ran to its end: removed, or partially removed when
    // it kept entries, naming where those went that were kept under another name.
    static ItemOutcome outcomeOfRemoval(const RemovalStats& stats);

    // A presentable error's own message; for any other error its description, shown verbatim.
    static LocalizedMessage errorMessage(const std::exception& error);

    // The display name of the first owner, in order, with a running process: the owner's name,
    // else the name of its matching process with the lowest pid. None when no owner runs.
    static std::optional<std::string> firstRunningOwner(const std::vector<ProcessOwner>& owners,
                                                        const std::vector<RunningProcess>& processes);

    // Why a Docker object must not be removed now: protected by the profile's Docker rules, or
    // named like the Compose project without a Compose label that ties it to it. None lets it go.
    static std::optional<LocalizedMessage> dockerRecheck(const ProtectionEngine& protection,
                                                         const std::vector<std::string>& names,
                                                         const std::map<std::string, std::string>& labels);

private:
    using ToolRun = std::function<ToolResult(const std::vector<std::string>&, double)>;
    // A question to Docker that could not be answered; the item fails with the reason.
    struct DockerQueryFailure {
        LocalizedMessage reason;
    };
    static std::optional<ToolResult> dockerInspect(const std::string& kind, const std::string& id, const ToolRun& run);
    std::optional<LocalizedMessage> dockerContainerRefusal(const std::string& id, const ToolRun& run) const;
    std::optional<LocalizedMessage> dockerImageRefusal(const std::string& id, const ToolRun& run) const;
    std::optional<LocalizedMessage> dockerVolumeRefusal(const std::string& name, const ToolRun& run) const;
    static std::optional<LocalizedMessage> dockerBuildCacheRefusal(const std::string& id, const ToolRun& run);
    // The live brake's reason for the item, when the live policy carries one.
    static std::optional<LocalizedMessage> liveBrakeReason(const PlanItem& item, const ExecutionOptions& options);

    // The paths of a plan's path items and simulator devices, in plan order.
    static std::vector<std::string> targetsOf(const DeletionPlan& plan);
    void record(const ExecutionJournal::Record& record);
    // A fresh look at the processes that can stand in the way of removing the item at `path`: the
    // whole snapshot when owners are to be matched or a later check needs the whole table, else
    // only the processes running from inside the item, which can be read far more cheaply and
    // answer the owner checks the same (the observation is then never read).
    ProcessSnapshot processLook(const std::vector<ProcessOwner>& owners, const std::string& path,
                                bool needsWholeTable) const;
    // The first owner-check steps over one snapshot; the quit decision is left to the caller.
    std::optional<LocalizedMessage> ownerRefusal(const std::vector<ProcessOwner>& owners,
                                                 const ProcessSnapshot& snapshot, const std::string& path,
                                                 bool isRuleUnit) const;
    std::optional<LocalizedMessage> quitOwners(const std::vector<ProcessOwner>& owners,
                                               const std::vector<RunningProcess>& processes,
                                               const std::vector<Restriction>& softRestrictions,
                                               const ExecutionOptions& options) const;
    // What the placement of a path item found, which the later looks use: its plug-in target, its
    // cleanup-rule unit and the programs that may be using it.
    struct PathPlacement {
        std::optional<PlanPluginRules::Target> target;
        std::optional<CleanupUnit> unit;
        std::vector<ProcessOwner> owners;
    };
    // The plug-in locations the run's placements are asked under.
    PluginLocations pluginLocationsOf(const ExecutionOptions& options) const;
    // The removal gate, with a recognised bundle's own checks between its placement and its
    // protection and a rule unit's own checks after it; fills `placement` on the way.
    std::optional<LocalizedMessage> placementRefusal(const PlanItem& item, const std::string& path,
                                                     const ExecutionOptions& options, PathPlacement& placement);
    // No link above the item, and the item is still the one reviewed, on the same volume and local.
    static std::optional<ItemOutcome> onDiskRefusal(const std::string& path, const FileIdentity& recorded,
                                                    const ExecutionOptions& options);
    // The duplicate's survivor and the item's preconditions, as recorded at review.
    std::optional<LocalizedMessage> recordedChecksRefusal(const PlanItem& item, const std::string& path,
                                                          const FileIdentity& recorded) const;
    // A path item that passed every check but the last look at running programs: it needs no
    // more than whether a program runs from inside it, which one look answers for a batch.
    struct ClearedPath {
        std::string path;
        FileIdentity recorded;
        MeasurementResult::Manifest manifest;
    };
    // An item that is carried out on a turn of its own, between batches: its checks act (quit
    // requests, the helper, the tools), need the whole process table, or read what other items'
    // removals may change (a duplicate's survivor, preconditions).
    struct OwnTurn {};
    using Preparation = std::variant<ItemOutcome, ClearedPath, OwnTurn>;
    // The checks of an item up to its last look, with nothing changed on disk: its refusal, the
    // cleared item, or that it takes its own turn.
    Preparation prepareItem(const PlanItem& item, const ExecutionOptions& options);
    // The checks of a path item; `inBatch` stops at any item that takes its own turn, otherwise
    // such an item is carried out to its outcome.
    Preparation preparePathItem(const PlanItem& item, const std::string& path, const ExecutionOptions& options,
                                bool inBatch);
    // Running programs, then the contents, then the last looks right before the removal itself;
    // a plain item (no owners, rule or bundle) is left cleared for its last look.
    Preparation removeAfterLastLooks(const PlanItem& item, const std::string& path, const FileIdentity& recorded,
                                     const PathPlacement& placement, const ExecutionOptions& options);
    // The last look and the removal of a cleared item. `look`, a batch's look, clears an item it
    // finds no program inside; otherwise, or without one, a fresh look of its own decides.
    ItemOutcome removeCleared(const PlanItem& item, const ClearedPath& cleared, const ExecutionOptions& options,
                              const ExecutableIndex* look);
    // An item made ready in the batch being gathered: its outcome, or the cleared path waiting
    // for the batch's look.
    struct Batched {
        const PlanItem* item;
        Timestamp startedAt;
        std::variant<ItemOutcome, ClearedPath> state;
        std::uint64_t linksCounted;                      // of unlinked_, as it was made ready
        std::chrono::steady_clock::time_point walkedAt;  // when it was made ready, its walk done
        Timestamp finishedAt{};
        bool begun = true;  // false: cancelled before it moved, so it has no events
        bool told = false;  // its itemStarted was sent as it began
    };
    // Takes the batch's look and makes its moves in order, each within the look's lifetime (a
    // look older than that is taken anew). An item whose checks another of the batch may have
    // changed since (their paths overlap, or links it may hold were unlinked), or whose walk is
    // older than walkLifetime, is checked afresh and carried out alone. Once cancel is asked,
    // cleared items that did not move and were not told are cancelled. `settled` hears of each item as it ends, in
    // order, before the next one moves.
    void carryOut(std::vector<Batched>& batch, const ExecutionOptions& options,
                  const std::function<void(const Batched&)>& settled);
    // The brake's reason for the item, by the run's policy, then by the live one.
    static std::optional<LocalizedMessage> brakeRefusal(const PlanItem& item, const ExecutionOptions& options);
    ItemOutcome removeOnDisk(const PlanItem& item, const std::string& path, const FileIdentity& recorded,
                             const MeasurementResult::Manifest& manifest, const ExecutionOptions& options);

    Services services_;
    std::atomic<bool> cancelRequested_ = false;
    std::shared_ptr<CancelFlag> cancelFlag_ = std::make_shared<CancelFlag>();
    std::vector<std::string> planTargets_;
    // The plug-in zones and the cleanup rules' zones read as the batch being gathered began, for
    // the placement of its items; none outside the gathering, where each placement reads its own.
    struct BatchZones {
        std::unique_ptr<const PlanPluginRules::Zones> plugins;
        std::function<std::optional<LocalizedMessage>(std::string_view path)> rules;
    };
    std::optional<BatchZones> batchZones_;
    // The links of multiply-linked files this run's permanent removals unlinked.
    RemovedLinks unlinked_;
    // The staging folders the permanent removals of the batch being carried out share; none
    // outside it, where each removal has its own.
    RemovalSession* batchRemovals_ = nullptr;
    std::atomic<bool> journalFailed_ = false;
    std::jthread runner_;
};

}  // namespace qm
