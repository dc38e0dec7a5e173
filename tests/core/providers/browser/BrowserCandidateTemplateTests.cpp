/*
 * Checks the descriptions built for one application's cache folders before they become candidates.
 * A template is made from a table row and a scan context; it prepares the application's evidence
 * and its process owner once, and the per-kind builders then combine these with their own rule,
 * texts and recreatability. Removable kinds are compared field by field against a table, including
 * the shared parts. The last test covers the information rows, which carry neither removal methods
 * nor owners and so cannot be offered for deletion.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/apps/StaticAppInventory.h"
#include "core/providers/browser/BrowserCacheTables.h"
#include "core/providers/browser/BrowserCandidateTemplate.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using PathDescription = CandidateFactory::PathDescription;

// Relies on the first row of the table, whose position the table test pins. Returning a reference
// is sound because the table outlives the call.
const KnownApp& chrome() { return BrowserCacheTables::knownApps().front(); }

// The inventory passed here decides whether the application counts as installed; an empty list
// stands for a machine without it. The other context fields keep their test defaults.
ScanContext contextWith(std::vector<InstalledApp> apps) {
    ScanContextFields fields = testing::contextFields("/home/tester");
    fields.apps = std::make_shared<StaticAppInventory>(std::move(apps));
    return ScanContext(std::move(fields));
}

const InstalledApp installedChrome{"com.google.Chrome", "Google Chrome", "131.0", "131.0.6778.86",
                                   "/Applications/Google Chrome.app"};

// Gives nothing both for a description without evidence and for a first entry without a rule. The
// emptiness test has to come first, since front() on an empty vector is undefined.
std::optional<std::string> firstRule(const PathDescription& description) {
    if (description.evidence.empty() || !description.evidence.front().ruleID) return std::nullopt;
    return description.evidence.front().ruleID->rawValue;
}

TEST(BrowserCandidateTemplateTest, AppEvidenceAndOwner) {
    const ScanContext context = contextWith({installedChrome});
    const BrowserCandidateTemplate found(chrome(), context);
    // The order is part of the contract: the folder rule comes first and the application line
    // second. Tests further down read index 1 as the application line.
    const std::vector<Evidence> expected{
        {LocalizedMessage("core.browser.evidence.knownCacheFolder", "Known cache folder for Google Chrome",
                          {LocalizedMessage::Argument::text("Google Chrome")}),
         std::nullopt,
         {EvidenceSource::Rule{}},
         Confidence::high,
         RuleID("A1")},
        {LocalizedMessage("core.browser.evidence.appInstalled", "Google Chrome 131.0 (131.0.6778.86) is installed",
                          {LocalizedMessage::Argument::text("Google Chrome"),
                           LocalizedMessage::Argument::message(LocalizedMessage::verbatim("131.0 (131.0.6778.86)"))}),
         LocalizedMessage::verbatim("/Applications/Google Chrome.app"),
         {EvidenceSource::Filesystem{}},
         Confidence::high,
         std::nullopt},
    };
    EXPECT_EQ(found.appEvidence(), expected);

    // Without an installed application the second entry stays but changes its meaning: confidence
    // falls from high to medium and the bundle path disappears from the detail.
    const BrowserCandidateTemplate missing(chrome(), contextWith({}));
    const Evidence notFound{LocalizedMessage("core.browser.evidence.appNotFound",
                                             "Google Chrome application bundle not found; folders may be left over",
                                             {LocalizedMessage::Argument::text("Google Chrome")}),
                            std::nullopt,
                            {EvidenceSource::Filesystem{}},
                            Confidence::medium,
                            std::nullopt};
    ASSERT_EQ(missing.appEvidence().size(), 2u);
    EXPECT_EQ(missing.appEvidence()[1], notFound);

    const ProcessOwner& owner = found.appOwner();
    EXPECT_EQ(owner.name, "Google Chrome");
    // The owner is described by its bundle fragment alone, with no process names. The trailing
    // slash makes the fragment stand for paths inside the bundle.
    EXPECT_TRUE(owner.processNames.empty());
    EXPECT_EQ(owner.pathFragments, std::vector<std::string>{"Google Chrome.app/"});
    EXPECT_EQ(owner.userID, context.user.uid);
    // A running application does not hold removal back; the action text announces instead that the
    // user will be asked to quit it.
    EXPECT_FALSE(owner.blocksRemoval);
    EXPECT_EQ(owner.action.english, "Quit Google Chrome before removal (you will be asked).");
}

// Every kind proposed for removal: its name, rule, class, priority, recreatability and texts.
TEST(BrowserCandidateTemplateTest, RemovableKinds) {
    const BrowserCandidateTemplate chromeTemplate(chrome(), contextWith({}));
    struct Case {
        std::string kind;
        // Stored as a function so that the description is built inside the loop, under the trace
        // that names its kind. The lambdas capture the template by reference, which works because
        // it lives until the end of the test.
        std::function<PathDescription()> build;
        std::string name;
        std::string rule;
        ItemClass itemClass;
        Priority priority;
        std::string recreatability;
        bool redownload;
        // Two entries are the folder's rule and the application line; the model adds a third of
        // its own.
        std::size_t evidenceCount;
    };
    // Shared by both profile caches and the electron cache. The other kinds have wording of their
    // own.
    const std::string nextRun = "Yes — rebuilt automatically the next time Google Chrome runs.";
    // Known folders appear under their label with the profile added, so "Code Cache" in "Profile
    // 1" becomes "Code cache (Profile 1 profile)", while a whole cache folder keeps its relative
    // path. The model is the one kind here classed as reviewFirst with dependencies to check; the
    // rest are recreatable.
    const std::vector<Case> cases{
        {"support profile cache", [&] { return chromeTemplate.supportProfileCache("/p", "Code Cache", "Profile 1"); },
         "Code cache (Profile 1 profile)", "A1", ItemClass::recreatable, Priority::reviewFirst, nextRun, false, 2},
        {"caches profile cache", [&] { return chromeTemplate.cachesProfileCache("/p", "Cache", "Default"); },
         "Page cache (Default profile)", "A1", ItemClass::recreatable, Priority::reviewFirst, nextRun, false, 2},
        {"top-level cache", [&] { return chromeTemplate.topLevelCache("/p", "GPUPersistentCache"); }, "GPU cache", "A2",
         ItemClass::recreatable, Priority::reviewFirst, "Yes — rebuilt or re-downloaded automatically.", false, 2},
        {"model", [&] { return chromeTemplate.aiModel("/p"); }, "On-device AI model", "A1", ItemClass::reviewFirst,
         Priority::checkDependencies, "Yes — Google Chrome downloads it again when the feature is used.", true, 3},
        {"whole cache folder", [&] { return chromeTemplate.wholeCacheFolder("/p", "Google/Chrome"); },
         "Cache folder (Google/Chrome)", "A5", ItemClass::recreatable, Priority::reviewFirst,
         "Yes — rebuilt automatically.", false, 2},
        {"electron cache", [&] { return chromeTemplate.electronCache("/p", "CachedExtensionVSIXs"); },
         "Cached extension packages", "A4", ItemClass::recreatable, Priority::reviewFirst, nextRun, false, 2},
        {"updater cache", [&] { return chromeTemplate.updaterCache("/p"); }, "Updater download cache", "A3",
         ItemClass::recreatable, Priority::reviewFirst, "Yes — the updater downloads packages again when needed.", true,
         2},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.kind);
        const PathDescription description = entry.build();
        EXPECT_EQ(description.provider, ProviderID("browserCaches"));
        EXPECT_EQ(description.group, "Google Chrome");
        EXPECT_EQ(description.path, "/p");
        EXPECT_EQ(description.owner, LocalizedMessage::verbatim("Google Chrome"));
        EXPECT_EQ(description.name.english, entry.name);
        EXPECT_EQ(firstRule(description), entry.rule);
        EXPECT_EQ(description.itemClass, entry.itemClass);
        EXPECT_EQ(description.priority, entry.priority);
        EXPECT_EQ(description.recreatability.message().english, entry.recreatability);
        // The text alone does not tell a download from a local rebuild, so the stored alternative
        // is checked too. It is Redownload for the model and the updater cache.
        EXPECT_EQ(std::holds_alternative<Recreatability::Redownload>(description.recreatability.value),
                  entry.redownload);
        // Fatal, because the next check reads index 1.
        ASSERT_EQ(description.evidence.size(), entry.evidenceCount);
        // The application line is passed on unchanged. Just the first entry differs in its rule
        // from kind to kind.
        EXPECT_EQ(description.evidence[1], chromeTemplate.appEvidence()[1]);
        // Moving to the trash is listed ahead of permanent deletion, and the comparison covers
        // that order.
        EXPECT_EQ(description.methods,
                  (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}}));
        EXPECT_EQ(description.owners, std::vector<ProcessOwner>{chromeTemplate.appOwner()});
        // Removable folders set no measuring limits, unlike the information rows tested at the
        // end.
        EXPECT_FALSE(description.measureOptions.has_value());
        EXPECT_TRUE(description.restrictions.empty());
        EXPECT_TRUE(description.protectionExemptions.empty());
        EXPECT_TRUE(description.preconditions.empty());
        EXPECT_EQ(description.requiredPermission, Permission::none);
        EXPECT_EQ(description.contentRole, ContentRole::generic);
    }
    // The application's own list keeps the rule it was built with.
    EXPECT_EQ(chromeTemplate.appEvidence().front().ruleID, RuleID("A1"));
}

TEST(BrowserCandidateTemplateTest, CacheTextsNameTheApplication) {
    const BrowserCandidateTemplate chromeTemplate(chrome(), contextWith({}));
    const PathDescription cache = chromeTemplate.topLevelCache("/p", "GPUCache");
    EXPECT_EQ(cache.summary.english,
              "This folder holds data Google Chrome saves to load faster. It is rebuilt automatically.");
    EXPECT_EQ(cache.consequence.english,
              "Google Chrome loads a little slower once; nothing you saved, logged into or bookmarked is affected.");
    // Cache folders state no doubt, whereas the model below carries one, because whether its
    // feature is needed is left to the user.
    EXPECT_TRUE(cache.uncertainty.empty());

    const PathDescription model = chromeTemplate.aiModel("/p");
    EXPECT_EQ(model.summary.english,
              "A downloaded machine-learning model used by Google Chrome's built-in AI features.");
    EXPECT_EQ(model.consequence.english,
              "Built-in AI features stop working until Google Chrome downloads the model again (a large download).");
    EXPECT_EQ(model.uncertainty, std::vector<LocalizedMessage>{LocalizedMessage(
                                     "core.browser.aiModel.uncertainty",
                                     "Whether you rely on the built-in AI feature is your call.", {})});
    // The model holds two folder rules: A1 in its first entry, as the table above expects, and A7
    // in its last. Code that looks at the first rule alone sees A1.
    EXPECT_EQ(model.evidence.back(),
              (Evidence{LocalizedMessage("core.browser.aiModel.evidence", "Model weights folder", {}),
                        std::nullopt,
                        {EvidenceSource::Rule{}},
                        Confidence::high,
                        RuleID("A7")}));
}

TEST(BrowserCandidateTemplateTest, RulesFollowTheFolderName) {
    const BrowserCandidateTemplate chromeTemplate(chrome(), contextWith({}));
    // Cache and Code Cache give A1 and the remaining names give A2. "Media" is in none of the
    // cache lists and still gets A2, which shows that A2 is the fallback rather than a match on
    // known names.
    const std::vector<std::pair<std::string, std::string>> profileCaches{
        {"Cache", "A1"},           {"Code Cache", "A1"},    {"GPUCache", "A2"},    {"DawnGraphiteCache", "A2"},
        {"DawnWebGPUCache", "A2"}, {"GrShaderCache", "A2"}, {"ShaderCache", "A2"}, {"GraphiteDawnCache", "A2"},
        {"Media", "A2"},
    };
    for (const auto& [folder, rule] : profileCaches) {
        EXPECT_EQ(firstRule(chromeTemplate.supportProfileCache("/p", folder, "Default")), rule) << folder;
    }
    // Runs over the real list, so a folder added there is tested at once. It is expected to be A2
    // unless it is named as a download here.
    for (const std::string& folder : BrowserCacheTables::topLevelCacheFolders()) {
        const bool download = folder == "component_crx_cache" || folder == "extensions_crx_cache";
        EXPECT_EQ(firstRule(chromeTemplate.topLevelCache("/p", folder)), download ? "A3" : "A2") << folder;
    }
    // A caches-folder profile cache is A1 whatever its name.
    EXPECT_EQ(firstRule(chromeTemplate.cachesProfileCache("/p", "Code Cache", "Profile 2")), "A1");
}

TEST(BrowserCandidateTemplateTest, InformationRowsAreNeverOffered) {
    // Index 10 is the eleventh row. The fatal name check stops the test if the table is reordered,
    // before texts are compared for the wrong application.
    const KnownApp& code = BrowserCacheTables::knownApps()[10];
    ASSERT_EQ(code.name, "Visual Studio Code");
    // One application is installed and the other is not, yet both rows must end up with a single
    // evidence entry: the installation line is left out of information rows.
    const BrowserCandidateTemplate chromeTemplate(chrome(), contextWith({installedChrome}));
    const BrowserCandidateTemplate codeTemplate(code, contextWith({}));
    struct Case {
        PathDescription description;
        std::string name;
        std::string summary;
        std::string consequence;
        std::string recreatability;
        std::string evidence;
    };
    const std::vector<Case> cases{
        {chromeTemplate.profileDataRow("/p", "Profile 3"),
         "Profile data (Profile 3): cookies, logins, history, bookmarks, extensions, site storage",
         "Your signed-in sessions, passwords, history, bookmarks, extensions and offline site data live here.",
         "Removing an unused tool's whole profile is a separate, explicit action; it is never part of cache cleanup.",
         "No — this is your data.", "Browser profile, not a cache"},
        {codeTemplate.toolProfileRow("/p"), "Settings, extensions and workspace state",
         "Your settings, extensions and history for Visual Studio Code.",
         "Removing a whole unused tool profile is a separate explicit action.", "No — this is your configuration.",
         "Tool profile, not a cache"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.description.name.english, row.name);
        EXPECT_EQ(row.description.summary.english, row.summary);
        EXPECT_EQ(row.description.consequence.english, row.consequence);
        // Both rows hold the user's own data, so the stored alternative must say that it cannot be
        // recreated, not just the text.
        EXPECT_TRUE(std::holds_alternative<Recreatability::NotRecreatable>(row.description.recreatability.value));
        EXPECT_EQ(row.description.recreatability.message().english, row.recreatability);
        // The protected class, the absent priority, and the empty method and owner lists checked
        // below belong together. With a method present, the row would look like something that can
        // be removed.
        EXPECT_EQ(row.description.itemClass, ItemClass::protected_);
        EXPECT_FALSE(row.description.priority.has_value());
        // Fatal, since the checks below call front() on this list.
        ASSERT_EQ(row.description.evidence.size(), 1u);
        EXPECT_EQ(row.description.evidence.front().title.english, row.evidence);
        EXPECT_EQ(row.description.evidence.front().source, EvidenceSource{EvidenceSource::Rule{}});
        EXPECT_EQ(row.description.evidence.front().confidence, Confidence::high);
        EXPECT_EQ(row.description.evidence.front().ruleID, RuleID("A6"));
        EXPECT_TRUE(row.description.methods.empty());
        EXPECT_TRUE(row.description.owners.empty());
        EXPECT_TRUE(row.description.uncertainty.empty());
        // Profiles are measured with a depth limit of 2 and a stall timeout of 30, whereas the
        // removable kinds leave these options unset.
        EXPECT_EQ(row.description.measureOptions, (MeasureOptions{.maxDepth = 2, .stallTimeout = 30}));
    }
}

}  // namespace
}  // namespace qm
