/*
 * Checks the sentence shown after a cleanup that the brake cut short. Each case builds a report
 * from a list of outcomes and compares the summary made from it, or its absence. The brake's stops
 * are recognised by the text of the skip reason, so the reasons are put together from the same
 * texts the status documents use.
 */
#include <gtest/gtest.h>

#include "app/brake/WebsiteCleanupBrakeCopy.h"
#include "core/catalog/L.h"
#include "core/privileged/CleanupBrakePrivilegedExecutor.h"
#include "core/privileged/PrivilegedRemover.h"
#include "tests/app/brake/BrakeDocuments.h"

namespace qm {
namespace {

namespace docs = brakedocs;

ItemOutcome moved() { return {ItemOutcome::MovedToTrash{"/t"}}; }
ItemOutcome removed() { return {ItemOutcome::Removed{std::nullopt}}; }
ItemOutcome partial() { return {ItemOutcome::PartiallyRemoved{std::nullopt, 1, LocalizedMessage::verbatim("kept")}}; }
ItemOutcome skippedFor(const std::string& text) { return ItemOutcome::skipped(LocalizedMessage::verbatim(text)); }

// A privileged removal the gate cannot trace to a source, refused while one source is paused; the
// helper is never asked.
ItemOutcome untracedRefusal() {
    // The policy has no pause of the whole app, only one of docker, and the empty request names no
    // source. The null helper would be used if the gate let the request through.
    CleanupBrakePrivilegedExecutor gate(nullptr, std::nullopt, [] {
        return std::optional<RemovalPolicy>{
            RemovalPolicy{CleanupBrake{std::nullopt, {{ProviderID{"docker"}, L::cleanupBrake::sourceReason()}}}}};
    });
    // Passing the refusal through `PrivilegedRemover` gives the case the wording that real code
    // produces instead of a copy typed here.
    return PrivilegedRemover::outcome(gate.perform({PrivilegedRequest::RemovePath{}}));
}

ExecutionReport reportOf(const std::vector<ItemOutcome>& outcomes) {
    ExecutionReport report;
    for (const auto& outcome : outcomes) {
        // Everything but the outcome keeps its default, so the summary has to come from the
        // outcomes alone.
        ItemResult result{};
        result.outcome = outcome;
        report.results.push_back(result);
    }
    return report;
}

TEST(WebsiteCleanupBrakeCopyTest, SummarisesWhatTheBrakeStopped) {
    // A stop reason comes in two forms: the pause text followed by this sentence, or the same text
    // after the helper's prefix.
    const auto whole = skippedFor(docs::wholeText + " Nothing was removed.");
    const auto source = skippedFor(docs::sourceText + " Nothing was removed.");
    const auto refusedSource = skippedFor("Helper refused: " + docs::sourceText);
    const auto refusedWhole = skippedFor("Helper refused: " + docs::wholeText);
    struct Case {
        const char* name;
        std::vector<ItemOutcome> outcomes;
        std::optional<LocalizedMessage> summary;
    };
    // The number counts what went to the Trash, not what was stopped: three moved and two skipped
    // give 3. One item removed for good or in part changes the summary to `stoppedReport`. The
    // pause text with neither prefix nor suffix is not recognised, nor is the suffix after another
    // reason, and both give no summary.
    const std::vector<Case> cases{
        {"three trashed", {moved(), moved(), moved(), whole, whole}, L::cleanupBrake::stoppedMany(3)},
        {"one removed for good", {moved(), removed(), whole}, L::cleanupBrake::stoppedReport()},
        {"one partly removed", {moved(), partial(), whole}, L::cleanupBrake::stoppedReport()},
        {"first item stopped", {whole, whole}, L::cleanupBrake::stoppedNone()},
        {"one trashed", {moved(), refusedWhole}, L::cleanupBrake::stoppedOne()},
        {"helper refused a source", {moved(), refusedSource}, L::cleanupBrake::stoppedSource()},
        {"untraced removal refused", {moved(), untracedRefusal()}, L::cleanupBrake::stoppedSource()},
        {"source then whole", {source, whole}, L::cleanupBrake::stoppedNone()},
        {"other reasons", {moved(), skippedFor("Gone. Nothing was removed.")}, std::nullopt},
        {"reason without suffix", {skippedFor(docs::wholeText)}, std::nullopt},
        {"nothing skipped", {moved()}, std::nullopt},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(WebsiteCleanupBrakeCopy::stoppedSummary(reportOf(entry.outcomes)), entry.summary) << entry.name;
    }
}

}  // namespace
}  // namespace qm
