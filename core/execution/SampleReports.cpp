/*
 * Builds an audit report in memory from a list of moves. One loop fills the plan and the run side
 * by side from the same values, so their ids, names, paths and methods agree row by row. Both
 * halves are completed first and then moved into the report.
 */
#include "core/execution/SampleReports.h"

namespace qm::SampleReports {

namespace {

constexpr const char* sampleDigest = "sample";
constexpr const char* sampleProfile = "Music Production";

}  // namespace

AuditReport report(const std::vector<Move>& moves, Timestamp date, const std::string& note) {
    DeletionPlan plan;
    plan.id = Uuid::random();
    plan.createdAt = date;
    plan.protectionProfileName = sampleProfile;
    plan.digest = sampleDigest;
    ExecutionReport execution;
    ByteCount total;
    for (const auto& move : moves) {
        const DeletionMethod method{DeletionMethod::MoveToTrash{}};
        const auto name = LocalizedMessage::verbatim(move.name);
        // The id derives from the original path, so two moves with the same original path produce
        // items with equal ids.
        PlanItem item{CandidateID{"path:" + move.originalPath},
                      ProviderID{"browserCaches"},
                      CandidateKind{CandidateKind::Path{move.originalPath}},
                      name,
                      move.originalPath,
                      method,
                      move.identity,
                      move.bytes};
        // Must come before the item is moved into the plan, because the result copies its id.
        execution.results.push_back(ItemResult{
            item.id, name, move.originalPath, method, {ItemOutcome::MovedToTrash{move.trashPath}}, date, date});
        plan.items.push_back(std::move(item));
        total += move.bytes;
    }
    plan.estimatedBytes = total;
    // Ties the run to its plan; read here while `plan` still holds its value, before the move
    // below.
    execution.planID = plan.id;
    execution.planDigest = sampleDigest;
    execution.startedAt = date;
    execution.finishedAt = date;
    execution.estimatedTrashedBytes = total;

    AuditReport sample;
    sample.id = Uuid::random();
    sample.createdAt = date;
    sample.appVersion = "sample";
    sample.plan = std::move(plan);
    sample.execution = std::move(execution);
    sample.protectionProfileName = sampleProfile;
    sample.notes = {note};
    return sample;
}

}  // namespace qm::SampleReports
