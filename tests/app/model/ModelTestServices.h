#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    std::optional<Timestamp> scannedAt() const override { return lastScanEnded; }
    bool canScan() const override { return scanAllowed; }
    void scan() override { ++scans; }
    void requestSearchFocus() override { ++focusRequests; }
    void refreshSelectable() override { ++selectableRefreshes; }
    void openPlanReview() override { ++planReviews; }

    std::optional<Timestamp> lastScanEnded;
    bool scanAllowed = true;
    int scans = 0;
    int focusRequests = 0;
    int selectableRefreshes = 0;
    int planReviews = 0;
};

// A cleanup brake store holding the brake a test sets; setting one tells the model, as the store
// does when its rules change.
class FakeBrakeStore final : public CleanupBrakeStoring {
public:
    std::optional<CleanupBrake> brake() const override { return brake_; }
    void setOnRulesChange(std::function<void()> callback) override { onRulesChange_ = std::move(callback); }
    // Runs `onRefresh` (on the model's worker) and counts the refreshes.
    void refreshIfStale() override {
        ++refreshes;
        if (onRefresh) onRefresh();
    }
    // Changes the brake as a fetch would, without word to the model.
    void replaceBrake(std::optional<CleanupBrake> brake) { brake_ = std::move(brake); }
    void setBrake(std::optional<CleanupBrake> brake) {
        brake_ = std::move(brake);
        if (onRulesChange_) onRulesChange_();
    }

    std::atomic<int> refreshes = 0;
    std::function<void()> onRefresh;

private:
    std::optional<CleanupBrake> brake_;
    std::function<void()> onRulesChange_;
};

// A model on the production services of a fixture home, with a Plugin Cleaner and a brake store
// the test controls. `prepare` may lay out the home before the model starts.
struct FixtureModel {
    // `adjust` may replace services before the model takes them.
    explicit FixtureModel(std::unique_ptr<Localizer> language = nullptr,
                          const std::function<void(Dependencies&)>& adjust = {});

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
