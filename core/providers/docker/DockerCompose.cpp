/*
 * Reads the Compose project out of a Docker object's labels and decides when its ownership has to
 * be doubted. ownershipRestriction builds on evidence: a project found there, by label or by
 * folder name, rules the restriction out. Nothing is kept between calls, so the arguments alone
 * decide the answer.
 */
#include "core/providers/docker/DockerCompose.h"

#include <algorithm>

#include "core/base/NameText.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/execution/ExecutionEngine.h"
#include "core/providers/docker/DockerEvidence.h"
#include "core/rules/RuleIDs.h"

namespace qm::DockerCompose {
namespace {

// The last component of a folder path; one trailing "/" does not count.
std::string projectFolderName(std::string_view path) {
    if (path.ends_with('/')) path.remove_suffix(1);
    return std::string(lastPathComponent(path));
}

// A pointer into labels, valid while that map lives unchanged. Null only for a missing key, so an
// empty value still counts as found.
const std::string* label(const std::map<std::string, std::string>& labels, const std::string& key) {
    const auto found = labels.find(key);
    return found == labels.end() ? nullptr : &found->second;
}

}  // namespace

std::optional<DockerComposeEvidence> evidence(const std::map<std::string, std::string>& labels, std::string_view key) {
    const std::string projectLabel(key);
    std::optional<std::string> project;
    std::vector<Evidence> lines;
    if (const auto* value = label(labels, projectLabel)) {
        project = *value;
        lines.push_back(DockerEvidence::line(L::core::docker::evidenceComposeProject(*value), Confidence::high,
                                             std::nullopt, ruleIDs::dockerContainer));
    }
    if (const auto* value = label(labels, projectLabel + ".working_dir")) {
        lines.push_back(DockerEvidence::line(L::core::docker::evidenceComposeWorkingDir(*value), Confidence::high));
        // The folder name is only a fallback: project "shop" with folder "/srv/web" gives "shop",
        // the folder alone gives "web".
        if (!project) project = projectFolderName(*value);
    }
    if (const auto* value = label(labels, projectLabel + ".config_files")) {
        lines.push_back(DockerEvidence::line(L::core::docker::evidenceComposeFile(*value), Confidence::high));
    }
    if (!project) return std::nullopt;
    return DockerComposeEvidence{std::move(*project), std::move(lines)};
}

std::optional<Restriction> ownershipRestriction(const std::vector<std::string>& names,
                                                const std::map<std::string, std::string>& labels,
                                                std::string_view key) {
    // Only the name is lower-cased; the word is searched for as it stands. An empty list of names
    // gives false and so no restriction.
    const bool namedLikeProject = std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return lowercased(name).find(ExecutionEngine::composeProjectWord) != std::string::npos;
    });
    if (!namedLikeProject || evidence(labels, key)) return std::nullopt;
    return Restriction{Restriction::OwnershipUnverified{L::core::docker::restrictionOwnershipUnverified()}};
}

}  // namespace qm::DockerCompose
