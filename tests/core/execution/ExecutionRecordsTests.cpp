/*
 * Checks how item outcomes and execution reports go to JSON and back, and how a report counts its
 * results. Each outcome is an object with one key naming its case, so the tests feed the decoder
 * good and bad shapes and compare values or the thrown error. The report tests build results that
 * differ in outcome alone, then read the counts, the free space change and the round trip from the
 * same report object.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/execution/ExecutionReport.h"
#include "core/execution/ItemOutcome.h"
#include "core/model/JsonError.h"
#include "support/Thrown.h"

namespace qm {
namespace {

// Candidate, path, method and times are the same for every result, so the outcome alone decides
// where a result is counted.
ItemResult resultWith(ItemOutcome outcome) {
    return ItemResult{CandidateID{"c"},   LocalizedMessage::verbatim("Caches"),
                      "/Users/a/Caches",  DeletionMethod{DeletionMethod::PermanentDelete{}},
                      std::move(outcome), Timestamp{},
                      Timestamp{}};
}

FreeSpaceSample sampleOf(std::uint64_t available) {
    return FreeSpaceSample{Timestamp{}, "/", ByteCount{available}, {}, {}};
}

TEST(ItemOutcomeJson, ReadsEachFormAndRefusesAnythingButOneCase) {
    // Optional fields may be left out, as "bytes" is in the first form, and an unknown key such as
    // "note" is ignored. No known case and two known cases are refused with the same error.
    const struct {
        std::string text;
        std::optional<ItemOutcome> expected;  // none: "Invalid number of keys found, expected one."
    } cases[] = {
        {R"({"removed": {}})", ItemOutcome{ItemOutcome::Removed{}}},
        {R"({"removed": {"bytes": {"bytes": 7}}})", ItemOutcome{ItemOutcome::Removed{ByteCount{7}}}},
        {R"({"cancelled": {}, "note": 1})", ItemOutcome{ItemOutcome::Cancelled{}}},
        {R"({"partiallyRemoved": {"kept": 2, "reason": "r"}})",
         ItemOutcome{ItemOutcome::PartiallyRemoved{std::nullopt, 2, LocalizedMessage::verbatim("r")}}},
        {R"({})", std::nullopt},
        {R"({"skipped": {"reason": "x"}, "failed": {"reason": "y"}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected) {
            EXPECT_EQ(json::Decoder::iso8601().read<ItemOutcome>(c.text), *c.expected);
        } else {
            const auto error =
                testing::thrown<json::DecodingError>([&] { json::Decoder::iso8601().read<ItemOutcome>(c.text); });
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.");
        }
    }
}

// The catalog key "exec.reason.gone" is not written, so the reason comes back as verbatim text,
// equal to the English but no longer the keyed message.
TEST(ItemOutcomeJson, WritesReasonsAsEnglishTextAndReadsThemBackWithoutKey) {
    const ItemOutcome outcome{ItemOutcome::Skipped{LocalizedMessage("exec.reason.gone", "Gone.", {})}};
    const auto text = json::Encoder::planDigest().text(outcome);
    EXPECT_EQ(text, R"({"skipped":{"reason":"Gone."}})");
    EXPECT_EQ(json::Decoder::iso8601().read<ItemOutcome>(text),
              ItemOutcome::skipped(LocalizedMessage::verbatim("Gone.")));
}

TEST(ExecutionReport, CountsOutcomesAndTheMeasuredChange) {
    ExecutionReport report;
    EXPECT_EQ(report.succeeded() + report.partiallyRemoved() + report.failed() + report.skipped(), 0);
    report.results = {resultWith({ItemOutcome::Removed{}}), resultWith({ItemOutcome::MovedToTrash{"/t"}}),
                      resultWith({ItemOutcome::Cancelled{}}),
                      resultWith(ItemOutcome::failed(LocalizedMessage::verbatim("f"))),
                      resultWith(ItemOutcome::skipped(LocalizedMessage::verbatim("s")))};
    // A cancelled result falls under none of the four counts: they add up to 4 for these 5
    // results.
    EXPECT_EQ(report.succeeded(), 2);
    EXPECT_EQ(report.partiallyRemoved(), 0);
    EXPECT_EQ(report.failed(), 1);
    EXPECT_EQ(report.skipped(), 1);

    report.freeSpaceBefore = sampleOf(100);
    // One sample gives no change; both are needed.
    EXPECT_EQ(report.measuredFreeSpaceChange(), std::nullopt);
    report.freeSpaceAfter = sampleOf(40);
    // The change is after minus before, 40 - 100, so it must be signed although the samples are
    // unsigned.
    EXPECT_EQ(report.measuredFreeSpaceChange(), -60);
}

TEST(ExecutionReport, WithoutSamplesRoundTripsWithoutTheirKeys) {
    ExecutionReport report;
    report.planID = Uuid::random();
    report.planDigest = "ab";
    // The reason is verbatim because a keyed one would lose its key in the text and the report
    // would not compare equal.
    report.results = {resultWith(ItemOutcome::skipped(LocalizedMessage::verbatim("s")))};
    const auto text = json::Encoder::shared().text(report);
    EXPECT_EQ(text.find("freeSpaceBefore"), std::string::npos);
    EXPECT_EQ(text.find("freeSpaceAfter"), std::string::npos);
    EXPECT_EQ(json::Decoder::iso8601().read<ExecutionReport>(text), report);
}

}  // namespace
}  // namespace qm
