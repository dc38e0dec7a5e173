/*
 * Chooses the words, figures and symbols for a deletion plan before it runs and for its report
 * afterwards. Each function works only from its arguments, so the same plan or report gives the
 * same choice each time. Before the run, the split between immediate removals and the rest picks
 * the button's title, while estimated bytes pick the summary. After it, the report's outcomes are
 * matched back to the plan by id, or turned into a line and a symbol one at a time.
 */
#include "app/model/PlanTexts.h"

#include <algorithm>
#include <map>

#include "core/catalog/L.h"

namespace qm::PlanTexts {

namespace {

// Both callers test the size first and use another message when there is none, so the empty text
// does not reach a message.
std::string outcomeSizeText(const std::optional<ByteCount>& bytes) {
    return bytes ? bytes->decimalText() : std::string();
}

// std::visit needs an overload that accepts each alternative, so an outcome added without one
// stops the build. A size that is present but zero still takes the wording with a size.
struct OutcomeLine {
    LocalizedMessage operator()(const ItemOutcome::Removed& removed) const {
        return removed.bytes ? L::plan::outcomeDeletedPermanently(outcomeSizeText(removed.bytes))
                             : L::plan::outcomeDeletedPermanentlySizeUnknown();
    }
    LocalizedMessage operator()(const ItemOutcome::MovedToTrash&) const { return L::plan::outcomeMovedToTrash(); }
    LocalizedMessage operator()(const ItemOutcome::PartiallyRemoved& partly) const {
        return partly.bytes ? L::plan::outcomePartlyRemoved(outcomeSizeText(partly.bytes), partly.reason)
                            : L::plan::outcomePartlyRemovedSizeUnknown(partly.reason);
    }
    LocalizedMessage operator()(const ItemOutcome::Skipped& skipped) const {
        return L::plan::outcomeSkipped(skipped.reason);
    }
    LocalizedMessage operator()(const ItemOutcome::Failed& failed) const {
        return L::plan::outcomeFailed(failed.reason);
    }
    LocalizedMessage operator()(const ItemOutcome::Cancelled&) const { return L::plan::outcomeCancelled(); }
};

// A sign before a size. Appended, not concatenated: g++ 12's optimiser misreads "sign" + string
// as overlapping copies.
std::string withSign(std::string_view sign, const ByteCount& size) {
    std::string text(sign);
    text.append(size.decimalText());
    return text;
}

}  // namespace

std::int64_t immediateCount(const DeletionPlan& plan) {
    return std::count_if(plan.items.begin(), plan.items.end(),
                         [](const PlanItem& item) { return item.method.removesImmediately(); });
}

LocalizedMessage confirmTitle(const DeletionPlan& plan) {
    const auto count = static_cast<std::int64_t>(plan.items.size());
    const std::int64_t immediate = immediateCount(plan);
    // The order matters for an empty plan, where both counts are 0 and the Trash title wins. With
    // 3 items, 0 immediate gives the Trash title, 3 the permanent one, and 1 or 2 the neutral one.
    if (immediate == 0) return L::plan::reviewButtonMoveToTrash(count);
    if (immediate == count) return L::plan::reviewButtonDeletePermanently(count);
    return L::plan::reviewButtonRemove(count);
}

LocalizedMessage summary(const DeletionPlan& plan) {
    const auto count = static_cast<std::int64_t>(plan.items.size());
    if (count == 0) return L::plan::reviewSummaryEmpty();
    const std::string estimated = plan.estimatedBytes.decimalText();
    // Decided by the estimated bytes, not by how many items are removed immediately.
    if (plan.estimatedImmediatelyReclaimableBytes.bytes == 0) {
        return L::plan::reviewSummaryNothingFreedYet(count, estimated);
    }
    return L::plan::reviewSummaryFreedNow(count, estimated, plan.estimatedImmediatelyReclaimableBytes.decimalText());
}

std::optional<LocalizedMessage> linkedOutsideNote(const DeletionPlan& plan) {
    const ByteCount staying{DeletionPlan::linkedOutsideBytes(plan.items)};
    if (staying.bytes == 0) return std::nullopt;
    return L::plan::reviewLinkedOutsideNote(staying.decimalText());
}

bool offersMethodChoice(const PlanItem& item, const ScanResults& results) {
    if (!item.isPath()) return false;
    const auto found = results.candidates.find(item.id);
    // A candidate the results no longer hold offers no choice, even though its item is still in
    // the plan.
    if (found == results.candidates.end()) return false;
    const auto& methods = found->second.availableMethods;
    // Generic because the two methods are separate types; each is wrapped in a DeletionMethod to
    // be compared with the list.
    const auto offers = [&methods](const auto& method) {
        return std::find(methods.begin(), methods.end(), DeletionMethod{method}) != methods.end();
    };
    return offers(DeletionMethod::MoveToTrash{}) && offers(DeletionMethod::PermanentDelete{});
}

// Adds up the estimates the user reviewed, not the sizes the run reported, and only for items
// removed outright. With estimates of 5, 3 and 2 bytes where the first is removed, the second
// trashed and the third partly removed, the total is 5.
ByteCount reviewedRemovedBytes(const ExecutionReport& report, const DeletionPlan& plan) {
    std::map<CandidateID, ByteCount> reviewed;
    // An item without an estimate counts as zero, and for a repeated id the first entry stays.
    for (const PlanItem& item : plan.items) reviewed.emplace(item.id, item.estimatedBytes.value_or(ByteCount{}));
    ByteCount total{};
    for (const ItemResult& result : report.results) {
        if (!result.outcome.is<ItemOutcome::Removed>()) continue;
        if (const auto found = reviewed.find(result.id); found != reviewed.end()) total += found->second;
    }
    return total;
}

MeasuredFigure measuredFigure(const ExecutionReport& report) {
    // Tested before the measurement, because free space also moves through other programs' work
    // and would otherwise show as a result of a run that removed nothing.
    if (report.succeeded() == 0 && report.partiallyRemoved() == 0) {
        return {ByteCount::zero.decimalText(), L::plan::resultFigureMeasuredNoteNothingRemoved()};
    }
    const auto change = report.measuredFreeSpaceChange();
    if (!change) return {L::plan::resultFigureMeasuredUnavailable(), L::plan::resultFigureMeasuredNote()};
    // Negating the lowest signed value would overflow, so 1 is added first and given back once the
    // number is unsigned: -5 becomes -4, then 4, then 5.
    if (*change < 0) {
        // The magnitude of the most negative change still fits the unsigned count.
        const ByteCount lost{static_cast<std::uint64_t>(-(*change + 1)) + 1};
        return {withSign("\u2212", lost), L::plan::resultFigureMeasuredNote()};
    }
    // An unchanged free space also lands here and gets the plus sign.
    return {withSign("+", ByteCount::fromSigned(*change)), L::plan::resultFigureMeasuredNote()};
}

LocalizedMessage outcomeText(const ItemOutcome& outcome) { return std::visit(OutcomeLine{}, outcome.value); }

std::string outcomeSymbol(const ItemOutcome& outcome) {
    if (outcome.is<ItemOutcome::Removed>() || outcome.is<ItemOutcome::MovedToTrash>()) return "checkmark.circle";
    if (outcome.is<ItemOutcome::PartiallyRemoved>()) return "circle.lefthalf.filled";
    if (outcome.is<ItemOutcome::Failed>()) return "xmark.octagon";
    // Skipped and cancelled items end here. Unlike the text above, a new kind of outcome would
    // take this symbol without a build error.
    return "minus.circle";
}

}  // namespace qm::PlanTexts
