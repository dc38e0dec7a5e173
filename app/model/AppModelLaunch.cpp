#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <QTimer>

#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/fs/ListDirectory.h"

namespace qm {

namespace {

// The problems of unreadable store files as one alert: notice and problem of each, separated by
// blank lines, with nothing after the last part.
std::vector<AlertPart> problemParts(const std::optional<LocalizedMessage>& settingsProblem,
                                    const std::optional<LocalizedMessage>& exclusionProblem) {
    const std::string blankLine = "\n\n";
    std::vector<AlertPart> parts;
    if (settingsProblem) {
        parts.push_back({L::model::settingsUnreadable(), blankLine});
        parts.push_back({*settingsProblem, blankLine});
    }
    if (exclusionProblem) {
        parts.push_back({L::model::exclusionsUnreadable(), blankLine});
        parts.push_back({*exclusionProblem, blankLine});
    }
    if (!parts.empty()) parts.back().separator.clear();
    return parts;
}

std::string lastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The plain-text reports of the folder, newest name first; none when it cannot be listed.
std::vector<std::string> plainTextReports(const std::string& directory) {
    std::vector<std::string> paths;
    try {
        for (const MeasuredEntry& entry : listDirectory(directory)) {
            const std::string name = lastComponent(entry.path);
            const auto dot = name.rfind('.');
            // A link or folder named like a report is not one; its target is never opened.
            if (entry.identity.fileType != FileType::regular) continue;
            if (dot != std::string::npos && dot > 0 && name.substr(dot + 1) == "txt") paths.push_back(entry.path);
        }
    } catch (const std::exception&) {
        return {};
    }
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return lastComponent(a) > lastComponent(b); });
    return paths;
}

}  // namespace

void AppModel::launch(std::function<void()> then, std::function<void()> ended) {
    if (launchStage_ == LaunchStage::ended) {
        if (ended) ended();
        return;
    }
    if (ended) launchWaiters_.push_back(std::move(ended));
    if (launchStage_ == LaunchStage::running) return;
    launchStage_ = LaunchStage::running;
    loadStores([this, then = std::move(then)] {
        services_.log->write(LogSink::Level::standard, "Loaded; the store answered.");
        if (then) then();
        endLaunch();
    });
}

void AppModel::endLaunch() {
    launchStage_ = LaunchStage::ended;
    for (const std::function<void()>& waiter : std::exchange(launchWaiters_, {})) waiter();
}

void AppModel::loadStores(std::function<void()> done) {
    auto settingsStore = services_.settingsStore;
    auto exclusionStore = services_.exclusionStore;
    WorkerFlow::run(
        this,
        [settingsStore, exclusionStore] {
            return StoreSnapshots{settingsStore->snapshot(), exclusionStore->snapshot()};
        },
        [this, done = std::move(done)](WorkOutcome<StoreSnapshots> outcome) mutable {
            // A snapshot reports an unreadable file as a problem; it throws only on a fault, and
            // then the launch goes on with what start-up read.
            if (outcome.hasValue()) applySnapshots(std::move(outcome.value()));
            // Before the first scan: what a stop cut short is dealt with and reported first.
            auto goOn = std::make_shared<std::function<void()>>([this, done = std::move(done)]() mutable {
                recoverInterruptedRuns([this, done = std::move(done)] {
                    loadReports();
                    reloadPutBack();
                    startCleanupBrake();
                    done();
                });
            });
            const auto goOnOnce = [goOn] {
                if (auto next = std::exchange(*goOn, nullptr)) next();
            };
            auto helper = services_.helper;
            WorkerFlow::run(
                this, [helper] { return helper->status(); },
                [this, goOnOnce](WorkOutcome<LocalizedMessage> status) {
                    // The status read answers in every case; a throw would be a fault of the client.
                    if (status.hasValue()) setHelperStatus(std::move(status.value()));
                    goOnOnce();
                });
            // The service manager's bus may accept and never answer: the launch goes on without
            // its word, and the status shows once it comes.
            QTimer::singleShot(services_.helperAnswerWait, this, goOnOnce);
        });
}

void AppModel::applySnapshots(StoreSnapshots snapshots) {
    setSettings(std::move(snapshots.settings.settings));
    setSettingsProblem(std::move(snapshots.settings.problem));
    setExclusions(std::move(snapshots.exclusions.exclusions));
    setExclusionProblem(std::move(snapshots.exclusions.problem));
    pruneSelection();
    std::vector<AlertPart> parts = problemParts(settingsProblem_, exclusionProblem_);
    if (!parts.empty()) setAlertParts(std::move(parts));
}

void AppModel::startCleanupBrake() {
    // The store starts once and only when it can fetch; installing its signals may wait on the
    // system, so it starts on a worker.
    if (!services_.brakeStore) return;
    WorkerFlow::run(
        this, [store = services_.brakeStore] { store->start(); }, [](WorkOutcome<void>) {});
}

void AppModel::appBecameActive(Done done) {
    if (!services_.brakeStore) return;
    WorkerFlow::run(
        this, [store = services_.brakeStore] { store->appActivated(); },
        [done = std::move(done)](WorkOutcome<void>) {
            if (done) done();
        });
}

void AppModel::loadReports() {
    const std::string directory = services_.settingsStore->reportsDirectory();
    WorkerFlow::run(
        this, [directory] { return plainTextReports(directory); },
        [this](WorkOutcome<std::vector<std::string>> listed) {
            // A folder that could not be listed lists no report.
            setReports(listed.failure() ? std::vector<std::string>{} : std::move(listed.value()));
        });
}

}  // namespace qm
