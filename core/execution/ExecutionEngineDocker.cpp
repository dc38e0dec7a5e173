/*
 * Removes a Docker container, image, volume or build cache record through the docker command line
 * tool. removeDockerObject finds the tool, matches the item's kind to its method, checks the shape
 * of the identifier, and then has the refusal method for that kind ask Docker about the object's
 * present state. Only when that gives no refusal and the live brake gives no reason does the
 * removal command run. Failed inspections travel as DockerQueryFailure up to removeDockerObject,
 * which turns them into a failed outcome.
 */
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/execution/ExecutionEngine.h"
#include "core/execution/ToolFailureReason.h"
#include "core/model/DockerIdentifier.h"
#include "core/tooloutput/DockerFields.h"

namespace qm {

namespace {

using Outcome = ItemOutcome;

enum class DockerKind { container, image, volume, buildCache };

// The object a plan item names, when its method names the same object.
struct DockerTarget {
    DockerKind kind;
    std::string id;
};

// Member pointers let one function compare fields of different names, such as id and a volume's
// name. If the item lists one object and its method another, nothing is returned, so neither of
// the two gets removed.
template <class Kind, class Method>
std::optional<DockerTarget> matching(const PlanItem& item, DockerKind kind, SharedText Kind::*kindID,
                                     SharedText Method::*methodID) {
    const auto* object = std::get_if<Kind>(&item.kind.value);
    if (!object) return std::nullopt;
    const auto* method = std::get_if<Method>(&item.method.value);
    if (!method || (*method).*methodID != (*object).*kindID) return std::nullopt;
    return DockerTarget{kind, (*object).*kindID};
}

// A variant holds one alternative at a time, so at most one of these four attempts can succeed and
// their order does not matter.
std::optional<DockerTarget> targetOf(const PlanItem& item) {
    using K = CandidateKind;
    using M = DeletionMethod;
    if (auto found = matching(item, DockerKind::container, &K::DockerContainer::id, &M::DockerRemoveContainer::id))
        return found;
    if (auto found = matching(item, DockerKind::image, &K::DockerImage::id, &M::DockerRemoveImage::id)) return found;
    if (auto found = matching(item, DockerKind::volume, &K::DockerVolume::name, &M::DockerRemoveVolume::name))
        return found;
    return matching(item, DockerKind::buildCache, &K::DockerBuildCache::id, &M::DockerRemoveBuildCache::id);
}

// The identifier pattern of each kind, and the refusal of an identifier that does not match it.
bool isExpectedID(const DockerTarget& target) {
    switch (target.kind) {
        case DockerKind::container:
            return DockerIdentifier::isContainerID(target.id);
        case DockerKind::image:
            return DockerIdentifier::isImageID(target.id);
        case DockerKind::volume:
            return DockerIdentifier::isVolumeName(target.id);
        case DockerKind::buildCache:
            return DockerIdentifier::isBuildCacheID(target.id);
    }
    return false;
}

LocalizedMessage unexpectedID(DockerKind kind) {
    switch (kind) {
        case DockerKind::container:
            return L::exec::reasonDockerUnexpectedContainerID();
        case DockerKind::image:
            return L::exec::reasonDockerUnexpectedImageID();
        case DockerKind::volume:
            return L::exec::reasonDockerUnexpectedVolumeName();
        case DockerKind::buildCache:
            return L::exec::reasonDockerUnexpectedBuildCacheID();
    }
    return L::exec::reasonDockerMethodMismatch();
}

std::vector<std::string> removeCommand(const DockerTarget& target) {
    switch (target.kind) {
        case DockerKind::container:
            return {"rm", target.id};
        case DockerKind::image:
            return {"rmi", target.id};
        case DockerKind::volume:
            return {"volume", "rm", target.id};
        case DockerKind::buildCache:
            // Prune normally asks for confirmation, which --force skips, and without the id filter
            // it would clear other unused cache too. The container and image commands above carry
            // no force flag, so Docker can still refuse, for instance, a container that has
            // started again.
            return {"buildx", "prune", "--force", "--filter", "id=" + target.id};
    }
    return {};
}

using DockerFields::member;
using DockerFields::singleObject;

// The labels of an inspected object; none when missing or of any other shape.
std::map<std::string, std::string> labelsOf(const json::Value* labels) {
    return DockerFields::objectLabels(labels).value_or(std::map<std::string, std::string>{});
}

// Docker reports a container name with a leading slash. For "/web" first is 1 and the last other
// character is at 3, so 3 - 1 + 1 = 3 characters remain, "web"; a name of slashes alone gives an
// empty string.
std::string withoutSlashes(std::string name) {
    const auto first = name.find_first_not_of('/');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of('/') - first + 1);
}

// Seven is the length of "sha256:", so "sha256:ab12" becomes "ab12". The search restarts at the
// front after each erasure, which also removes a prefix that the erasure itself joined together.
std::string withoutDigestPrefix(std::string id) {
    for (auto at = id.find("sha256:"); at != std::string::npos; at = id.find("sha256:")) id.erase(at, 7);
    return id;
}

// Docker's own words for an object it does not have ("Error: No such container: …", "Error response
// from daemon: no such volume"). Anything else (a daemon that is down, a time-out) says nothing
// about the object.
bool reportsNoSuchObject(const ToolResult& result) {
    return !result.timedOut && lowercased(result.stderrText()).find("no such ") != std::string::npos;
}

}  // namespace

// A skipped outcome means the removal command was not run. A failed one comes from that command or
// from an exception on the way to it, so it does not by itself tell whether the object still
// exists.
ItemOutcome ExecutionEngine::removeDockerObject(const PlanItem& item, const ExecutionOptions& options) {
    const auto docker = ToolPath::firstInstalled(services_.dockerCandidates);
    if (!docker) return Outcome::skipped(L::exec::reasonDockerCliNotFound());
    const auto target = targetOf(item);
    if (!target) return Outcome::skipped(L::exec::reasonDockerMethodMismatch());
    // The identifier becomes a command argument, so its form is checked before the first call to
    // the tool.
    if (!isExpectedID(*target)) return Outcome::skipped(unexpectedID(target->kind));

    const auto run = [&](const std::vector<std::string>& arguments, double timeout) {
        return services_.tools->run(*docker, arguments, timeout);
    };
    try {
        std::optional<LocalizedMessage> refusal;
        switch (target->kind) {
            case DockerKind::container:
                refusal = dockerContainerRefusal(target->id, run);
                break;
            case DockerKind::image:
                refusal = dockerImageRefusal(target->id, run);
                break;
            case DockerKind::volume:
                refusal = dockerVolumeRefusal(target->id, run);
                break;
            case DockerKind::buildCache:
                refusal = dockerBuildCacheRefusal(target->id, run);
                break;
        }
        if (refusal) return Outcome::skipped(std::move(*refusal));
        // Asked after the queries, which can take as long as their time limits allow, and directly
        // before removal, so that its answer is as recent as possible.
        if (auto reason = liveBrakeReason(item, options)) return Outcome::skipped(wrapped(*reason));
        const auto removal = run(removeCommand(*target), target->kind == DockerKind::buildCache ? 300 : 120);
        if (!removal.succeeded()) return Outcome::failed(toolFailureReason("docker", removal));
        return Outcome{Outcome::Removed{item.estimatedBytes}};
    } catch (const DockerQueryFailure& failure) {
        return Outcome::failed(failure.reason);
    } catch (const std::exception& error) {
        return Outcome::failed(errorMessage(error));
    }
}

// The inspect command of a kind: the object's JSON, none when Docker says it has no such object.
// Any other failure (a daemon that is down, a time-out) is thrown: it proves nothing about the
// object, so the item fails instead of reading as gone.
std::optional<ToolResult> ExecutionEngine::dockerInspect(const std::string& kind, const std::string& id,
                                                         const ToolRun& run) {
    auto result = run({kind, "inspect", "--format", "{{json .}}", id}, 30);
    if (result.succeeded()) return result;
    if (reportsNoSuchObject(result)) return std::nullopt;
    if (result.timedOut) throw DockerQueryFailure{L::exec::reasonDockerQueryTimedOut()};
    const auto said = trimmed(result.stderrText());
    throw DockerQueryFailure{
        L::exec::reasonDockerQueryFailed(said.empty() ? "exit code " + std::to_string(result.exitCode) : said)};
}

std::optional<LocalizedMessage> ExecutionEngine::dockerContainerRefusal(const std::string& id,
                                                                        const ToolRun& run) const {
    const auto inspected = dockerInspect("container", id, run);
    if (!inspected) return L::exec::reasonDockerContainerGone();
    const auto object = singleObject(inspected->stdoutText());
    if (!object) return L::exec::reasonDockerContainerNotReported();
    const auto* reported = member(*object, "Id");
    const auto* state = member(*object, "State");
    // State may be missing; both fields then stay null and the test below refuses the container
    // instead of reading through a null pointer.
    const auto* running = state ? member(*state, "Running") : nullptr;
    const auto* status = state ? member(*state, "Status") : nullptr;
    // The reported Id must be the whole of the planned one or longer: an empty or shorter Id
    // that the planned id merely begins with names some other container, or none.
    if (!reported || !reported->is_string() || reported->get_ref<const std::string&>().empty() ||
        !reported->get_ref<const std::string&>().starts_with(id) || !state || !state->is_object() || !running ||
        !running->is_boolean() || !status || !status->is_string()) {
        return L::exec::reasonDockerContainerNotReported();
    }
    const auto& statusText = status->get_ref<const std::string&>();
    // Both fields must agree that the container is at rest. A status such as "restarting" is
    // refused even if Running is false, and so is a status this list does not know.
    if (running->get<bool>() || (statusText != "exited" && statusText != "created" && statusText != "dead")) {
        return L::exec::reasonDockerContainerState(statusText);
    }
    const auto* config = member(*object, "Config");
    const std::vector<std::string> names{withoutSlashes(DockerFields::text(*object, "Name")),
                                         config ? DockerFields::text(*config, "Image") : std::string()};
    return dockerRecheck(services_.protection, names, labelsOf(config ? member(*config, "Labels") : nullptr));
}

std::optional<LocalizedMessage> ExecutionEngine::dockerImageRefusal(const std::string& id, const ToolRun& run) const {
    const auto inspected = dockerInspect("image", id, run);
    if (!inspected) return L::exec::reasonDockerImageGone();
    const auto object = singleObject(inspected->stdoutText());
    const auto* reported = object ? member(*object, "Id") : nullptr;
    if (!reported || !reported->is_string()) return L::exec::reasonDockerImageNotReported();
    const auto& reportedID = reported->get_ref<const std::string&>();
    // For a planned "sha256:ab12" the reported id need only end in "ab12", so it matches with or
    // without the prefix on either side.
    if (!reportedID.ends_with(withoutDigestPrefix(id)) && reportedID != id)
        return L::exec::reasonDockerImageNotReported();
    const auto* config = member(*object, "Config");
    const auto tags = DockerFields::texts(member(*object, "RepoTags")).value_or(std::vector<std::string>{});
    const auto labels = labelsOf(config ? member(*config, "Labels") : nullptr);
    if (auto refusal = dockerRecheck(services_.protection, tags, labels)) {
        return refusal;
    }
    // The -a flag brings in stopped containers, which also depend on the image, and the ancestor
    // filter covers containers of images built on it. With -q only ids are printed, so output that
    // is not blank means use.
    const auto users = run({"ps", "-a", "-q", "--no-trunc", "--filter", "ancestor=" + id}, 60);
    // A failed listing can be blank too, so success must be tested before blank output is read as
    // no use.
    if (!users.succeeded()) return L::exec::reasonDockerImageUseUnconfirmed();
    if (!trimmed(users.stdoutText()).empty()) return L::exec::reasonDockerImageInUse();
    return std::nullopt;
}

std::optional<LocalizedMessage> ExecutionEngine::dockerVolumeRefusal(const std::string& name,
                                                                     const ToolRun& run) const {
    const auto inspected = dockerInspect("volume", name, run);
    if (!inspected) return L::exec::reasonDockerVolumeGone();
    const auto object = singleObject(inspected->stdoutText());
    const auto* reported = object ? member(*object, "Name") : nullptr;
    // A volume has no longer form of its name, so unlike a container id it must match exactly.
    if (!reported || !reported->is_string() || reported->get_ref<const std::string&>() != name) {
        return L::exec::reasonDockerVolumeNotReported();
    }
    // A volume carries its labels at the top level of the object, not under Config as containers
    // and images do.
    if (auto refusal = dockerRecheck(services_.protection, {name}, labelsOf(member(*object, "Labels")))) return refusal;
    const auto users = run({"ps", "-a", "-q", "--no-trunc", "--filter", "volume=" + name}, 60);
    if (!users.succeeded()) return L::exec::reasonDockerVolumeUseUnconfirmed();
    if (!trimmed(users.stdoutText()).empty()) return L::exec::reasonDockerVolumeInUse();
    return std::nullopt;
}

// Build cache is looked up in the listing of disk use, not through dockerInspect, so a listing
// that reports failure here gives a refusal and a skipped item, where a failed inspection would
// throw and fail it.
std::optional<LocalizedMessage> ExecutionEngine::dockerBuildCacheRefusal(const std::string& id, const ToolRun& run) {
    const auto listing = run({"system", "df", "-v", "--format", "{{json .}}"}, 120);
    const auto object = listing.succeeded() ? singleObject(listing.stdoutText()) : std::nullopt;
    const auto* records = object ? member(*object, "BuildCache") : nullptr;
    if (!records || !records->is_array()) return L::exec::reasonDockerBuildCacheNotReported();
    // The whole array is checked before the search, so one malformed record refuses the item even
    // when the wanted record comes ahead of it.
    for (const auto& record : *records) {
        if (!record.is_object()) return L::exec::reasonDockerBuildCacheNotReported();
    }
    for (const auto& record : *records) {
        const auto* recordID = member(record, "ID");
        if (!recordID || !recordID->is_string() || recordID->get_ref<const std::string&>() != id) continue;
        if (DockerFields::flag(member(record, "InUse"))) return L::exec::reasonDockerBuildCacheInUse();
        return std::nullopt;
    }
    // Also reached when the array is empty or its records lack a usable ID.
    return L::exec::reasonDockerBuildCacheRecordGone();
}

}  // namespace qm
