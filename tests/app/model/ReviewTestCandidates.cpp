/*
 * Turns the short rows that tests write into full candidates and can place them in a model's
 * results. One row gives one candidate, a list of rows goes into the model in a single update, and
 * the name helpers reduce candidates to English names so that an order can be compared with a
 * plain list.
 */
#include "tests/app/model/ReviewTestCandidates.h"

#include "support/DeletionMethods.h"

namespace qm::testing {

Candidate reviewCandidate(const ReviewRow& row) {
    CandidateFields fields;
    fields.providerID = row.source;
    // The location and an information row's kind still come from row.name when a title is set, so
    // a title changes nothing but the shown name.
    fields.name = row.title ? *row.title : LocalizedMessage::verbatim(row.name);
    fields.location = "/home/tester/" + row.name;
    fields.kind = row.information ? CandidateKind{CandidateKind::Information{row.name}}
                                  : CandidateKind{CandidateKind::Path{fields.location}};
    fields.itemClass = row.itemClass;
    fields.size.allocated = ByteCount{row.bytes};
    fields.isRecommended = row.recommended;
    fields.priority = row.priority;
    fields.owner = row.owner;
    if (row.protectedByDecision) fields.protection = ProtectionDecision{.isProtected = true};
    // Information rows are left without a removal method.
    if (!row.information) fields.availableMethods = {trash};
    return Candidate(std::move(fields));
}

std::vector<Candidate> addToResults(AppModel& model, const std::vector<ReviewRow>& rows) {
    std::vector<Candidate> candidates;
    for (const ReviewRow& row : rows) candidates.push_back(reviewCandidate(row));
    // The ids are copied out because the call below gives them away, while the candidates are
    // still needed for the return value.
    std::vector<CandidateID> ids;
    for (const Candidate& candidate : candidates) ids.push_back(candidate.id);
    model.updateResults(
        [&](ScanResults& results) {
            for (const Candidate& candidate : candidates) results.update(candidate);
        },
        std::move(ids));
    return candidates;
}

std::vector<std::string> namesOf(const std::vector<Candidate>& candidates) {
    std::vector<std::string> names;
    for (const Candidate& candidate : candidates) names.push_back(candidate.name.english);
    return names;
}

std::vector<std::string> namesOf(const std::vector<const Candidate*>& candidates) {
    std::vector<std::string> names;
    for (const Candidate* candidate : candidates) names.push_back(candidate->name.english);
    return names;
}

}  // namespace qm::testing
