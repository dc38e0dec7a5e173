#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/AppServices.h"
#include "app/model/Localizer.h"
#include "app/model/LogSink.h"
#include "app/model/PluginCleanerModeling.h"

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

    std::optional<Timestamp> lastScanEnded;
    bool scanAllowed = true;
    int scans = 0;
    int focusRequests = 0;
};

// An English-only localizer, or one that speaks Korean from the given table.
std::unique_ptr<Localizer> englishLocalizer();
std::unique_ptr<Localizer> koreanLocalizer(std::unordered_map<std::string, std::string> entries);

// The production services on a fixture home, for the test's user, logging to `log`.
AppServices::Options fixtureOptions(const std::string& home, Localizer& localizer, std::shared_ptr<LogSink> log);

}  // namespace qm::testing
