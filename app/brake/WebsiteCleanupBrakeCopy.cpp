/*
 * Works out, from the report of a finished run alone, whether the brake stopped it and which
 * summary to show. stoppedReasons supplies the brake's reason texts, skippedForms wraps each in
 * the wording a report may hold, and stoppedSummary compares the skipped items with those texts.
 * The match is on the exact English text, so a change of wording leaves reports saved earlier
 * unrecognised.
 */
#include "app/brake/WebsiteCleanupBrakeCopy.h"

#include "core/catalog/L.h"
#include "core/privileged/HelperReply.h"

namespace qm::WebsiteCleanupBrakeCopy {

namespace {

// The two forms in which a run records an item the brake skipped: the reason with the run's
// suffix, or the helper's refusal carrying the reason. Each with the scope of its reason.
const std::vector<std::pair<std::string, Scope>>& skippedForms() {
    // Built once on first use: two reasons in two forms make four texts.
    static const auto forms = [] {
        std::vector<std::pair<std::string, Scope>> texts;
        for (const auto& [reason, scope] : stoppedReasons()) {
            texts.emplace_back(L::exec::reasonNothingRemovedSuffix(LocalizedMessage::verbatim(reason)).english, scope);
            texts.emplace_back(L::exec::reasonHelperRefused(HelperReply::message(reason)).english, scope);
        }
        return texts;
    }();
    return forms;
}

}  // namespace

const std::vector<std::pair<std::string, Scope>>& stoppedReasons() {
    static const std::vector<std::pair<std::string, Scope>> reasons{
        {L::cleanupBrake::wholeReason().english, Scope::whole},
        {L::cleanupBrake::sourceReason().english, Scope::source},
    };
    return reasons;
}

std::optional<LocalizedMessage> stoppedSummary(const ExecutionReport& report) {
    bool counted = false;
    bool whole = false;
    std::int64_t trashed = 0;
    for (const auto& result : report.results) {
        if (result.outcome.is<ItemOutcome::MovedToTrash>()) ++trashed;
        const auto* skipped = std::get_if<ItemOutcome::Skipped>(&result.outcome.value);
        if (skipped == nullptr) continue;
        for (const auto& [text, scope] : skippedForms()) {
            if (skipped->reason.english != text) continue;
            counted = true;
            // One item stopped by the whole-version reason decides the scope of the run, whatever
            // the other items say.
            whole = whole || scope == Scope::whole;
            break;
        }
    }
    if (!counted) return std::nullopt;
    if (!whole) return L::cleanupBrake::stoppedSource();
    // The counted summaries speak only of items moved to the Trash, so they need every success to
    // be such a move. With 3 successes, 3 moves give the summary for many, while 2 moves give the
    // general one.
    if (report.partiallyRemoved() > 0 || trashed < report.succeeded()) return L::cleanupBrake::stoppedReport();
    if (trashed == 1) return L::cleanupBrake::stoppedOne();
    if (trashed > 1) return L::cleanupBrake::stoppedMany(trashed);
    return L::cleanupBrake::stoppedNone();
}

}  // namespace qm::WebsiteCleanupBrakeCopy
