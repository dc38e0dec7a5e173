/*
 * Turns the top-level folders of one project into removal candidates. scanProject goes through the
 * listing the walk made, lets decide settle on at most one kind for a folder, takes that kind's
 * texts and classes from kindDescription, then adds evidence, restrictions and preconditions
 * before CandidateFactory builds the candidate to emit. The candidates of one project share a
 * single snapshot of its marker files, read when the first of them is found. Release artifacts
 * come in through a callback stored in the description, which can reuse names already listed or
 * read the folder itself.
 */
#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/base/CanonicalOrder.h"
#include "core/base/FileDescriptor.h"
#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/PathPolicy.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "core/rules/RuleIDs.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/ScanContext.h"

namespace qm {

namespace {

namespace project = L::core::project;
// Limits the names spelled out, not the count: with five artifacts the restriction names three and
// still gives 5 as the number.
constexpr std::size_t namedArtifacts = 3;

// kindDescription and ruleOf both switch over these without a default, so a new kind needs a case
// in each; without one ruleOf would return the node_modules rule and kindDescription would leave
// name and summary unset.
enum class Kind { pythonEnvironment, direnvEnvironment, buildOutput, toolCache, nodePackages };

struct Decision {
    // Decides the texts, the classes and the rule the candidate is filed under.
    Kind kind;
    std::optional<LocalizedMessage> marker;  // build output only
};

// The first kind the top-level folder is a candidate of, or none.
std::optional<Decision> decide(const std::string& folder, const std::string& name,
                               const std::set<std::string>& projectNames, const ScanContext& context) {
    using Provider = ProjectEnvironmentProvider;
    // The prefixes let names such as "venv311" or ".venv-test" through. The name is just a first
    // filter, as pyvenv.cfg must also be present.
    const bool venvName = Provider::environmentFolderNames().contains(name) || name.starts_with(".build-venv") ||
                          name.starts_with("venv") || name.starts_with(".venv");
    // A matching name without pyvenv.cfg is not rejected here; it goes on to the tests below.
    if (venvName && context.exists(folder + "/pyvenv.cfg")) return Decision{Kind::pythonEnvironment, std::nullopt};
    if (name == ".direnv") return Decision{Kind::direnvEnvironment, std::nullopt};
    // This branch settles the matter for a build-output name: without a marker the folder is
    // dropped, even if a later test would have accepted its name.
    if (Provider::buildOutputNames().contains(name)) {
        auto marker = Provider::generatedFolderEvidence(folder, name, projectNames, context);
        if (!marker) return std::nullopt;
        return Decision{Kind::buildOutput, std::move(marker)};
    }
    // Passing this test does not yet make "Pods" a candidate; like ".cache" below, it still has to
    // be found among the tool cache names.
    if (name == "Pods" && !context.exists(folder + "/Manifest.lock")) return std::nullopt;
    // Many programs use this name, so the folder needs a sign of being a cache: a valid
    // CACHEDIR.TAG or a "clangd" entry. Either one is enough.
    if (name == ".cache" && !Provider::hasCacheDirTag(context.expand(folder)) && !context.exists(folder + "/clangd")) {
        return std::nullopt;
    }
    if (Provider::toolCacheNames().contains(name)) return Decision{Kind::toolCache, std::nullopt};
    if (name == "node_modules") return Decision{Kind::nodePackages, std::nullopt};
    return std::nullopt;
}

// Starts from the cautious values, review first and check dependencies, and lets a case override
// them: build output replaces the consequence, a tool cache the class and priority. The class set
// here also decides in scanProject whether an uncertainty is added.
CandidateFactory::PathDescription kindDescription(Kind kind, const std::string& name, const std::string& projectName) {
    CandidateFactory::PathDescription description;
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::checkDependencies;
    description.consequence = project::consequenceEnvironment();
    switch (kind) {
        case Kind::pythonEnvironment:
            description.name = project::venvName(name);
            description.summary = project::venvSummary(projectName);
            description.recreatability = {Recreatability::Rebuild{project::venvRecreate()}};
            description.contentRole = ContentRole::dependencyTree;
            break;
        case Kind::direnvEnvironment:
            description.name = project::direnvName(name);
            description.summary = project::direnvSummary(projectName);
            description.recreatability = {Recreatability::Rebuild{project::direnvRecreate()}};
            description.contentRole = ContentRole::dependencyTree;
            break;
        case Kind::buildOutput:
            description.name = project::buildOutputName(name);
            description.summary = project::buildOutputSummary(projectName);
            description.recreatability = {Recreatability::Rebuild{project::buildOutputRecreate()}};
            description.consequence = project::consequenceBuildOutput();
            description.contentRole = ContentRole::buildOutput;
            break;
        case Kind::toolCache: {
            description.name = project::toolCacheName(name);
            description.summary = project::toolCacheSummary(projectName);
            description.recreatability = {Recreatability::Rebuild{project::toolCacheRecreate()}};
            description.itemClass = ItemClass::recreatable;
            description.priority = Priority::reviewFirst;
            const auto& roles = ProjectEnvironmentProvider::toolCacheRoles();
            // A name listed as a cache but without a role of its own still gets a valid one, the
            // generic role.
            const auto role = roles.find(name);
            description.contentRole = role == roles.end() ? ContentRole::generic : role->second;
            break;
        }
        case Kind::nodePackages:
            description.name = LocalizedMessage::verbatim("node_modules");
            description.summary = project::nodeModulesSummary(projectName);
            description.recreatability = {Recreatability::Rebuild{project::nodeModulesRecreate()}};
            description.contentRole = ContentRole::dependencyTree;
            break;
    }
    return description;
}

// Both environment kinds share one rule. The node packages case leaves the switch for the final
// return, which gives the function a value on each path.
RuleID ruleOf(Kind kind) {
    switch (kind) {
        case Kind::pythonEnvironment:
        case Kind::direnvEnvironment:
            return ruleIDs::projectVirtualEnvironment;
        case Kind::buildOutput:
            return ruleIDs::projectBuildOutput;
        case Kind::toolCache:
            return ruleIDs::projectToolCache;
        case Kind::nodePackages:
            break;
    }
    return ruleIDs::nodeModules;
}

// A review of the release artifacts found, naming the first few; none without any.
std::vector<Restriction> releaseArtifactRestrictions(const std::vector<std::string>& artifacts) {
    if (artifacts.empty()) return {};
    // Taking the smaller of the two counts keeps the end iterator inside the list when there are
    // just one or two artifacts.
    const std::vector<std::string> shown(
        artifacts.begin(), artifacts.begin() + static_cast<std::ptrdiff_t>(std::min(artifacts.size(), namedArtifacts)));
    return {{Restriction::ManualReview{
        project::restrictionReleaseArtifacts(joinedText(shown, ", "), static_cast<std::int64_t>(artifacts.size()))}}};
}

}  // namespace

std::vector<std::string> ProjectEnvironmentProvider::releaseArtifacts(const std::string& folder) {
    // Names are all it takes, so the entries are not examined one by one as a listing would.
    const auto normalized = PathPolicy::normalized(folder);
    if (!normalized) return {};
    // O_NOFOLLOW refuses a link standing in for the folder itself, and O_DIRECTORY makes the open
    // fail on anything that is not a folder.
    DirectoryStream stream(
        FileDescriptor(::open(normalized->c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC)));
    std::vector<std::string> names;
    // A folder that cannot be opened or read to the end gives an empty list, the same answer as
    // one without artifacts; names read before a failure are discarded.
    if (!stream.isOpen() || stream.readNames(names) != 0) return {};
    return releaseArtifacts(*normalized, std::move(names));
}

std::vector<std::string> ProjectEnvironmentProvider::releaseArtifacts(const std::string& folder,
                                                                      std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) {
        const std::string_view extension = nameExtension(name);
        return extension.empty() || !releaseArtifactExtensions().contains(extension);
    });
    // Without a match there is nothing to order, so the path work below is skipped.
    if (names.empty()) return names;
    const auto normalized = PathPolicy::normalized(folder);
    if (!normalized) return {};
    // In the order a listing of the folder gives them.
    const std::string prefix = *normalized == "/" ? "/" : *normalized + "/";
    // Pairs the canonical form of the full path with the plain name: sorting goes by the first and
    // falls back to the name when two forms are equal, and the names come out as they were
    // spelled.
    std::vector<std::pair<std::string, std::string>> keyed;
    // Moving the name in the same call is sound because std::move is merely a cast: the key is
    // computed before emplace_back takes the string over.
    for (std::string& name : names) keyed.emplace_back(canonicalForm(prefix + name), std::move(name));
    std::ranges::sort(keyed);
    names.clear();
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
    return names;
}

void ProjectEnvironmentProvider::scanProject(const std::string& projectPath, const std::vector<MeasuredEntry>& listing,
                                             const ScanContext& context, const Emit& emit,
                                             const std::shared_ptr<const FileDescriptor>& folder) const {
    const std::string projectName(lastPathComponent(projectPath));
    // Holds files and folders alike and is complete before the loop starts, so evidence that
    // depends on a sibling does not depend on where that sibling stands in the listing.
    std::set<std::string> projectNames;
    for (const auto& entry : listing) projectNames.emplace(lastPathComponent(entry.path));
    // What is generated comes back only from the project's own files: its candidates go only
    // while the files that made it a project are still there as they are now. A listing below
    // the root carries only types, so they are looked at once, when the first candidate is found.
    std::optional<ExecutionPrecondition::EntriesUnchanged> projectFiles;
    // They are read in the project's folder as the walk opened it, when it did, as the candidates are.
    const auto readProjectFiles = [&listing, &folder] {
        ExecutionPrecondition::EntriesUnchanged files;
        for (const auto& entry : listing) {
            if (projectMarkers().contains(lastPathComponent(entry.path))) {
                files.entries.push_back({entry.path, ScanContext::identityFound(entry.path, folder.get())});
            }
        }
        return files;
    };

    for (const MeasuredEntry& entry : listing) {
        if (entry.identity.fileType != FileType::directory) continue;
        const std::string name(lastPathComponent(entry.path));
        const auto decision = decide(entry.path, name, projectNames, context);
        if (!decision) continue;
        // Reached just for folders that will be described, before the costlier work on them.
        // Cancelling here leaves the candidates already emitted in place.
        context.control->checkpoint();

        CandidateFactory::PathDescription description = kindDescription(decision->kind, name, projectName);
        description.evidence.push_back({project::evidenceGeneratedFolder(),
                                        LocalizedMessage::verbatim(context.display(projectPath)),
                                        {EvidenceSource::Rule{}},
                                        Confidence::high,
                                        ruleOf(decision->kind)});
        // decide sets a marker for build output alone, which is why the rule can be fixed here.
        if (decision->marker) {
            description.evidence.push_back({project::evidenceWrittenByBuildTool(),
                                            decision->marker,
                                            {EvidenceSource::Filesystem{}},
                                            Confidence::high,
                                            ruleIDs::projectBuildOutput});
        }
        // One running process is enough to add the restriction; when there are several, the first
        // stands for all in both evidence and restriction.
        const auto inside = context.processes->processesExecutableWithin(context.expand(entry.path));
        if (!inside.empty()) {
            const RunningProcess& first = inside.front();
            std::optional<LocalizedMessage> detail;
            if (first.executablePath) detail = LocalizedMessage::verbatim(*first.executablePath);
            description.evidence.push_back({L::core::dev::evidenceProcessRunningFromFolder(),
                                            detail,
                                            {EvidenceSource::Process{}},
                                            Confidence::high,
                                            std::nullopt});
            description.restrictions.push_back(
                {Restriction::Dependency{project::restrictionProcessRunning(first.name, std::to_string(first.pid))}});
        }
        // The measuring walk lists the folder anyway; its names tell of release artifacts too.
        description.restrictionsFromNames =
            [folder = context.expand(entry.path)](const std::vector<std::string>* listedNames) {
                // With names passed in, they are filtered without listing the folder again; a null
                // pointer makes it read the folder itself.
                return releaseArtifactRestrictions(listedNames ? releaseArtifacts(folder, *listedNames)
                                                               : releaseArtifacts(folder));
            };
        if (description.itemClass == ItemClass::reviewFirst)
            description.uncertainty = {project::uncertaintyPinnedEnvironment()};
        description.provider = providerID;
        description.group = projectName;
        description.path = entry.path;
        description.identity = entry.identity;
        description.folder = folder;
        description.owner = LocalizedMessage::verbatim(projectName);
        description.requiredPermission = Permission::none;
        description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
        // Later candidates copy the same snapshot, so they are all held to one state of the
        // project's files.
        if (!projectFiles) projectFiles = readProjectFiles();
        description.preconditions = {{*projectFiles}};
        // The factory may return no candidate; the folder is then passed over without an event and
        // the loop goes on.
        if (auto candidate = CandidateFactory::makePathCandidate(description, context)) {
            emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
        }
    }
}

}  // namespace qm
