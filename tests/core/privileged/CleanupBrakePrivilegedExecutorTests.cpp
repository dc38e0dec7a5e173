/*
 * Checks a gate in front of the privileged helper that can stop changes while cleaning is paused.
 * Requests that only read go straight through. For a change the gate reads the current policy and
 * either answers with the brake's text or forwards the request. The fixture counts policy reads
 * and records what reaches the helper, so the tests can tell a stopped request from a forwarded
 * one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/catalog/L.h"
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"
#include "support/RejectedResponse.h"

namespace qm {
namespace {

using testing::rejected;

class RecordingHelper final : public PrivilegedExecuting {
public:
    // The fixed answer equals the forwarded constant, so a test that receives it knows that the
    // reply came from the helper and not from the gate.
    PrivilegedResponse perform(const PrivilegedRequest& request) override {
        asked.push_back(request);
        return {PrivilegedResponse::Pong{"2"}};
    }
    std::vector<PrivilegedRequest> asked;
};

// The fields stay empty because the helper only records the request; the gate is judged by the
// kind of request and its source.
const PrivilegedRequest anyRemoval{PrivilegedRequest::RemovePath{}};
const PrivilegedRequest rebuild{PrivilegedRequest::SpotlightRebuild{"/", "t"}};
const PrivilegedResponse forwarded{PrivilegedResponse::Pong{"2"}};

class CleanupBrakePrivilegedExecutorTests : public ::testing::Test {
protected:
    std::shared_ptr<RecordingHelper> helper = std::make_shared<RecordingHelper>();
    int policyReads = 0;
    std::optional<RemovalPolicy> policy;

    // The callback reads the fixture's policy when it is called, so a later change still takes
    // effect. It captures this, so the executor must not outlive the fixture. A source of nullopt
    // means that the origin of the change is unknown.
    CleanupBrakePrivilegedExecutor gate(std::optional<ProviderID> source) {
        return CleanupBrakePrivilegedExecutor(helper, std::move(source), [this] {
            ++policyReads;
            return policy;
        });
    }
    void brake(CleanupBrake value) { policy = RemovalPolicy{std::move(value)}; }
};

TEST_F(CleanupBrakePrivilegedExecutorTests, ReadingRequestsPassWithoutAskingThePolicy) {
    // A brake on everything is set on purpose: the requests pass because they only read, not
    // because nothing is paused.
    brake(CleanupBrake{LocalizedMessage::verbatim("paused"), {}});
    auto executor = gate(ProviderID{"logs"});
    for (const PrivilegedRequest& request : std::vector<PrivilegedRequest>{{PrivilegedRequest::InspectPath{"/a"}},
                                                                           {PrivilegedRequest::ListRootTrash{}},
                                                                           {PrivilegedRequest::SpotlightStatus{"/"}},
                                                                           {PrivilegedRequest::SpotlightIndexSize{"/"}},
                                                                           {PrivilegedRequest::Ping{}}}) {
        EXPECT_EQ(executor.perform(request), forwarded);
    }
    EXPECT_EQ(policyReads, 0);
    EXPECT_EQ(helper->asked.size(), 5u);
}

TEST_F(CleanupBrakePrivilegedExecutorTests, WholeVersionStopsEveryChange) {
    // Both a general and a source pause are set. The general text must win, even for the source
    // "logs" with its own message.
    brake(CleanupBrake{LocalizedMessage::verbatim("paused"), {{ProviderID{"logs"}, "logs paused"}}});
    for (const auto& source : {std::optional<ProviderID>{}, std::optional<ProviderID>{"logs"}}) {
        auto executor = gate(source);
        EXPECT_EQ(executor.perform(anyRemoval), rejected("paused"));
        EXPECT_EQ(executor.perform(rebuild), rejected("paused"));
    }
    EXPECT_TRUE(helper->asked.empty());
}

TEST_F(CleanupBrakePrivilegedExecutorTests, SourcesStopTheirOwnChanges) {
    brake(CleanupBrake{std::nullopt, {{ProviderID::spotlight, "index paused"}}});
    // A rebuild belongs to the Spotlight source whatever source the gate was given, so "logs" is
    // stopped here, while its removal in the next check passes.
    EXPECT_EQ(gate(ProviderID{"logs"}).perform(rebuild), rejected("index paused"));
    EXPECT_EQ(gate(ProviderID{"logs"}).perform(anyRemoval), forwarded);

    brake(CleanupBrake{std::nullopt, {{ProviderID{"caches"}, "caches paused"}}});
    // With an unknown source, a pause on any source stops the removal, since it might be the
    // paused one. The text is the general one, because "caches paused" could be wrong.
    EXPECT_EQ(gate(std::nullopt).perform(anyRemoval),
              rejected("Cleaning is paused for this source while a problem is checked."));
    EXPECT_EQ(gate(std::nullopt).brakeMessage(anyRemoval, *policy->cleanupBrake), L::cleanupBrake::sourceReason());
    EXPECT_EQ(gate(ProviderID{"caches"}).perform(anyRemoval), rejected("caches paused"));
}

// No policy, a policy without a brake and an empty brake all let changes through. The count of
// three shows that the policy is read again for each change.
TEST_F(CleanupBrakePrivilegedExecutorTests, NoBrakeStopsNothing) {
    EXPECT_EQ(gate(std::nullopt).perform(anyRemoval), forwarded);
    policy = RemovalPolicy{};
    EXPECT_EQ(gate(std::nullopt).perform(rebuild), forwarded);
    brake(CleanupBrake{});
    EXPECT_EQ(gate(std::nullopt).perform(anyRemoval), forwarded);
    EXPECT_EQ(policyReads, 3);
    EXPECT_EQ(helper->asked.size(), 3u);
}

}  // namespace
}  // namespace qm
