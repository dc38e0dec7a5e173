/*
 * Builds the record for a download already recognized as an installer, whichever format it came
 * from. It settles on an application name, looks for that application among the installed ones and
 * compares versions when the file name holds one. The outcome adds evidence or uncertainty and may
 * change the summary, but the item class stays at review first in all cases. Callers supply their
 * own evidence and any uncertainty they already have, and both are kept.
 */
#include <utility>

#include "core/base/VersionCompare.h"
#include "core/catalog/L.h"
#include "core/providers/installer/InstallerProvider.h"
#include "core/rules/RuleIDs.h"

// A downloaded installer beside the installed application it belongs to.
namespace qm {

namespace {

namespace installer = L::core::installer;

// These statements follow from comparing two versions and not from a rule, so no rule ID is
// attached.
Evidence comparison(LocalizedMessage title, Confidence confidence) {
    return Evidence{std::move(title), std::nullopt, {EvidenceSource::Filesystem{}}, confidence, std::nullopt};
}

}  // namespace

void InstallerProvider::emitInstallerCandidate(const MeasuredEntry& entry, const std::string& fileName,
                                               const std::optional<std::string>& appName, Evidence evidence,
                                               std::vector<LocalizedMessage> uncertainty, const ScanContext& context,
                                               const Emit& emit) {
    const auto parsed = parseInstallerName(fileName);
    std::optional<std::string> name = appName;
    // A name from the caller, such as the bundle found inside an archive, wins over the file name.
    // The version still comes from the file name: "Foo-1.2.zip" holding "Bar.app" is looked up as
    // Bar with version 1.2.
    if (!name && parsed) name = parsed->name;
    const std::optional<std::string> version = parsed ? parsed->version : std::nullopt;

    CandidateFactory::PathDescription description;
    description.evidence = {Evidence{installer::downloadEvidenceInDownloads(),
                                     std::nullopt,
                                     {EvidenceSource::Rule{}},
                                     Confidence::high,
                                     ruleIDs::downloadedInstaller},
                            std::move(evidence)};
    description.summary = installer::downloadSummary();
    const auto installed = name ? context.apps->appNamed(*name) : std::nullopt;
    // A missing name and a name without an installed match are different gaps in knowledge, so
    // each adds its own uncertainty; neither stops the record.
    if (!name) {
        uncertainty.push_back(installer::downloadUncertaintyUnknownApp());
    } else if (!installed) {
        uncertainty.push_back(installer::downloadUncertaintyNoInstalledApp(*name));
    } else {
        const std::string& installedName = installed->name;
        description.owner = LocalizedMessage::verbatim(installedName);
        if (!version) {
            description.evidence.push_back(
                comparison(installer::downloadEvidenceVersionNotComparable(installedName), Confidence::low));
        } else {
            const LocalizedMessage versionText = installed->versionDescription();
            // The download's version is the left operand, so 1 means the download is newer: 2.1
            // against an installed 2.0 lands there, and 2.0 against 2.1 gives -1.
            switch (VersionCompare::compare(*version, installed->version.value_or(""))) {
                case 1:
                    description.evidence.push_back(comparison(
                        installer::downloadEvidenceDownloadNewer(installedName, versionText), Confidence::medium));
                    // A newer download may be an update the user has yet to install, so it carries
                    // a doubt that the other two outcomes lack.
                    uncertainty.push_back(installer::downloadUncertaintyPendingUpdate());
                    break;
                case -1:
                    description.evidence.push_back(comparison(
                        installer::downloadEvidenceInstalledNewer(installedName, versionText), Confidence::medium));
                    break;
                default:
                    description.evidence.push_back(comparison(
                        installer::downloadEvidenceSameVersion(installedName, versionText), Confidence::medium));
                    // Only equal versions replace the general summary set above.
                    description.summary = installer::downloadSummarySameVersion(installedName);
                    break;
            }
        }
    }
    description.provider = providerID;
    description.group = "Downloads";
    description.path = entry.path;
    description.name = LocalizedMessage::verbatim(fileName);
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::reviewFirst;
    description.consequence = installer::downloadConsequence();
    description.recreatability = {Recreatability::Redownload{installer::downloadRecreatability()}};
    // Moved only here, after the branches above have added to the caller's list.
    description.uncertainty = std::move(uncertainty);
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    offer(description, context, emit);
}

}  // namespace qm
