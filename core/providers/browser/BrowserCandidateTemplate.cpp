#include "core/providers/browser/BrowserCandidateTemplate.h"

#include "core/catalog/L.h"
#include "core/providers/browser/BrowserCacheTables.h"

namespace qm {

namespace {

namespace browser = L::core::browser;

Evidence ruleEvidence(LocalizedMessage title, const RuleID& rule) {
    return Evidence{std::move(title), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, rule};
}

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

BrowserCandidateTemplate::BrowserCandidateTemplate(const KnownApp& app, const ScanContext& context)
    : appName_(app.name),
      owner_(CandidateFactory::appOwner(context, app.name, app.executableFragments)),
      evidence_{ruleEvidence(browser::evidenceKnownCacheFolder(app.name), "A1"),
                installationEvidence(app.name, context)} {}

CandidateFactory::PathSpec BrowserCandidateTemplate::supportProfileCache(std::string path,
                                                                         const std::string& folderName,
                                                                         const std::string& profile) const {
    const bool pageOrCode = contains(folderName, "Cache") && !contains(folderName, "GPU") &&
                            !contains(folderName, "Shader") && !contains(folderName, "Dawn");
    return profileCache(std::move(path), folderName, profile, pageOrCode ? "A1" : "A2");
}

CandidateFactory::PathSpec BrowserCandidateTemplate::cachesProfileCache(std::string path, const std::string& folderName,
                                                                        const std::string& profile) const {
    return profileCache(std::move(path), folderName, profile, "A1");
}

CandidateFactory::PathSpec BrowserCandidateTemplate::profileCache(std::string path, const std::string& folderName,
                                                                  const std::string& profile,
                                                                  const RuleID& rule) const {
    return removable(std::move(path),
                     browser::cacheNameWithProfile(BrowserCacheTables::cacheLabel(folderName), profile), rule,
                     {Recreatability::Automatic{browser::cacheRecreatabilityNextRun(appName_)}});
}

CandidateFactory::PathSpec BrowserCandidateTemplate::topLevelCache(std::string path,
                                                                   const std::string& folderName) const {
    return removable(std::move(path), BrowserCacheTables::cacheLabel(folderName),
                     contains(folderName, "crx") ? "A3" : "A2",
                     {Recreatability::Automatic{browser::cacheRecreatabilityRebuiltOrRedownloaded()}});
}

CandidateFactory::PathSpec BrowserCandidateTemplate::aiModel(std::string path) const {
    // The first entry keeps the known-folder rule; the model's own rule comes in an entry of its own.
    CandidateFactory::PathSpec spec = removable(std::move(path), browser::aiModelName(), "A1",
                                                {Recreatability::Redownload{browser::aiModelRecreatability(appName_)}});
    spec.itemClass = ItemClass::reviewFirst;
    spec.priority = Priority::checkDependencies;
    spec.summary = browser::aiModelSummary(appName_);
    spec.consequence = browser::aiModelConsequence(appName_);
    spec.evidence.push_back(ruleEvidence(browser::aiModelEvidence(), "A7"));
    spec.uncertainty = {browser::aiModelUncertainty()};
    return spec;
}

CandidateFactory::PathSpec BrowserCandidateTemplate::wholeCacheFolder(std::string path,
                                                                      const std::string& entry) const {
    return removable(std::move(path), browser::cacheNameCacheFolder(entry), "A5",
                     {Recreatability::Automatic{browser::cacheRecreatabilityAutomatic()}});
}

CandidateFactory::PathSpec BrowserCandidateTemplate::electronCache(std::string path,
                                                                   const std::string& folderName) const {
    return removable(std::move(path), BrowserCacheTables::cacheLabel(folderName), "A4",
                     {Recreatability::Automatic{browser::cacheRecreatabilityNextRun(appName_)}});
}

CandidateFactory::PathSpec BrowserCandidateTemplate::updaterCache(std::string path) const {
    return removable(std::move(path), browser::updaterCacheName(), "A3",
                     {Recreatability::Redownload{browser::updaterCacheRecreatability()}});
}

CandidateFactory::PathSpec BrowserCandidateTemplate::profileDataRow(std::string path,
                                                                    const std::string& profile) const {
    return informationRow(std::move(path), browser::profileDataName(profile), browser::profileDataSummary(),
                          browser::profileDataConsequence(), browser::profileDataRecreatability(),
                          browser::profileDataEvidence());
}

CandidateFactory::PathSpec BrowserCandidateTemplate::toolProfileRow(std::string path) const {
    return informationRow(std::move(path), browser::toolProfileName(), browser::toolProfileSummary(appName_),
                          browser::toolProfileConsequence(), browser::toolProfileRecreatability(),
                          browser::toolProfileEvidence());
}

CandidateFactory::PathSpec BrowserCandidateTemplate::shared(std::string path, LocalizedMessage name) const {
    CandidateFactory::PathSpec spec;
    spec.provider = providerID;
    spec.group = appName_;
    spec.path = std::move(path);
    spec.name = std::move(name);
    spec.owner = LocalizedMessage::verbatim(appName_);
    spec.requiredPermission = Permission::none;
    spec.contentRole = ContentRole::generic;
    return spec;
}

CandidateFactory::PathSpec BrowserCandidateTemplate::removable(std::string path, LocalizedMessage name,
                                                               const RuleID& rule,
                                                               Recreatability recreatability) const {
    CandidateFactory::PathSpec spec = shared(std::move(path), std::move(name));
    spec.itemClass = ItemClass::recreatable;
    spec.priority = Priority::reviewFirst;
    spec.summary = browser::cacheSummary(appName_);
    spec.consequence = browser::cacheConsequence(appName_);
    spec.recreatability = std::move(recreatability);
    spec.evidence = evidence_;
    spec.evidence.front().ruleID = rule;
    spec.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    spec.owners = {owner_};
    return spec;
}

CandidateFactory::PathSpec BrowserCandidateTemplate::informationRow(std::string path, LocalizedMessage name,
                                                                    LocalizedMessage summary,
                                                                    LocalizedMessage consequence,
                                                                    LocalizedMessage recreatability,
                                                                    LocalizedMessage evidenceTitle) const {
    CandidateFactory::PathSpec spec = shared(std::move(path), std::move(name));
    spec.itemClass = ItemClass::protected_;
    spec.summary = std::move(summary);
    spec.consequence = std::move(consequence);
    spec.recreatability = {Recreatability::NotRecreatable{std::move(recreatability)}};
    spec.evidence = {ruleEvidence(std::move(evidenceTitle), "A6")};
    // Shallow: a large profile is never walked in full.
    spec.measureOptions = MeasureOptions(2, 512, std::nullopt, std::nullopt, 30, false);
    return spec;
}

}  // namespace qm
