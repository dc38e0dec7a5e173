/*
 * Builds the candidate descriptions for two things found in a runner's folder: one version of its
 * externals, and the folder where an update is staged. Both methods start from common(), which
 * copies what RunnerFacts holds, then add wording, class, evidence and, where removal is offered,
 * methods and owners. The facts must therefore be filled in first, the active version above all,
 * since it decides how firmly an old version is judged.
 */
#include "core/catalog/L.h"
#include "core/providers/runner/ActionsRunnerProvider.h"
#include "core/rules/RuleIDs.h"

namespace qm {

namespace {

namespace runner = L::core::actionsRunner;

// Sets what both kinds of candidate share. Class, methods and content role are left to the caller,
// so a new kind of candidate must set them itself. The evidence is a copy, so what a caller
// appends stays out of the facts and out of the runner's other candidates.
CandidateFactory::PathDescription common(const RunnerFacts& facts, std::string path) {
    CandidateFactory::PathDescription description;
    description.provider = ActionsRunnerProvider::providerID;
    description.group = facts.runnerName;
    description.path = std::move(path);
    description.owner = LocalizedMessage::verbatim(facts.runnerName);
    description.evidence = facts.baseEvidence;
    description.requiredPermission = Permission::none;
    return description;
}

Evidence runnerEvidence(LocalizedMessage title, Confidence confidence, const char* rule) {
    return {std::move(title), std::nullopt, {EvidenceSource::Rule{}}, confidence, RuleID(rule)};
}

const std::vector<DeletionMethod> removable{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};

}  // namespace

CandidateFactory::PathDescription ActionsRunnerProvider::externalsDescription(const RunnerFacts& facts,
                                                                              const std::string& path,
                                                                              const std::string& version, bool active) {
    CandidateFactory::PathDescription description = common(facts, path);
    // The active version returns early with no methods, owners or preconditions set: the
    // description offers no way to remove it.
    if (active) {
        description.name = runner::externalsActiveName(version);
        description.itemClass = ItemClass::protected_;
        description.summary = runner::externalsActiveSummary();
        description.consequence = runner::externalsActiveConsequence();
        description.recreatability = {Recreatability::Unknown{}};
        description.evidence.push_back(
            runnerEvidence(runner::externalsActiveEvidence(), Confidence::high, ruleIDs::oldRunnerExternals));
        description.contentRole = ContentRole::generic;
        return description;
    }
    description.name = runner::externalsOldName(version);
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::checkDependencies;
    description.summary = runner::externalsOldSummary(version);
    description.consequence = runner::externalsOldConsequence(version);
    description.recreatability = {Recreatability::Redownload{runner::externalsOldRecreate()}};
    // Without an active version nothing shows that this one is old. With "2.311.0" known, the
    // evidence for "2.310.0" has high confidence; with none known it drops to low, and the block
    // below adds an uncertainty and a manual review.
    description.evidence.push_back(runnerEvidence(runner::externalsOldEvidence(),
                                                  facts.activeVersion ? Confidence::high : Confidence::low,
                                                  ruleIDs::oldRunnerExternals));
    if (!facts.activeVersion) {
        description.uncertainty.push_back(runner::externalsOldUncertainty());
        description.restrictions.push_back({Restriction::ManualReview{runner::externalsOldRestriction()}});
    }
    if (facts.onlineNote) description.uncertainty.push_back(*facts.onlineNote);
    description.methods = removable;
    description.contentRole = ContentRole::dependencyTree;
    description.owners = {facts.workerOwner};
    // Ties removal to the files the active version was read from. If the runner switches versions
    // after the scan, the folder judged old here may be the one in use.
    description.preconditions = {{facts.versionSources}};
    return description;
}

CandidateFactory::PathDescription ActionsRunnerProvider::updateStagingDescription(const RunnerFacts& facts) {
    // Derived from the root alone: "/opt/runner" gives "/opt/runner/_work/_update".
    CandidateFactory::PathDescription description = common(facts, facts.root + "/_work/_update");
    description.name = runner::updateStagingName();
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::checkDependencies;
    description.summary = runner::updateStagingSummary();
    description.consequence = runner::updateStagingConsequence();
    description.recreatability = {Recreatability::Redownload{runner::updateStagingRecreate()}};
    description.evidence.push_back(
        runnerEvidence(runner::updateStagingEvidence(), Confidence::high, ruleIDs::runnerUpdateStaging));
    description.methods = removable;
    description.contentRole = ContentRole::generic;
    // Names the listener as well as the worker, whereas old externals name the worker alone.
    description.owners = {facts.workerOwner, facts.listenerOwner};
    return description;
}

}  // namespace qm
