/*
 * Checks decisions that ExecutionEngine exposes as static functions, using values built in memory,
 * so no engine is constructed and no tool is run. They turn an exception into a message, pick the
 * running owner to name, and decide whether a Docker resource may still be removed. Small builders
 * supply owners, processes and protection rules. The cancel flag is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/execution/CancelFlag.h"
#include "core/execution/ExecutionEngine.h"

namespace qm {
namespace {

// Carries two different texts, one as the exception's description and one as its presentable
// message, so the test can tell which of them was used.
class ShownError final : public std::runtime_error, public PresentableError {
public:
    ShownError() : std::runtime_error("internal text") {}
    LocalizedMessage message() const override { return LocalizedMessage{"some.key", "Shown text", {}}; }
};

TEST(ExecutionEngineTest, ErrorMessageIsThePresentableMessageElseTheDescriptionVerbatim) {
    EXPECT_EQ(ExecutionEngine::errorMessage(ShownError{}), (LocalizedMessage{"some.key", "Shown text", {}}));
    const auto plain = ExecutionEngine::errorMessage(std::runtime_error("disk on fire"));
    // An empty key and no arguments mark text that is passed through as it is rather than looked
    // up by key.
    EXPECT_EQ(plain.key, "");
    EXPECT_EQ(plain.english, "disk on fire");
    EXPECT_TRUE(plain.arguments().empty());
}

ProcessOwner owner(std::string name, std::string processName) {
    ProcessOwner result;
    result.name = std::move(name);
    result.processNames = {std::move(processName)};
    return result;
}

// The executable path stays empty, so an owner can match such a process by name only.
RunningProcess namedProcess(std::int32_t pid, std::string name) {
    return RunningProcess{pid, 1, 501, std::move(name), {}};
}

TEST(ExecutionEngineTest, FirstRunningOwnerIsTheFirstOwnerWithAMatch) {
    const ProcessOwner idle = owner("Idle", "idle");
    ProcessOwner busy = owner("Busy", "busy");
    // The higher pid comes first on purpose: a result taken from list order would differ in
    // spelling from one taken by lowest pid.
    const std::vector<RunningProcess> processes{namedProcess(30, "busy"), namedProcess(20, "Busy"),
                                                namedProcess(40, "other")};
    EXPECT_EQ(ExecutionEngine::firstRunningOwner({idle, busy}, processes), "Busy");
    busy.name.reset();
    // Without a name of its own, the owner is named after its process with the lowest pid.
    EXPECT_EQ(ExecutionEngine::firstRunningOwner({idle, busy}, processes), "Busy");
    // Matching ignores letter case, and the lowest pid beats the exact spelling: pid 30 "busy" is
    // chosen over pid 50 "BUSY", and the process's own spelling is returned.
    busy.processNames = {"BUSY"};
    EXPECT_EQ(ExecutionEngine::firstRunningOwner({busy}, {namedProcess(30, "busy"), namedProcess(50, "BUSY")}), "busy");
    EXPECT_EQ(ExecutionEngine::firstRunningOwner({idle}, processes), std::nullopt);
    EXPECT_EQ(ExecutionEngine::firstRunningOwner({}, processes), std::nullopt);
}

// Every rule has the same pattern and differs only in reason and id. Ids count up from the current
// size: docker0, docker1 and so on.
ProtectionEngine dockerEngine(std::vector<LocalizedMessage> reasons) {
    std::vector<ProtectionRule> rules;
    for (auto& reason : reasons) {
        rules.push_back(ProtectionRule{"docker" + std::to_string(rules.size()), ProtectionCategory::musicProduction,
                                       ProtectionMatcher{ProtectionMatcher::DockerResource{"*studio*"}},
                                       std::move(reason)});
    }
    return ProtectionEngine(ProtectionProfile{"Docker", std::move(rules)}, {}, "/Users/a");
}

TEST(ExecutionEngineTest, DockerRecheckAsksProtectionFirstThenComposeOwnership) {
    const auto engine = dockerEngine({LocalizedMessage{"r.key", "Studio database", {}}});
    const std::map<std::string, std::string> compose{{"com.docker.compose.project", "ops"}};
    const std::map<std::string, std::string> workingDir{{"com.docker.compose.project.working_dir", "/src"}};
    const std::map<std::string, std::string> other{{"maintainer", "me"}};
    struct Case {
        std::vector<std::string> names;
        std::map<std::string, std::string> labels;
        std::optional<std::string> expected;
    };
    // An empty expectation means the removal may go ahead. A Lantern name in any letter case needs
    // a Compose label, either project or working_dir, and one such name among several is enough to
    // require it. Protection is decided first, so "studio-db:1" is refused despite its Compose
    // label, and a label value of "Studio" triggers the rule even when the name does not.
    const std::vector<Case> cases{
        {{"Lantern-Ops/api:1"}, compose, std::nullopt},
        {{"Lantern-Ops/api:1"}, workingDir, std::nullopt},
        {{"Lantern-Ops/api:1"}, other, "Ownership is not established by Compose labels."},
        {{"redis:7", "LANTERN/cache"}, {}, "Ownership is not established by Compose labels."},
        {{"redis:7"}, {}, std::nullopt},
        {{"studio-db:1"}, compose, "Now protected: Studio database"},
        {{"redis:7"}, {{"role", "Studio"}}, "Now protected: Studio database"},
    };
    for (const auto& testCase : cases) {
        const auto refusal = ExecutionEngine::dockerRecheck(engine, testCase.names, testCase.labels);
        EXPECT_EQ(refusal ? std::optional(refusal->english) : std::nullopt, testCase.expected) << testCase.names[0];
    }
    const auto protectedNow = ExecutionEngine::dockerRecheck(engine, {"studio-db:1"}, {});
    EXPECT_EQ(protectedNow->key, "planner.reason.nowProtected");
}

// A new flag starts lowered, and a raise is visible to the next read; both happen on one thread
// here.
TEST(ExecutionEngineTest, CancelFlagReadsUnderItsLock) {
    CancelFlag flag;
    EXPECT_FALSE(flag.isRaised());
    flag.raise();
    EXPECT_TRUE(flag.isRaised());
}

}  // namespace
}  // namespace qm
