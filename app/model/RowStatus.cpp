/*
 * Picks the one message a candidate's row shows, and the one that explains why its checkbox is not
 * offered. rowStatus returns at the first case that applies, so the order of its checks is their
 * priority. A helper that answers nullopt leaves the decision to the checks after it.
 * notSelectableReason has its own order and falls back on rowStatus when nothing more specific
 * applies.
 */
#include "app/model/RowStatus.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "core/catalog/L.h"
#include "core/model/ScanScope.h"

namespace qm {
namespace {

// Gives the first restriction of one kind as its concrete type, for callers that need its fields.
// The pointer leads into the candidate's restriction list and is good only as long as that list.
template <typename Case>
const Case* firstOf(const Candidate& candidate) {
    for (const Restriction& restriction : candidate.restrictions()) {
        if (const auto* found = std::get_if<Case>(&restriction.value)) return found;
    }
    return nullptr;
}

// Gives the whole Restriction instead of the case inside it, because callers need message(), which
// is called on the wrapper.
template <typename Case>
const Restriction* firstRestrictionOf(const Candidate& candidate) {
    const auto found = std::find_if(candidate.restrictions().begin(), candidate.restrictions().end(),
                                    [](const Restriction& r) { return std::holds_alternative<Case>(r.value); });
    return found == candidate.restrictions().end() ? nullptr : &*found;
}

// Answers only for information items and for selectable items with a cleanup rule. For an
// information item, missing access outranks NotDeletableHere wherever the two stand in the list.
// Everything else gets nullopt and goes through the general checks of rowStatus.
std::optional<RowStatus> reviewSourceStatus(const Candidate& candidate) {
    if (std::holds_alternative<CandidateKind::Information>(candidate.kind.value)) {
        if (const Restriction* access = firstRestrictionOf<Restriction::AccessRequired>(candidate)) {
            return RowStatus{access->message()};
        }
        if (const auto* notHere = firstOf<Restriction::NotDeletableHere>(candidate)) return RowStatus{notHere->message};
        return std::nullopt;
    }
    if (candidate.isSelectable() && candidate.cleanupRule()) {
        return RowStatus{L::roomfind::rowStatusEligible(std::string(ruleID(candidate.cleanupRule()->rule)))};
    }
    return std::nullopt;
}

// Goes from the most specific text to the least: the first protection reason, then the title of
// the first evidence from a protection profile, then a general message. It therefore always has an
// answer.
LocalizedMessage protectionStatus(const Candidate& candidate) {
    if (candidate.protection() && !candidate.protection()->reasons.empty())
        return candidate.protection()->reasons.front();
    for (const Evidence& evidence : candidate.evidence) {
        if (std::holds_alternative<EvidenceSource::ProtectionProfile>(evidence.source.value)) return evidence.title;
    }
    return L::roomfind::rowStatusProtectedByProfile();
}

// The candidate's own restriction order decides here: with a running application listed before a
// pending update, the row says it is running; the other way round, it tells of the newer version.
std::optional<RowStatus> busyStatus(const Candidate& candidate) {
    for (const Restriction& restriction : candidate.restrictions()) {
        if (std::holds_alternative<Restriction::PendingUpdate>(restriction.value)) {
            return RowStatus{L::roomfind::rowStatusNewerVersion(), true};
        }
        if (const auto* app = std::get_if<Restriction::RunningApplication>(&restriction.value)) {
            return RowStatus{L::roomfind::rowStatusRunning(app->name), true};
        }
        if (const auto* process = std::get_if<Restriction::RunningProcess>(&restriction.value)) {
            return RowStatus{L::roomfind::rowStatusRunning(process->name), true};
        }
    }
    return std::nullopt;
}

}  // namespace

RowStatus rowStatus(const Candidate& candidate, bool isStale) {
    if (isStale) return {L::roomfind::rowStatusStale(), true};
    if (ScanScope::advancedReviewProviders().contains(candidate.providerID)) {
        if (auto status = reviewSourceStatus(candidate)) return *status;
    }
    if (candidate.isProtected()) return {protectionStatus(candidate)};
    // Checked ahead of the blocking restrictions below, so that a running app or pending update
    // gets its own wording and the attention mark.
    if (auto status = busyStatus(candidate)) return *status;
    if (candidate.itemClass == ItemClass::notInspected) {
        if (const Restriction* access = firstRestrictionOf<Restriction::AccessRequired>(candidate)) {
            return {access->message()};
        }
        return {L::roomfind::rowStatusKeptNotInspected()};
    }
    const auto blocking = std::find_if(candidate.restrictions().begin(), candidate.restrictions().end(),
                                       [](const Restriction& r) { return r.isBlocking(); });
    if (blocking != candidate.restrictions().end()) return {blocking->message()};
    if (const auto* toReview = firstOf<Restriction::ContainsItemsToReview>(candidate)) {
        return {L::roomfind::rowStatusItemsToReview(toReview->count), true};
    }
    if (candidate.isRecommended) return {L::roomfind::rowStatusRecommended()};
    // Reached when no case above applied, so every candidate gets a message.
    return {candidate.recreatability.message()};
}

LocalizedMessage notSelectableReason(const Candidate& candidate, bool isStale, bool removalsPaused) {
    if (removalsPaused) return L::roomfind::rowPausedHelp();
    // Protection comes before staleness here, the reverse of rowStatus: a candidate that is both
    // shows the stale status but the protection help.
    if (candidate.isProtected()) return L::roomfind::rowProtectedHelp();
    if (isStale) return L::roomfind::rowStaleHelp();
    const auto blocking = std::find_if(candidate.restrictions().begin(), candidate.restrictions().end(),
                                       [](const Restriction& r) { return r.isBlocking(); });
    if (blocking != candidate.restrictions().end()) return L::roomfind::rowNotSelectableHelp(blocking->message());
    // Asked only after the blocking restrictions, so a candidate that is blocked and also has no
    // method is explained by its restriction.
    if (candidate.availableMethods.empty()) return L::roomfind::rowNotSelectableNoMethodHelp();
    // `isStale` is false by now, so rowStatus can't answer with its stale message.
    return L::roomfind::rowNotSelectableHelp(rowStatus(candidate, isStale).message);
}

}  // namespace qm
