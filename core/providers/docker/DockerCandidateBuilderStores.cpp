/*
 * Turns build-cache records and volumes read from docker into deletion candidates. Both methods
 * start from commonFields, collect evidence and restrictions, and move the finished fields into
 * the Candidate. A build-cache record is judged by its own flags alone, while a volume is also
 * checked against the protection rules, its Compose labels and the mounts of the containers in
 * inventory_. The inventory must therefore hold its containers before volume is called.
 */
#include <algorithm>

#include "core/catalog/L.h"
#include "core/providers/docker/DockerCandidateBuilder.h"
#include "core/providers/docker/DockerCompose.h"
#include "core/providers/docker/DockerEvidence.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/ScanContext.h"

namespace qm {
namespace {

namespace docker = L::core::docker;

}  // namespace

// None for a record without an id, since the id names the candidate and is what
// DockerRemoveBuildCache removes by. Other records get the removal method whether in use or not;
// use shows only as an evidence line and a manual review restriction.
std::optional<Candidate> DockerCandidateBuilder::buildCache(const DockerBuildCache& record) const {
    if (record.id.empty()) return std::nullopt;
    auto fields = commonFields("Build cache", {CandidateKind::DockerBuildCache{record.id}},
                               docker::buildCacheLocation(record.id).english);
    fields.name = docker::buildCacheName(shortened(record.id), record.type);
    fields.itemClass = ItemClass::reviewFirst;
    fields.priority = Priority::checkDependencies;
    fields.size = reported(record.size, record.size);
    fields.summary =
        record.description.empty() ? docker::buildCacheSummary() : LocalizedMessage::verbatim(record.description);
    fields.evidence.push_back(
        DockerEvidence::line(record.inUse ? docker::buildCacheEvidenceInUse() : docker::buildCacheEvidenceNotInUse(),
                             Confidence::high, std::nullopt, ruleIDs::dockerBuildCache));
    fields.evidence.push_back(DockerEvidence::line(
        record.shared ? docker::buildCacheEvidenceShared() : docker::buildCacheEvidencePrivate(), Confidence::high));
    if (record.shared) fields.uncertainty = {docker::buildCacheUncertainty()};
    if (record.inUse) fields.restrictions.push_back({Restriction::ManualReview{docker::buildCacheRestrictionInUse()}});
    fields.consequence = docker::buildCacheConsequence();
    fields.recreatability = {Recreatability::Rebuild{docker::buildCacheRecreate()}};
    fields.availableMethods = {{DeletionMethod::DockerRemoveBuildCache{record.id}}};
    return Candidate(std::move(fields));
}

Candidate DockerCandidateBuilder::volume(const DockerVolume& volume) const {
    const auto decision = context_.protection.evaluateDockerResource({volume.name}, volume.labels);
    const auto compose = DockerCompose::evidence(volume.labels, DockerCompose::projectKey);
    // Mounts hold volume names and host paths alike, so the whole text must be equal: a mount
    // "data_old" does not make its container a user of "data".
    std::vector<std::string> users;
    for (const auto& container : inventory_.containers) {
        if (std::find(container.mounts.begin(), container.mounts.end(), volume.name) != container.mounts.end()) {
            users.push_back(container.name);
        }
    }

    auto fields = commonFields("Volumes", {CandidateKind::DockerVolume{volume.name}},
                               docker::volumeLocation(volume.name).english);
    fields.evidence.push_back(DockerEvidence::line(docker::volumeEvidenceTitle(volume.name), Confidence::high,
                                                   LocalizedMessage::verbatim(volume.mountpoint),
                                                   ruleIDs::dockerVolume));
    if (compose) {
        fields.evidence.insert(fields.evidence.end(), compose->evidence.begin(), compose->evidence.end());
        fields.owner = LocalizedMessage::verbatim(compose->project);
    } else {
        fields.evidence.push_back(DockerEvidence::line(docker::volumeEvidenceNoComposeLabel(), Confidence::medium));
    }
    if (!users.empty()) {
        fields.evidence.push_back(
            DockerEvidence::line(docker::volumeEvidenceMountedBy(commaJoined(users)), Confidence::high));
    }

    // Docker's link count and the containers found here can differ, and the larger one wins: 0
    // links with 2 mounting containers gives 2, 3 links with 1 container gives 3. Either source
    // alone is enough to raise the dependency restriction.
    const auto userCount = std::max(volume.links, static_cast<std::int64_t>(users.size()));
    if (userCount > 0)
        fields.restrictions.push_back({Restriction::Dependency{docker::volumeRestrictionUsedBy(userCount)}});
    // Cannot come together with the Compose evidence above: the same labels and key that gave
    // compose a value make this answer none.
    if (auto ownership = DockerCompose::ownershipRestriction({volume.name}, volume.labels, DockerCompose::projectKey)) {
        fields.restrictions.push_back(std::move(*ownership));
    }

    fields.name = LocalizedMessage::verbatim(volume.name);
    // A protected volume gets no removal method here and keeps the priority commonFields gave it;
    // any other counts as personal data, kept by default but removable.
    fields.itemClass = decision.isProtected ? ItemClass::protected_ : ItemClass::personalData;
    if (!decision.isProtected) fields.priority = Priority::keepByDefault;
    fields.size = reported(volume.size, volume.size);
    fields.summary = docker::volumeSummary();
    fields.consequence = docker::volumeConsequence();
    fields.recreatability = {Recreatability::NotRecreatable{docker::volumeRecreate()}};
    if (!decision.isProtected) fields.availableMethods = {{DeletionMethod::DockerRemoveVolume{volume.name}}};
    fields.protection = decision;
    return Candidate(std::move(fields));
}

}  // namespace qm
