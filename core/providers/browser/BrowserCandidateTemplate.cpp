/*
 * Builds the path descriptions that the application steps hand to the candidate factory. The
 * constructor looks up the owner and the installation evidence once per application, and the cache
 * methods copy them into each description. Every description starts in shared; removable then
 * completes the ones that may be deleted, and informationRow the profile rows that are only shown.
 * The public methods differ mainly in the label, the rule and how the data comes back, and aiModel
 * further changes what removable gave it.
 */
#include "core/providers/browser/BrowserCandidateTemplate.h"

#include "core/catalog/L.h"
#include "core/providers/browser/BrowserCacheTables.h"
#include "core/rules/RuleIDs.h"

namespace qm {

namespace {

namespace browser = L::core::browser;

Evidence ruleEvidence(LocalizedMessage title, const RuleID& rule) {
    return Evidence{std::move(title), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, rule};
}

// An application that is not found still yields evidence, only with medium instead of high
// confidence, so folders left behind by a removed application are described as well. When it is
// found, the entry also carries its version and its path.
Evidence installationEvidence(const std::string& appName, const ScanContext& context) {
    const auto installed = context.apps->appNamed(appName);
    if (!installed) {
        return Evidence{browser::evidenceAppNotFound(appName),
                        std::nullopt,
                        {EvidenceSource::Filesystem{}},
                        Confidence::medium,
                        std::nullopt};
    }
    return Evidence{browser::evidenceAppInstalled(appName, installed->versionDescription()),
                    LocalizedMessage::verbatim(installed->path),
                    {EvidenceSource::Filesystem{}},
                    Confidence::high,
                    std::nullopt};
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

const ProviderID BrowserCandidateTemplate::providerID{"browserCaches"};

// The rule entry has to come first, because removable overwrites the rule of the front entry. The
// page cache rule given here is thus only a starting value for each description.
BrowserCandidateTemplate::BrowserCandidateTemplate(const KnownApp& app, const ScanContext& context)
    : appName_(app.name),
      owner_(CandidateFactory::appOwner(context, app.name, app.executableFragments)),
      evidence_{ruleEvidence(browser::evidenceKnownCacheFolder(app.name), ruleIDs::chromiumPageCache),
                installationEvidence(app.name, context)} {}

CandidateFactory::PathDescription BrowserCandidateTemplate::supportProfileCache(std::string path,
                                                                                const std::string& folderName,
                                                                                const std::string& profile) const {
    // "Code Cache" contains "Cache" and none of the excluded parts, so it gets the page cache
    // rule. "GPUCache", "GrShaderCache" and "GraphiteDawnCache" each hit an exclusion and get the
    // shader rule. The match is case-sensitive, and a name without "Cache" falls to the shader
    // rule too.
    const bool pageOrCode = contains(folderName, "Cache") && !contains(folderName, "GPU") &&
                            !contains(folderName, "Shader") && !contains(folderName, "Dawn");
    return profileCache(std::move(path), folderName, profile,
                        pageOrCode ? ruleIDs::chromiumPageCache : ruleIDs::gpuShaderCache);
}

CandidateFactory::PathDescription BrowserCandidateTemplate::cachesProfileCache(std::string path,
                                                                               const std::string& folderName,
                                                                               const std::string& profile) const {
    // The rule is fixed because the caller passes only "Cache" and "Code Cache", which are both
    // page or code caches.
    return profileCache(std::move(path), folderName, profile, ruleIDs::chromiumPageCache);
}

CandidateFactory::PathDescription BrowserCandidateTemplate::profileCache(std::string path,
                                                                         const std::string& folderName,
                                                                         const std::string& profile,
                                                                         const RuleID& rule) const {
    // The profile is part of the row's name, since the same cache folder can turn up in several
    // profiles of one application.
    return removable(std::move(path),
                     browser::cacheNameWithProfile(BrowserCacheTables::cacheLabel(folderName), profile), rule,
                     {Recreatability::Automatic{browser::cacheRecreatabilityNextRun(appName_)}});
}

CandidateFactory::PathDescription BrowserCandidateTemplate::topLevelCache(std::string path,
                                                                          const std::string& folderName) const {
    // Only "component_crx_cache" and "extensions_crx_cache" contain "crx" and take the updater
    // rule; the other seven names in the table are GPU or shader caches.
    return removable(std::move(path), BrowserCacheTables::cacheLabel(folderName),
                     contains(folderName, "crx") ? ruleIDs::updaterDownloadCache : ruleIDs::gpuShaderCache,
                     {Recreatability::Automatic{browser::cacheRecreatabilityRebuiltOrRedownloaded()}});
}

CandidateFactory::PathDescription BrowserCandidateTemplate::aiModel(std::string path) const {
    // The first entry keeps the known-folder rule; the model's own rule comes in an entry of its own.
    CandidateFactory::PathDescription description =
        removable(std::move(path), browser::aiModelName(), ruleIDs::chromiumPageCache,
                  {Recreatability::Redownload{browser::aiModelRecreatability(appName_)}});
    // These assignments replace what removable set, so they must follow it. The deletion methods
    // and the owner stay, which leaves the model deletable but marks it for review first.
    description.itemClass = ItemClass::reviewFirst;
    description.priority = Priority::checkDependencies;
    description.summary = browser::aiModelSummary(appName_);
    description.consequence = browser::aiModelConsequence(appName_);
    // Appends to this description's own copy, which then holds three entries: known folder,
    // installation and model. The shared evidence_ is unchanged.
    description.evidence.push_back(ruleEvidence(browser::aiModelEvidence(), ruleIDs::onDeviceModel));
    description.uncertainty = {browser::aiModelUncertainty()};
    return description;
}

CandidateFactory::PathDescription BrowserCandidateTemplate::wholeCacheFolder(std::string path,
                                                                             const std::string& entry) const {
    // The entry is the path below Caches as the table spells it, so a nested one such as
    // "Google/Chrome" appears in the name with both parts.
    return removable(std::move(path), browser::cacheNameCacheFolder(entry), ruleIDs::verifiedBundleCache,
                     {Recreatability::Automatic{browser::cacheRecreatabilityAutomatic()}});
}

CandidateFactory::PathDescription BrowserCandidateTemplate::electronCache(std::string path,
                                                                          const std::string& folderName) const {
    // No profile in the name: these folders sit directly in the support folder.
    return removable(std::move(path), BrowserCacheTables::cacheLabel(folderName), ruleIDs::electronAppCache,
                     {Recreatability::Automatic{browser::cacheRecreatabilityNextRun(appName_)}});
}

CandidateFactory::PathDescription BrowserCandidateTemplate::updaterCache(std::string path) const {
    // Each updater folder gets the same name, so where a table row lists two of them, their
    // descriptions differ only in the path.
    return removable(std::move(path), browser::updaterCacheName(), ruleIDs::updaterDownloadCache,
                     {Recreatability::Redownload{browser::updaterCacheRecreatability()}});
}

CandidateFactory::PathDescription BrowserCandidateTemplate::profileDataRow(std::string path,
                                                                           const std::string& profile) const {
    // The path is the whole profile folder, including the caches already proposed from inside it;
    // the row is there to show the profile, not to offer it.
    return informationRow(std::move(path), browser::profileDataName(profile), browser::profileDataSummary(),
                          browser::profileDataConsequence(), browser::profileDataRecreatability(),
                          browser::profileDataEvidence());
}

CandidateFactory::PathDescription BrowserCandidateTemplate::toolProfileRow(std::string path) const {
    return informationRow(std::move(path), browser::toolProfileName(), browser::toolProfileSummary(appName_),
                          browser::toolProfileConsequence(), browser::toolProfileRecreatability(),
                          browser::toolProfileEvidence());
}

// Fills only what both kinds of row have in common. Item class, texts, recreatability and evidence
// are left to the caller, which must set them before the description goes out.
CandidateFactory::PathDescription BrowserCandidateTemplate::shared(std::string path, LocalizedMessage name) const {
    CandidateFactory::PathDescription description;
    description.provider = providerID;
    description.group = appName_;
    description.path = std::move(path);
    description.name = std::move(name);
    description.owner = LocalizedMessage::verbatim(appName_);
    description.requiredPermission = Permission::none;
    description.contentRole = ContentRole::generic;
    return description;
}

CandidateFactory::PathDescription BrowserCandidateTemplate::removable(std::string path, LocalizedMessage name,
                                                                      const RuleID& rule,
                                                                      Recreatability recreatability) const {
    CandidateFactory::PathDescription description = shared(std::move(path), std::move(name));
    description.itemClass = ItemClass::recreatable;
    description.priority = Priority::reviewFirst;
    description.summary = browser::cacheSummary(appName_);
    description.consequence = browser::cacheConsequence(appName_);
    description.recreatability = std::move(recreatability);
    // This has to be a copy: the next line changes the rule of its first entry, and the next
    // description must start from the unchanged list. front() is valid because the constructor
    // always stores two entries.
    description.evidence = evidence_;
    description.evidence.front().ruleID = rule;
    // Both ways of deleting are offered, with the Trash listed first.
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    description.owners = {owner_};
    return description;
}

// Sets neither deletion methods nor owners, and the evidence is the single profile data entry,
// without the installation finding. Measuring stops at depth 2; when that leaves a depth-limit gap
// in the inspection, BrowserAppScan::propose adds the note that the size is partial.
CandidateFactory::PathDescription BrowserCandidateTemplate::informationRow(std::string path, LocalizedMessage name,
                                                                           LocalizedMessage summary,
                                                                           LocalizedMessage consequence,
                                                                           LocalizedMessage recreatability,
                                                                           LocalizedMessage evidenceTitle) const {
    CandidateFactory::PathDescription description = shared(std::move(path), std::move(name));
    description.itemClass = ItemClass::protected_;
    description.summary = std::move(summary);
    description.consequence = std::move(consequence);
    description.recreatability = {Recreatability::NotRecreatable{std::move(recreatability)}};
    description.evidence = {ruleEvidence(std::move(evidenceTitle), ruleIDs::browserProfileData)};
    // Shallow: a large profile is never walked in full.
    description.measureOptions = MeasureOptions{.maxDepth = 2, .stallTimeout = 30};
    return description;
}

}  // namespace qm
