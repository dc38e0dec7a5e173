#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/CleanupBrakeStoring.h"
#include "app/model/Localizer.h"
#include "app/model/LogSink.h"
#include "app/model/PluginCleanerModeling.h"
#include "support/FixtureTree.h"

namespace qm::testing {

// The lines a sink was given, with their levels.
class RecordingLogSink final : public LogSink {
public:
    struct Line {
        Level level;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    void write(Level level, const std::string& line) override { lines.push_back({level, line}); }
    std::vector<Line> lines;
};

// A Plugin Cleaner model that records the scans asked of it.
class FakePluginCleaner final : public PluginCleanerModeling {
public:
    void attach(AppModel&) override {}
    std::optional<Timestamp> scannedAt() const override { return lastScanEnded; }
    bool canScan() const override { return scanAllowed; }
    void scan() override { ++scans; }
    bool isScanning() const override { return false; }
    std::int64_t generation() const override { return 0; }
    const std::map<CandidateID, Candidate>& bundles() const override { return noBundles; }
    const std::set<CandidateID>& selectedIds() const override { return selected; }
    void applyCheckedCandidates(const std::vector<Candidate>&) override {}
    void requestSearchFocus() override { ++focusRequests; }
    void refreshSelectable() override { ++selectableRefreshes; }
    void applyProtection(const ProtectionEngine& protection, const PluginLocations& locations) override {
        protectionsApplied.emplace_back(protection.exclusions(), locations.home);
    }
    PluginKeepContext keepContext() const override { return {}; }
    std::function<std::optional<PlanKeepContext>()> livePluginContext(std::int64_t) const override {
        return [] { return std::optional<PlanKeepContext>{}; };
    }
    void applyRunResults(const std::vector<CandidateID>& removed) override { runResults.push_back(removed); }
    void clearSelection() override { ++selectionClears; }
    void setLastRun(std::optional<PluginLastRun> value) override { lastRun = std::move(value); }

    std::optional<Timestamp> lastScanEnded;
    bool scanAllowed = true;
    int scans = 0;
    int focusRequests = 0;
    int selectableRefreshes = 0;
    // What the runs of Plugin Cleaner plans handed over.
    std::vector<std::vector<CandidateID>> runResults;
    int selectionClears = 0;
    std::optional<PluginLastRun> lastRun;
    // Ticked bundles a Plugin Cleaner plan would be opened for.
    std::set<CandidateID> selected;
    std::map<CandidateID, Candidate> noBundles;
    // The Always keep list and home of every protection applied.
    std::vector<std::pair<std::vector<Exclusion>, std::string>> protectionsApplied;
};

// A cleanup brake store holding the brake a test sets; setting one tells the model, as the store
// does when its rules change. A refresh brings `brakeOnRefresh` when one is set.
class FakeBrakeStore final : public CleanupBrakeStoring {
public:
    std::optional<CleanupBrake> brake() const override {
        const std::lock_guard lock(mutex_);
        return brake_;
    }
    // Counts the refreshes, brings `brakeOnRefresh` when one is set, then runs `onRefresh` (on
    // the model's worker).
    void refreshIfStale() override {
        {
            const std::lock_guard lock(mutex_);
            ++refreshes;
            if (brakeOnRefresh) brake_ = brakeOnRefresh;
        }
        if (onRefresh) onRefresh();
    }
    void start() override { ++starts; }
    void appActivated() override { ++activations; }
    void setOnRulesChange(std::function<void()> callback) override { onRulesChange_ = std::move(callback); }
    // Changes the brake as a fetch would, without word to the model.
    void replaceBrake(std::optional<CleanupBrake> brake) {
        const std::lock_guard lock(mutex_);
        brake_ = std::move(brake);
    }
    void setBrake(std::optional<CleanupBrake> brake) {
        {
            const std::lock_guard lock(mutex_);
            brake_ = std::move(brake);
        }
        if (onRulesChange_) onRulesChange_();
    }

    std::optional<CleanupBrake> brakeOnRefresh;
    std::atomic<int> refreshes = 0;
    std::atomic<int> starts = 0;
    std::atomic<int> activations = 0;
    std::function<void()> onRefresh;

private:
    mutable std::mutex mutex_;
    std::optional<CleanupBrake> brake_;
    std::function<void()> onRulesChange_;
};

// The helper daemon as a test scripts it: the manager's status, the answer to every request (or
// the error it throws), and the registration's outcome. Counts the calls; safe from workers.
class FakeHelper final : public HelperConnecting {
public:
    PrivilegedResponse perform(const PrivilegedRequest& request) override;
    bool registerDaemon() override;
    void unregisterDaemon() override;
    LocalizedMessage status() override;
    bool isEnabled() override;

    std::vector<PrivilegedRequest> requests() const;
    int registrations() const;
    int statusReads() const;

    // Set before the model uses the helper.
    bool enabled = true;
    std::variant<PrivilegedResponse, std::exception_ptr> answer{PrivilegedResponse{PrivilegedResponse::Pong{"3"}}};
    // Registering answers this (true: waiting for approval), or throws `registrationError`.
    bool awaitsApproval = false;
    std::exception_ptr registrationError;
    LocalizedMessage statusText = LocalizedMessage::verbatim("status");
    // When set, the manager's status and enabled state answer only once it is ready: a system bus
    // that accepts and does not answer.
    std::shared_future<void> managerAnswers;

private:
    mutable std::mutex mutex_;
    std::vector<PrivilegedRequest> requests_;
    int registrations_ = 0;
    int statusReads_ = 0;
};

// An authenticator that answers every request with the same outcome and counts them.
class FakeAuthenticator final : public Authenticating {
public:
    BiometricsAvailability availability() override;
    AuthenticationOutcome authenticate(const std::string& reason) override;
    AuthenticationOutcome authenticate(const LocalizedMessage& reason) override;
    int requests() const { return requests_.load(); }

    AuthenticationOutcome outcome{AuthenticationOutcome::Succeeded{}};

private:
    std::atomic<int> requests_{0};
};

// A model on the production services of a fixture home, with a Plugin Cleaner and a brake store
// the test controls. `prepare` may change the fixture tree before the services are made (with its
// "home" folder), `adjust` may replace services before the model starts.
struct FixtureModel {
    explicit FixtureModel(std::unique_ptr<Localizer> language = nullptr,
                          const std::function<void(Dependencies&)>& adjust = {},
                          const std::function<void(FixtureTree&)>& prepare = {});
    // The end of a scan or a run writes into the home on workers that outlive the model; the
    // fixture goes only once they are done.
    ~FixtureModel();
    FixtureModel(const FixtureModel&) = delete;
    FixtureModel& operator=(const FixtureModel&) = delete;

    FixtureTree tree;
    std::unique_ptr<Localizer> localizer;
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    std::shared_ptr<FakePluginCleaner> plugins = std::make_shared<FakePluginCleaner>();
    std::shared_ptr<FakeBrakeStore> brake = std::make_shared<FakeBrakeStore>();
    std::unique_ptr<AppModel> model;
};

// An English-only localizer, or one that speaks Korean from the given table.
std::unique_ptr<Localizer> englishLocalizer();
std::unique_ptr<Localizer> koreanLocalizer(std::unordered_map<std::string, std::string> entries);

// The production services on a fixture home, for the test's user, logging to `log`.
AppServices::Options fixtureOptions(const std::string& home, Localizer& localizer, std::shared_ptr<LogSink> log);

}  // namespace qm::testing
