/*
 * Checks by address and by content that candidates share what is equal: the path and location
 * inside the identifier's text, and one decision object among unprotected findings. The last test
 * builds, copies and drops such candidates on four threads at once, so the shared storage is
 * exercised under contention. Equality between candidates still goes by content.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/model/Candidate.h"

namespace qm {
namespace {

// The location comes apart from the path so that a test can make the two equal, and so shareable,
// or different.
Candidate cacheFolder(const std::string& path, std::string location) {
    return Candidate(CandidateFields{
        .providerID = "sharingTest",
        .kind = {CandidateKind::Path{path}},
        .name = LocalizedMessage::verbatim("Cache"),
        .location = std::move(location),
        .summary = LocalizedMessage("sharing.test.cache", "A cache of " + path, {}),
    });
}

TEST(CandidateSharing, PathAndLocationReadTheIdentifiersText) {
    const Candidate candidate = cacheFolder("/Users/a/Library/Caches/x", "/Users/a/Library/Caches/x");
    EXPECT_EQ(candidate.id.rawValue, "path:/Users/a/Library/Caches/x");
    const SharedText& path = *candidate.kind.pathOrNull();
    EXPECT_EQ(path, "/Users/a/Library/Caches/x");
    // The prefix "path:" is 5 characters long, so the path has to start at offset 5 of the
    // identifier. Comparing addresses shows that no second copy exists, which comparing text could
    // not.
    EXPECT_EQ(path.data(), candidate.id.rawValue.data() + 5);
    EXPECT_TRUE(candidate.location.sharesWith(path));

    const Candidate elsewhere = cacheFolder("/Users/a/Library/Caches/x", "/Users/a/Library");
    EXPECT_EQ(elsewhere.location, "/Users/a/Library");
    EXPECT_EQ(elsewhere, cacheFolder("/Users/a/Library/Caches/x", "/Users/a/Library"));
    EXPECT_NE(elsewhere, candidate);
}

TEST(CandidateSharing, UnprotectedFindingsHoldOneDecision) {
    const auto withDecision = [](const std::string& path, ProtectionDecision decision) {
        CandidateFields fields{.providerID = "sharingTest", .kind = {CandidateKind::Path{path}}};
        fields.protection = std::move(decision);
        return Candidate(std::move(fields));
    };
    const Candidate first = withDecision("/Users/a/x", ProtectionDecision::unprotected);
    const Candidate second = withDecision("/Users/a/y", ProtectionDecision::unprotected);
    EXPECT_EQ(first.protection(), ProtectionDecision::unprotected);
    // Each call receives its own copy of the decision, so equal addresses mean that both
    // candidates ended up with one object.
    EXPECT_EQ(first.protection().get(), second.protection().get());

    const ProtectionDecision matched{false, {"R1"}, {LocalizedMessage::verbatim("r")}, {}};
    const Candidate judged = withDecision("/Users/a/z", matched);
    EXPECT_EQ(judged.protection(), matched);
    EXPECT_FALSE(Candidate(CandidateFields{.kind = {CandidateKind::Path{"/Users/a/w"}}}).protection().has_value());
}

// Sources build candidates on several threads while the merge copies and drops them on another.
TEST(CandidateSharing, ThreadsBuildCopyAndDropCandidatesSafely) {
    // Guards only the vector. Building and copying stay outside the lock, so the threads really
    // meet on shared texts.
    std::mutex handedOverMutex;
    std::vector<Candidate> handedOver;
    std::vector<std::thread> threads;
    for (int source = 0; source < 4; ++source) {
        threads.emplace_back([&, source] {
            for (int number = 0; number < 500; ++number) {
                // 500 numbers modulo 50 give 50 paths, each built ten times by every thread, so
                // equal texts are alive on several threads.
                const std::string path = "/Users/a/Caches/" + std::to_string(number % 50);
                Candidate candidate = cacheFolder(path, path);
                const Candidate copy = candidate;
                ASSERT_EQ(copy.location, path);
                // Declared last, the lock is released first, so the copy is dropped outside it.
                const std::scoped_lock handing(handedOverMutex);
                if (source % 2 == 0) {
                    handedOver.push_back(std::move(candidate));
                } else if (!handedOver.empty()) {
                    ASSERT_TRUE(handedOver.back().id.rawValue.starts_with("path:/Users/a/Caches/"));
                    // Odd sources destroy candidates that an even source built on another thread.
                    handedOver.pop_back();
                }
            }
        });
    }
    // After the joins the vector can be read without the lock. How many candidates remain depends
    // on timing, so only their content is checked.
    for (auto& thread : threads) thread.join();
    for (const auto& candidate : handedOver) EXPECT_EQ("path:" + candidate.location, candidate.id.rawValue.str());
}

}  // namespace
}  // namespace qm
