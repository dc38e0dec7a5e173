#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/execution/ExecutionEngine.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FreeSpaceMetering.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/ToolRunner.h"
#include "support/FixtureTree.h"

namespace qm::testing {

// A process table the test changes while the engine looks at it.
class ChangingProcessInspector final : public ProcessInspecting {
public:
    mutable std::vector<RunningProcess> processes;
    ProcessObservation observation = ProcessObservation::complete();
    // Runs before every look at the table with the number of that look, from 1, so a test can
    // start or end a process between two looks.
    std::function<void(int look, std::vector<RunningProcess>& processes)> beforeLook =
        [](int, std::vector<RunningProcess>&) {};

    std::vector<RunningProcess> runningProcesses() const override { return look(); }
    ProcessSnapshot snapshot() const override { return {look(), observation}; }

private:
    std::vector<RunningProcess> look() const {
        beforeLook(++looks_, processes);
        return processes;
    }
    mutable int looks_ = 0;
};

class FixedFreeSpace final : public FreeSpaceMetering {
public:
    mutable std::vector<std::uint64_t> available;  // handed out in turn; throws once used up
    FreeSpaceSample sample(const std::string& volumePath) const override {
        if (available.empty()) throw std::runtime_error("no sample");
        const auto value = available.front();
        available.erase(available.begin());
        return FreeSpaceSample{Timestamp{}, volumePath, ByteCount{value}, {}, {}};
    }
};

// A plan of the items, in their order, with its digest.
inline DeletionPlan digestedPlanOf(std::vector<PlanItem> items) {
    DeletionPlan plan;
    plan.id = Uuid::random();
    plan.items = std::move(items);
    plan.digest = DeletionPlan::computeDigest(plan.items);
    return plan;
}

// A fixture home in a fresh folder and an engine that acts for its user, with an injected clock
// and sleeper (each sleep advances the clock and runs `onSleep`).
struct EngineFixture {
    FixtureTree tree;
    std::string home = tree.folder("home").string();
    std::vector<ProtectionRule> rules;
    std::shared_ptr<ChangingProcessInspector> processes = std::make_shared<ChangingProcessInspector>();
    std::shared_ptr<FixedFreeSpace> freeSpace = std::make_shared<FixedFreeSpace>();
    std::shared_ptr<ExecutionJournal> journal = std::make_shared<ExecutionJournal>(tree.path("journal.jsonl").string());
    Timestamp now = Timestamp{} + std::chrono::seconds(1767323045);
    std::vector<std::chrono::milliseconds> sleeps;
    std::function<void()> onSleep = [] {};

    ProtectionEngine protection() const { return ProtectionEngine(ProtectionProfile{"Test", rules}, {}, home); }

    ExecutionEngine::Services services() {
        return ExecutionEngine::Services{
            .user = UserIdentity{static_cast<std::uint32_t>(::geteuid()), 0, "a", home, false},
            .protection = protection(),
            .processes = processes,
            .freeSpace = freeSpace,
            .journal = journal,
            .tools = std::make_shared<ToolRunner>(),
            .checkPrecondition = {},
            .clock = [this] { return now; },
            .sleep =
                [this](std::chrono::milliseconds pause) {
                    sleeps.push_back(pause);
                    now += pause;
                    onSleep();
                },
        };
    }

    ExecutionOptions options() const {
        return ExecutionOptions{tree.path("").string(),
                                std::nullopt,
                                nullptr,
                                nullptr,
                                "/",
                                std::nullopt,
                                MeasureOptions::standard(),
                                {},
                                RemovalPolicy{},
                                5.0,
                                {},
                                std::nullopt,
                                std::nullopt,
                                {}};
    }

    // A plan item for the folder or file at `rel` below the home, as reviewed right now in `role`.
    PlanItem reviewedItem(const std::string& rel,
                          DeletionMethod method = DeletionMethod{DeletionMethod::PermanentDelete{}},
                          std::string source = "developmentCaches", ContentRole role = ContentRole::generic) const {
        const auto path = home + "/" + rel;
        const auto result = DirectoryMeasurer{}.measure(
            path, MeasureOptions::standard(), nullptr,
            std::make_shared<DescendantPolicy>(protection().descendantPolicy(path, role, {})), {}, false);
        PlanItem item{CandidateID{rel},
                      ProviderID(std::move(source)),
                      CandidateKind{CandidateKind::Path{path}},
                      LocalizedMessage::verbatim(rel),
                      path,
                      std::move(method)};
        item.identity = lstatIdentity(path);
        item.reviewed = ReviewedContent::fromInspection(result.inspection);
        item.reviewed->role = role;
        item.estimatedBytes = ByteCount{1000};
        return item;
    }

    // A folder of `files` small files below the home.
    std::string folder(const std::string& rel, int files = 3) {
        tree.folder("home/" + rel);
        for (int index = 0; index < files; ++index) tree.file("home/" + rel + "/f" + std::to_string(index), 10 + index);
        return home + "/" + rel;
    }
};

}  // namespace qm::testing
