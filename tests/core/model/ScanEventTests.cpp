/*
 * Builds a sequence of scan events and reads it by position, checking that payloads arrive
 * unchanged and that events without one can still be told apart. A ScanEvent wraps a variant in
 * value, so a case is picked out with std::get or std::holds_alternative.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/ScanEvent.h"

namespace qm {
namespace {

// The stream's consumer tells events apart by case and reads their payloads.
TEST(ScanEventTest, CarriesEachPayload) {
    const std::vector<ScanEvent> stream{
        {ScanEvent::Started{"docker"}},
        {ScanEvent::Progress{"docker", "Listing images"}},
        {ScanEvent::Coverage{{"/var/lib/docker", "docker", {LocationStatus::NotPresent{}}, 0.5}}},
        {ScanEvent::Paused{}},
        {ScanEvent::Resumed{}},
        {ScanEvent::ProviderFinished{"docker", 2}},
        {ScanEvent::ProviderFailed{"trash", "The Trash could not be read."}},
        {ScanEvent::Finished{ScanSummary{.wasCancelled = true, .candidateCount = 2}}},
    };
    // std::get throws when the event holds a different case, so these lines check the case
    // together with its payload.
    EXPECT_EQ(std::get<ScanEvent::Started>(stream[0].value).providerID, ProviderID("docker"));
    EXPECT_EQ(std::get<ScanEvent::Progress>(stream[1].value).text, "Listing images");
    EXPECT_EQ(std::get<ScanEvent::Coverage>(stream[2].value).coverage.path, "/var/lib/docker");
    EXPECT_TRUE(std::holds_alternative<ScanEvent::Paused>(stream[3].value));
    EXPECT_EQ(std::get<ScanEvent::ProviderFinished>(stream[5].value).candidateCount, 2);
    EXPECT_EQ(std::get<ScanEvent::ProviderFailed>(stream[6].value).message, "The Trash could not be read.");
    EXPECT_TRUE(std::get<ScanEvent::Finished>(stream.back().value).summary.wasCancelled);

    Candidate found;
    found.location = "/Users/ann/Library/Caches/x";
    // ScanEvent::Candidate is a case that wraps the separate Candidate type, so the name needs its
    // qualifier here.
    const ScanEvent event{ScanEvent::Candidate{found}};
    EXPECT_EQ(std::get<ScanEvent::Candidate>(event.value).candidate.location, "/Users/ann/Library/Caches/x");
}

}  // namespace
}  // namespace qm
