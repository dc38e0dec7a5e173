/*
 * Produces the text of a restriction and decides whether it blocks selection. A visitor picks the
 * message for the active case: some cases return the message they carry, others fill a catalog
 * sentence with their fields. An incomplete inspection first has its reason checked, by key and
 * then by wording, so that a whole sentence is not wrapped a second time. The wording used for
 * that check is cut once from the catalog sentence and then shared.
 */
#include "core/model/Restriction.h"

#include <string_view>

#include "core/catalog/L.h"

namespace qm {
namespace {

// The text around the reason of a wrapped incomplete inspection, taken from the catalog entry.
struct WrappedSentence {
    std::string opening;
    std::string closing;

    static const WrappedSentence& shared() {
        // Built on the first call and then reused; the language makes this initialisation
        // thread-safe.
        static const WrappedSentence sentence = [] {
            // A control character takes the place of the reason so that its position can be found.
            // If the sentence were "Partly read (\x1f).", the opening would be "Partly read (" and
            // the closing ").". The split relies on the sentence carrying its argument through
            // unchanged.
            constexpr std::string_view marker = "\x1f";
            const std::string english =
                L::core::model::restrictionInspectionIncomplete(LocalizedMessage::verbatim(std::string(marker)))
                    .english;
            const auto at = english.find(marker);
            return WrappedSentence{english.substr(0, at), english.substr(at + marker.size())};
        }();
        return sentence;
    }

    // The length test stops opening and closing from sharing characters: with opening "a)" and
    // closing ")", the text "a)" starts and ends correctly but has 2 characters where 3 are
    // needed. An empty reason between the two is accepted.
    bool frames(const std::string& text) const {
        return text.size() >= opening.size() + closing.size() && text.starts_with(opening) && text.ends_with(closing);
    }
};

// A reason needs no wrapping when it is one of the re-inspection sentences. Read back from JSON
// such a reason has lost its key, so a verbatim reason that already reads as the whole sentence
// is shown as it is too; otherwise a saved restriction would show the sentence twice over.
bool isAlreadyWrapped(const LocalizedMessage& reason) {
    // The key identifies the sentence whatever its arguments were, so it is tried before the
    // comparison of wording.
    if (Restriction::alreadyWrappedKeys().contains(reason.key)) return true;
    return reason.isVerbatim() && WrappedSentence::shared().frames(reason.english);
}

// Two permissions have their own catalog sentence; the others leave the switch and get an English
// one built from the permission's title.
LocalizedMessage accessRequiredMessage(Permission permission) {
    switch (permission) {
        case Permission::fullDiskAccess:
            return L::core::model::restrictionAccessRequiredFullDiskAccess();
        case Permission::administrator:
            return L::core::model::restrictionAccessRequiredAdministrator();
        case Permission::none:
        case Permission::dockerRunning:
        case Permission::developerTools:
            break;
    }
    return LocalizedMessage::verbatim(title(permission).english + " is required to inspect this item.");
}

// One overload per case of the variant. std::visit needs a match for each alternative, so a case
// added to Restriction without an overload here does not compile.
struct RestrictionMessage {
    LocalizedMessage operator()(const Restriction::RunningProcess& r) const {
        return L::core::model::restrictionRunningProcess(r.name, r.pid, r.action);
    }
    LocalizedMessage operator()(const Restriction::RunningApplication& r) const {
        return L::core::model::restrictionRunningApplication(r.name);
    }
    LocalizedMessage operator()(const Restriction::Dependency& r) const { return r.message; }
    LocalizedMessage operator()(const Restriction::BootedSimulator& r) const {
        return L::core::model::restrictionBootedSimulator(r.udid);
    }
    LocalizedMessage operator()(const Restriction::PendingUpdate& r) const { return r.message; }
    LocalizedMessage operator()(const Restriction::CloudPlaceholder&) const {
        return L::core::model::restrictionCloudPlaceholder();
    }
    LocalizedMessage operator()(const Restriction::ContainsProtectedItems& r) const {
        return L::core::model::restrictionContainsProtectedItems(r.count);
    }
    LocalizedMessage operator()(const Restriction::AccessRequired& r) const {
        return accessRequiredMessage(r.permission);
    }
    LocalizedMessage operator()(const Restriction::OriginalsMissing& r) const { return r.message; }
    LocalizedMessage operator()(const Restriction::OwnershipUnverified& r) const { return r.message; }
    LocalizedMessage operator()(const Restriction::ManualReview& r) const { return r.message; }
    LocalizedMessage operator()(const Restriction::NotDeletableHere& r) const { return r.message; }
    LocalizedMessage operator()(const Restriction::InspectionIncomplete& r) const {
        if (isAlreadyWrapped(r.reason)) return r.reason;
        return L::core::model::restrictionInspectionIncomplete(r.reason);
    }
    LocalizedMessage operator()(const Restriction::ContainsItemsToReview& r) const {
        return L::core::model::restrictionContainsItemsToReview(r.count, r.detail);
    }
    LocalizedMessage operator()(const Restriction::Excluded& r) const {
        return L::core::model::restrictionExcluded(r.reason);
    }
};

}  // namespace

LocalizedMessage Restriction::message() const { return std::visit(RestrictionMessage{}, value); }

// Names the soft cases and negates the result, so a case added to the variant blocks until it is
// listed here.
bool Restriction::isBlocking() const {
    return !(std::holds_alternative<RunningProcess>(value) || std::holds_alternative<RunningApplication>(value) ||
             std::holds_alternative<PendingUpdate>(value) || std::holds_alternative<ContainsItemsToReview>(value));
}

// The set is built once, on the first call. The factories get empty arguments because only the key
// of each resulting message is read.
const std::set<std::string, std::less<>>& Restriction::alreadyWrappedKeys() {
    // Taken from the factory's own messages, so the set follows their keys exactly.
    static const std::set<std::string, std::less<>> keys{
        L::core::provider::reinspectHelperFailed().key,
        L::core::provider::reinspectHelperFailedWithReason("").key,
        L::core::provider::reinspectInspectFailedWithError("").key,
    };
    return keys;
}

}  // namespace qm
