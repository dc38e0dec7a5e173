/*
 * Turns container and image records into candidates that carry their evidence, restrictions and
 * removal method. Both builders ask the protection profile first, because its decision later sets
 * the class, the priority and whether a removal method is given at all. Evidence is appended in a
 * fixed order: the object itself, its state or use, its Compose project, then the reasons for
 * protection. Images also read the inventory's containers to find out who uses them.
 */
#include "core/providers/docker/DockerCandidateBuilder.h"

#include <algorithm>

#include "core/base/UnicodeText.h"
#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/providers/docker/DockerCompose.h"
#include "core/providers/docker/DockerEvidence.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/ScanContext.h"

namespace qm {
namespace {

namespace docker = L::core::docker;

// Docker shows this in place of a tag for an image that has none, so it must not serve as a name
// or match a container.
constexpr std::string_view untaggedTag = "<none>:<none>";

// Each search resumes at the place of the last removal, since the rest of the text has moved down
// to it. The piece must not be empty: an empty one would be found at the same place forever.
void removeAll(std::string& text, std::string_view piece) {
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
}

}  // namespace

DockerCandidateBuilder::DockerCandidateBuilder(const DockerInventory& inventory, const ScanContext& context)
    : inventory_(inventory), context_(context) {}

// The listed words may stand anywhere in the state, whatever their case: "Up 3 hours (Paused)"
// counts as running, "Exited (0) 2 hours ago" does not. "running" must be the whole state.
bool DockerCandidateBuilder::isRunning(std::string_view state) {
    const std::string lower = lowercased(state);
    for (const std::string_view active : {"up", "paused", "restarting"}) {
        if (lower.find(active) != std::string::npos) return true;
    }
    return lower == "running";
}

std::string DockerCandidateBuilder::shortened(std::string_view id) { return leadingCharacters(id, 12); }

SizeMeasurement DockerCandidateBuilder::reported(const std::optional<ByteCount>& logical,
                                                 const std::optional<ByteCount>& allocated) {
    // Sizes are read within 2^63 bytes, so they keep their value as signed counts.
    const auto signedBytes = [](const std::optional<ByteCount>& count) -> std::optional<std::int64_t> {
        // An unknown size stays unknown and does not turn into zero.
        if (!count) return std::nullopt;
        return static_cast<std::int64_t>(count->bytes);
    };
    return SizeMeasurement::reportedByTool(signedBytes(logical), signedBytes(allocated));
}

// Because empty texts are kept, "a", "" and "b" give "a, , b"; the container builder therefore
// drops empty mounts before calling this.
std::string DockerCandidateBuilder::commaJoined(const std::vector<std::string>& texts) {
    std::string result;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0) result += ", ";
        result += texts[index];
    }
    return result;
}

// Priority, class, owner and methods are not set here; the caller fills them in once the
// protection decision is known.
CandidateFields DockerCandidateBuilder::commonFields(std::string group, CandidateKind kind,
                                                     std::string location) const {
    CandidateFields fields;
    fields.providerID = ProviderID("docker");
    fields.group = std::move(group);
    fields.kind = std::move(kind);
    fields.location = std::move(location);
    fields.requiredPermission = Permission::dockerRunning;
    fields.isRecommended = false;
    fields.discoveredAt = context_.now();
    return fields;
}

// Returns an empty list for an unprotected object, so callers append the result without testing
// the decision again.
std::vector<Evidence> DockerCandidateBuilder::protectionLines(const ProtectionDecision& decision) {
    std::vector<Evidence> lines;
    if (!decision.isProtected) return lines;
    for (const auto& reason : decision.reasons) {
        lines.push_back(Evidence{reason, std::nullopt, EvidenceSource{EvidenceSource::ProtectionProfile{}},
                                 Confidence::high, std::nullopt});
    }
    return lines;
}

Candidate DockerCandidateBuilder::container(const DockerContainer& container) const {
    // The image name is judged along with the container's own name, so a protection rule can apply
    // through either.
    const std::vector<std::string> names{container.name, container.image};
    const auto decision = context_.protection.evaluateDockerResource(names, container.labels);
    const bool running = isRunning(container.state);
    const auto compose = DockerCompose::evidence(container.labels, DockerCompose::projectKey);

    auto fields = commonFields("Containers", {CandidateKind::DockerContainer{container.id}},
                               docker::containerLocation(container.id).english);
    fields.evidence.push_back(
        DockerEvidence::line(docker::containerEvidenceTitle(container.name, shortened(container.id)), Confidence::high,
                             docker::containerEvidenceImage(container.image), ruleIDs::dockerContainer));
    fields.evidence.push_back(DockerEvidence::line(
        running ? docker::containerEvidenceRunning() : docker::containerEvidenceStopped(container.state),
        Confidence::high));
    if (!container.mounts.empty()) {
        std::vector<std::string> mounted;
        std::copy_if(container.mounts.begin(), container.mounts.end(), std::back_inserter(mounted),
                     [](const std::string& mount) { return !mount.empty(); });
        fields.evidence.push_back(
            DockerEvidence::line(docker::containerEvidenceMounts(commaJoined(mounted)), Confidence::high));
    }
    // Only a Compose project gives the container an owner. Without one the missing label is itself
    // noted, at medium confidence.
    if (compose) {
        fields.evidence.insert(fields.evidence.end(), compose->evidence.begin(), compose->evidence.end());
        fields.owner = LocalizedMessage::verbatim(compose->project);
    } else {
        fields.evidence.push_back(DockerEvidence::line(docker::containerEvidenceNoComposeLabel(), Confidence::medium));
    }
    const auto reasons = protectionLines(decision);
    fields.evidence.insert(fields.evidence.end(), reasons.begin(), reasons.end());

    // A running container keeps its removal method below; this restriction is what holds it back.
    if (running) fields.restrictions.push_back({Restriction::ManualReview{docker::containerRestrictionRunning()}});
    if (auto ownership = DockerCompose::ownershipRestriction(names, container.labels, DockerCompose::projectKey)) {
        fields.restrictions.push_back(std::move(*ownership));
    }

    // The short id is only for display when there is no name. The kind and the removal method use
    // the full id.
    fields.name = LocalizedMessage::verbatim(container.name.empty() ? shortened(container.id) : container.name);
    fields.itemClass = decision.isProtected ? ItemClass::protected_ : ItemClass::reviewFirst;
    if (!decision.isProtected) fields.priority = Priority::checkDependencies;
    // The same figure serves as logical and allocated size. It is the container's writable layer,
    // so the image below it is not counted.
    fields.size = reported(container.sizeRW, container.sizeRW);
    fields.summary = running ? docker::containerSummaryRunning() : docker::containerSummaryStopped();
    fields.uncertainty = {docker::containerUncertainty()};
    fields.consequence = docker::containerConsequence();
    fields.recreatability = {Recreatability::Rebuild{docker::containerRecreate()}};
    // A protected container gets neither a priority nor a method, so it is listed with nothing to
    // carry out.
    if (!decision.isProtected) fields.availableMethods = {{DeletionMethod::DockerRemoveContainer{container.id}}};
    fields.protection = decision;
    return Candidate(std::move(fields));
}

Candidate DockerCandidateBuilder::image(const DockerImage& image) const {
    std::vector<std::string> usableTags;
    std::copy_if(image.repoTags.begin(), image.repoTags.end(), std::back_inserter(usableTags),
                 [](const std::string& tag) { return tag != untaggedTag; });
    LocalizedMessage name;
    if (!usableTags.empty()) {
        name = LocalizedMessage::verbatim(usableTags.front());
    } else {
        std::string bare = image.id;
        // The prefix goes first so that the short form shows digits of the id:
        // "sha256:0123456789abcdef" becomes "0123456789ab", where shortening directly would give
        // "sha256:01234".
        removeAll(bare, "sha256:");
        name = docker::imageUntaggedName(shortened(bare));
    }
    // The display name is added so that an untagged image still has one name to be judged by. For
    // a tagged image it merely repeats the first tag.
    std::vector<std::string> names = usableTags;
    names.push_back(name.english);
    const auto decision = context_.protection.evaluateDockerResource(names, image.labels);

    // Points into the inventory's container list, which outlives this call, so no records are
    // copied.
    std::vector<const DockerContainer*> users;
    for (const auto& container : inventory_.containers) {
        // A container may refer to its image by id in either field or by tag, so all three are
        // compared as whole strings. Its state is not looked at: a stopped container counts as a
        // user too.
        const bool uses = container.imageID == image.id || container.image == image.id ||
                          std::find(usableTags.begin(), usableTags.end(), container.image) != usableTags.end();
        if (uses) users.push_back(&container);
    }

    auto fields =
        commonFields("Images", {CandidateKind::DockerImage{image.id}}, docker::imageLocation(image.id).english);
    fields.evidence.push_back(DockerEvidence::line(docker::imageEvidenceTitle(name), Confidence::high,
                                                   LocalizedMessage::verbatim(image.id), ruleIDs::dockerImage));
    // The line compares unique with shared bytes, so it is written only when both are known.
    if (image.sharedSize && image.uniqueSize) {
        fields.evidence.push_back(DockerEvidence::line(
            docker::imageEvidenceSizes(image.uniqueSize->decimalText(), image.sharedSize->decimalText()),
            Confidence::high));
    }
    if (users.empty()) {
        fields.evidence.push_back(DockerEvidence::line(docker::imageEvidenceUnused(), Confidence::high));
    } else {
        std::vector<std::string> userNames;
        for (const auto* user : users) userNames.push_back(user->name);
        fields.evidence.push_back(
            DockerEvidence::line(docker::imageEvidenceUsedBy(commaJoined(userNames)), Confidence::high));
    }
    // Evidence is collected from every user that belongs to a Compose project, but there is one
    // owner field: with several projects, the last user's project is the one that remains.
    for (const auto* user : users) {
        if (auto compose = DockerCompose::evidence(user->labels, DockerCompose::projectKey)) {
            fields.evidence.insert(fields.evidence.end(), compose->evidence.begin(), compose->evidence.end());
            fields.owner = LocalizedMessage::verbatim(compose->project);
        }
    }
    const auto reasons = protectionLines(decision);
    fields.evidence.insert(fields.evidence.end(), reasons.begin(), reasons.end());

    if (!users.empty()) {
        fields.restrictions.push_back(
            {Restriction::Dependency{docker::imageRestrictionReferenced(static_cast<std::int64_t>(users.size()))}});
    }
    // Gets the real tags only, without the display name made up for an untagged image.
    if (auto ownership = DockerCompose::ownershipRestriction(usableTags, image.labels, DockerCompose::projectKey)) {
        fields.restrictions.push_back(std::move(*ownership));
    }

    fields.name = name;
    fields.itemClass = decision.isProtected ? ItemClass::protected_ : ItemClass::reviewFirst;
    if (!decision.isProtected) fields.priority = Priority::checkDependencies;
    // Layers shared with other images stay on disk, so the unique size is the allocated one when
    // known. With a size of 500 MB and 120 MB unique, logical is 500 and allocated 120; without a
    // unique size both are 500.
    fields.size = reported(image.size, image.uniqueSize ? image.uniqueSize : image.size);
    fields.summary = users.empty() ? docker::imageSummaryUnused() : docker::imageSummaryReferenced();
    fields.uncertainty = {docker::imageUncertainty()};
    fields.consequence = docker::imageConsequence();
    fields.recreatability = {Recreatability::Redownload{docker::imageRecreate()}};
    if (!decision.isProtected) fields.availableMethods = {{DeletionMethod::DockerRemoveImage{image.id}}};
    fields.protection = decision;
    return Candidate(std::move(fields));
}

}  // namespace qm
