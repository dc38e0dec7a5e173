/*
 * Builds what the plug-in inventory shows for one find. A real bundle gets a description, from
 * which the candidate factory measures and assesses it. A link named like a bundle becomes a
 * finished candidate at once, unmeasured and excluded from removal.
 */
#include <unistd.h>

#include <array>

#include "core/base/NameText.h"
#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/model/ProviderIDs.h"
#include "core/plugins/PluginFolders.h"
#include "core/scan/PluginInventoryService.h"

namespace qm::PluginInventoryService {

namespace {

constexpr std::int64_t entriesBetweenCheckpoints = 512;
constexpr double stallSeconds = 60;
constexpr std::size_t longestLinkTarget = 1024;

std::string withoutExtension(const std::string& name) {
    // Cuts at the last dot only, so "Synth 2.1.vst3" becomes "Synth 2.1".
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

LocalizedMessage bundleSummary(const PluginRoot& root) {
    const std::string format = displayName(root.format);
    // The user scope is tested first, so a user root gets the user text even if it is marked as an
    // unused folder.
    if (root.scope == PluginRootScope::user) return L::plugins::inventoryBundleSummaryUser(format);
    if (root.isUnusedFolder) return L::plugins::inventoryBundleSummaryUnusedFolder(format);
    return L::plugins::inventoryBundleSummarySystem(format);
}

std::optional<std::string> linkTarget(const std::string& path) {
    std::array<char, longestLinkTarget + 1> buffer{};
    // readlink adds no terminator and silently cuts a longer target at 1024 bytes, so the text is
    // taken by its length. The cut may fall inside a character, which is why the text is repaired.
    // A failure and an empty result both count as an unknown target.
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), longestLinkTarget);
    if (length <= 0) return std::nullopt;
    return utf8Repaired(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

}  // namespace

CandidateFactory::PathDescription bundleDescription(const std::string& path,
                                                    const std::vector<std::string>& vendorFolders,
                                                    const PluginRoot& root, const ScanContext& context) {
    std::string shownFolder = context.display(root.path);
    // The vendor folders are added outermost first, so "A" and "B" put "/A/B" behind the root.
    for (const std::string& vendor : vendorFolders) shownFolder += "/" + vendor;
    CandidateFactory::PathDescription description;
    description.provider = ProviderIDs::pluginCleaner;
    description.group = displayName(root.format);
    description.path = path;
    description.name = LocalizedMessage::verbatim(withoutExtension(std::string(lastPathComponent(path))));
    // The outermost vendor folder stands for the owner; a bundle lying directly in the root gets
    // none.
    if (!vendorFolders.empty()) description.owner = LocalizedMessage::verbatim(vendorFolders.front());
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::checkDependencies;
    description.summary = bundleSummary(root);
    description.consequence = L::plugins::inventoryBundleConsequence();
    description.recreatability = {Recreatability::NotRecreatable{L::plugins::inventoryBundleRecreatability()}};
    // This evidence has a rule as its source, so re-inspection, which replaces only the filesystem
    // facts of "PC", leaves it in place.
    description.evidence = {{L::plugins::inventoryBundleEvidence(shortName(root.format), shownFolder), std::nullopt,
                             EvidenceSource{EvidenceSource::Rule{}}, Confidence::high, RuleID("PC")}};
    description.uncertainty = {L::plugins::inventoryBundleUncertainty()};
    description.methods = {DeletionMethod{DeletionMethod::MoveToTrash{}}};
    description.measureOptions = {.checkpointEvery = entriesBetweenCheckpoints, .stallTimeout = stallSeconds};
    description.contentRole = ContentRole::pluginBundle;
    return description;
}

// The link is never followed: only the text of its target is read for the summary. The identity is
// that of the link itself, as the listing saw it.
Candidate linkCandidate(const MeasuredEntry& link, const PluginRoot& root, Timestamp now) {
    const std::string label(shortName(root.format));
    const auto target = linkTarget(link.path);
    CandidateFields fields;
    fields.providerID = ProviderIDs::pluginCleaner;
    fields.group = displayName(root.format);
    fields.kind = {CandidateKind::Path{link.path}};
    fields.name = LocalizedMessage::verbatim(withoutExtension(std::string(lastPathComponent(link.path))));
    fields.location = link.path;
    fields.itemClass = ItemClass::notInspected;
    fields.size = SizeMeasurement::unavailable();
    fields.summary = target ? L::plugins::inventoryLinkSummary(label, *target)
                            : L::plugins::inventoryLinkSummaryUnknownTarget(label);
    fields.consequence = L::plugins::inventoryLinkConsequence();
    fields.recreatability = {Recreatability::Unknown{}};
    fields.restrictions = {{Restriction::Excluded{L::plugins::inventoryLinkRestriction()}}};
    fields.identity = link.identity;
    fields.discoveredAt = now;
    // The architectures stay unknown, with the link as the reason, because no binary behind it is
    // opened.
    fields.pluginSummary =
        PluginBundleSummary{root.format, root.scope, root.path, std::nullopt,
                            BinaryArchitectures{BinaryArchitectures::Unknown{L::plugins::inventoryRootSymlink()}}};
    return Candidate(std::move(fields));
}

}  // namespace qm::PluginInventoryService
