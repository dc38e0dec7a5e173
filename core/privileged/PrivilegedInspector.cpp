/*
 * Sends read-only requests through the executor and translates the helper's answers into the
 * scan's own types. Exceptions from the executor pass through unchanged.
 */
#include "core/privileged/PrivilegedInspector.h"

#include <utility>

#include "core/privileged/HelperReply.h"

namespace qm {

PrivilegedInspector::PrivilegedInspector(std::shared_ptr<PrivilegedExecuting> executor)
    : executor_(std::move(executor)) {}

PrivilegedInspecting::Answer PrivilegedInspector::inspect(const std::string& path) {
    const PrivilegedResponse answer = executor_->perform({PrivilegedRequest::InspectPath{path}});
    if (const auto* inspected = std::get_if<PrivilegedResponse::Inspected>(&answer.value)) {
        return Inspected{inspected->size, inspected->inspection};
    }
    // A refusal and a failure both become Refused; only the reason tells them apart.
    if (const auto* rejected = std::get_if<PrivilegedResponse::Rejected>(&answer.value)) {
        return Refused{HelperReply::message(rejected->reason)};
    }
    if (const auto* failed = std::get_if<PrivilegedResponse::Failed>(&answer.value)) {
        return Refused{HelperReply::message(failed->reason)};
    }
    // An answer of a kind that does not belong to an inspection, such as a pong, counts as no
    // answer.
    return Unanswered{};
}

std::optional<std::vector<TrashEntry>> PrivilegedInspector::listRootTrash() {
    // Not const, so that the entries can be moved out below.
    PrivilegedResponse answer = executor_->perform({PrivilegedRequest::ListRootTrash{}});
    if (auto* listing = std::get_if<PrivilegedResponse::TrashListing>(&answer.value)) {
        return std::move(listing->entries);
    }
    // Covers refusals and failures too, whose reasons are dropped here. An empty Trash is
    // different: it gives a list with no entries.
    return std::nullopt;
}

}  // namespace qm
