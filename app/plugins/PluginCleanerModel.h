#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/model/CheckboxMark.h"
#include "app/model/PluginCleanerModeling.h"
#include "app/model/WorkOutcome.h"
#include "app/plugins/PluginEligibility.h"
#include "app/plugins/PluginFormatSummary.h"
#include "core/concurrency/ScanControl.h"
#include "core/execution/SelectionModel.h"
#include "core/model/DAWFamily.h"
#include "core/model/PluginChoiceMode.h"
#include "core/model/PluginChoices.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/HostDetection.h"
#include "core/plugins/MachineDescription.h"
#include "core/plugins/PluginRootCoverage.h"
#include "core/plugins/PluginScanEvent.h"
#include "core/protection/ProtectionEngine.h"

namespace qm {

class AppModel;
class PlanKeepContextSnapshot;
class ScanContext;

// The state behind the Plugin Cleaner screen: its own scan of the plug-in folders (run on a
// worker, its events applied here in order under the scan's generation), the bundles it found,
// the user's ticks, search text and host choices (kept in the app's settings), and which bundles
// may be ticked and why not. GUI thread only; every answer is computed from the fields at the
// call. Each observed field signals only when its value changes.
class PluginCleanerModel final : public QObject, public PluginCleanerModeling {
    Q_OBJECT

public:
    enum class ScanState { idle, scanning, finished, cancelled };
    using LastRun = PluginLastRun;
    // Runs the plug-in scan on a worker, handing each event to the function given; tests give their own.
    using Inventory = std::function<void(const ScanContext&, const std::function<void(PluginScanEvent)>&)>;

    // `inventory`: none runs PluginInventoryService::scan.
    explicit PluginCleanerModel(MachineDescription machine = MachineDescription::current(), QObject* parent = nullptr,
                                Inventory inventory = {});
    // A running scan is cancelled; its late events find no model.
    ~PluginCleanerModel() override;

    // PluginCleanerModeling.
    void attach(AppModel& app) override;
    std::optional<Timestamp> scannedAt() const override { return scannedAt_; }
    // Not without the app, while scanning, with unreadable settings, or while the plan sheet
    // shows a Plugin Cleaner plan.
    bool canScan() const override;
    // Starts a scan on a worker when canScan holds: a new generation, no bundles, roots, last run
    // or failure; hosts, scannedAt, the selection and the search stay until the scan replaces them.
    // A scan that fails ends as a cancelled one does, keeping what it reported, with its failure.
    void scan() override;
    bool isScanning() const override { return state_ == ScanState::scanning; }
    std::int64_t generation() const override { return generation_; }
    const std::map<CandidateID, Candidate>& bundles() const override { return bundles_; }
    const std::set<CandidateID>& selectedIds() const override { return selection_.selected; }
    void applyCheckedCandidates(const std::vector<Candidate>& candidates) override;
    void applyRunResults(const std::vector<CandidateID>& removed) override;
    void clearSelection() override;
    void setLastRun(std::optional<LastRun> value) override;
    void requestSearchFocus() override { setSearchFocusRequest(searchFocusRequest_ + 1); }
    // Drops from the selection what may no longer stay ticked; keeps a tick a running host
    // holds. Nothing while scanning.
    void refreshSelectable() override;
    // Marks bundles that the profile or the Always keep list protects now, or that hold a
    // protected place; only ever adds protection. Then refreshSelectable.
    void applyProtection(const ProtectionEngine& protection, const PluginLocations& locations) override;
    PluginKeepContext keepContext() const override;
    std::function<std::optional<PlanKeepContext>()> livePluginContext(std::int64_t generation) const override;

    // Observed fields.
    ScanState state() const { return state_; }
    const std::vector<PluginRootCoverage>& roots() const { return roots_; }
    const std::optional<HostDetection>& hosts() const { return hosts_; }
    const std::optional<LastRun>& lastRun() const { return lastRun_; }
    // Why the last scan stopped before its end; none when it ended or was cancelled.
    const std::optional<LocalizedMessage>& scanFailure() const { return scanFailure_; }
    const MachineDescription& machine() const { return machine_; }
    const SelectionModel& selection() const { return selection_; }
    const std::set<PluginFormat>& expanded() const { return expanded_; }
    const std::string& search() const { return search_; }
    std::int64_t searchFocusRequest() const { return searchFocusRequest_; }
    // The control of the current or last scan (its Cancel button's); not observed.
    const std::shared_ptr<ScanControl>& control() const { return control_; }
    void setExpanded(std::set<PluginFormat> value);
    void setSearch(std::string value);
    void setSearchFocusRequest(std::int64_t value);

    // Applies one event of the scan started with `generation`; an older scan's event is ignored.
    void handle(PluginScanEvent event, std::int64_t generation);
    // The same for events in their order, with one bundlesChanged for bundles next to each other.
    void handle(std::vector<PluginScanEvent> events, std::int64_t generation);

    // Host choices: those of the settings, else the defaults; edits are written to the settings
    // at once and saved, then the selection is refreshed.
    PluginChoices choices() const;
    std::set<DAWFamily> detectedFamilies() const;
    void setMode(PluginChoiceMode mode);
    // Unchecks a family in force (a detected one the user never touched counts as checked, and
    // becomes declined), checks any other.
    void toggleFamily(DAWFamily family);
    void setOtherHost(bool otherHost);

    // The scan button's help text and the machine line, in the chosen language.
    std::string scanButtonHelp() const;
    std::string machineLine() const;

    // Selection and eligibility. Each answer below takes the app's state anew; for many bundles
    // in a row (a list being drawn) ask one eligibility().
    PluginEligibility eligibility() const;
    bool isSelectable(const Candidate& bundle) const { return eligibility().isSelectable(bundle); }
    bool isBlockedOnlyByRunningHost(const Candidate& bundle) const {
        return eligibility().isBlockedOnlyByRunningHost(bundle);
    }
    std::optional<LocalizedMessage> unavailableReason(const Candidate& bundle) const {
        return eligibility().unavailableReason(bundle);
    }
    // A ticked bundle can always be unticked; an unticked one is ticked only when selectable.
    void toggleSelection(const Candidate& bundle);
    // On ticks the selectable bundles the search shows; off unticks every bundle it shows.
    void setAllSelected(PluginFormat format, bool on);
    // Over the selectable bundles the search shows; none when there are none.
    std::optional<CheckboxMark> selectAllMark(PluginFormat format) const;

    // The bundles of a format: all of them in no order, or those the search matches, sorted by
    // rendered name with numbers compared by value.
    std::vector<Candidate> allBundles(PluginFormat format) const;
    std::vector<Candidate> visibleBundles(PluginFormat format) const;
    // The same bundles in place, valid until the bundles change: for a list drawn at once.
    std::vector<const Candidate*> shownBundles(PluginFormat format) const;
    PluginFormatSummary formatSummary(PluginFormat format) const;
    std::vector<PluginRootCoverage> rootsOfFormat(PluginFormat format) const;
    // The distinct texts of the bundles' running-host restrictions, sorted by plain comparison.
    std::vector<std::string> runningHostNotices() const;

signals:
    void stateChanged();
    void generationChanged();
    void bundlesChanged();
    void rootsChanged();
    void hostsChanged();
    void scannedAtChanged();
    void lastRunChanged();
    void scanFailureChanged();
    void selectionChanged();
    void expandedChanged();
    void searchChanged();
    void searchFocusRequestChanged();

private:
    template <typename T>
    void assign(T& field, T value, void (PluginCleanerModel::*changed)()) {
        if (field == value) return;
        field = std::move(value);
        emit(this->*changed)();
    }
    void setState(ScanState value) { assign(state_, value, &PluginCleanerModel::stateChanged); }
    void setSelection(SelectionModel value) {
        assign(selection_, std::move(value), &PluginCleanerModel::selectionChanged);
    }
    void editChoices(const std::function<void(PluginChoices&)>& edit);
    // Stores the keep context the removal run reads, after each change of choices, hosts or scan.
    void storeKeepContext();
    // A scan's hosts, folder or end.
    void apply(PluginScanEvent event);
    // Ends the scan of `generation`, if it still runs, whose worker threw: as a cancelled scan, with
    // the failure told unless the throw was a cancellation.
    void endFailedScan(const WorkOutcome<void>& ended, std::int64_t generation);
    // At a scan's end: the protection in force applied to the bundles, then refreshSelectable.
    void settleProtection();
    // The bundles of one group (a format's display name) in the order of their ids, gathered in
    // one pass after each change of the bundles: the formats pane asks for every format at once.
    const std::vector<const Candidate*>& bundlesOfGroup(const std::string& group) const;
    Timestamp now() const;

    QPointer<AppModel> app_;
    ScanState state_ = ScanState::idle;
    std::int64_t generation_ = 0;
    std::map<CandidateID, Candidate> bundles_;
    // bundlesOfGroup's answers; dropped wherever a bundle is added or removed.
    mutable std::optional<std::map<std::string, std::vector<const Candidate*>, std::less<>>> groups_;
    std::vector<PluginRootCoverage> roots_;
    std::optional<HostDetection> hosts_;
    std::optional<Timestamp> scannedAt_;
    std::optional<LastRun> lastRun_;
    std::optional<LocalizedMessage> scanFailure_;
    const MachineDescription machine_;
    SelectionModel selection_;
    std::set<PluginFormat> expanded_;
    std::string search_;
    std::int64_t searchFocusRequest_ = 0;
    std::shared_ptr<ScanControl> control_;
    // The protection the running scan judges its bundles by; none once other bundles came in.
    std::optional<ProtectionEngine> scanProtection_;
    std::shared_ptr<PlanKeepContextSnapshot> keepSnapshot_;
    // The choices of the last edit, which every save writes: saves run on workers in any order.
    struct LatestChoices {
        std::mutex mutex;
        PluginChoices choices;
    };
    std::shared_ptr<LatestChoices> latestChoices_;
    const Inventory inventory_;
};

}  // namespace qm
