/*
 * Checks how CandidateFactory hands special items to outside rule checkers and merges their
 * answers into a candidate. Two fakes stand for those checkers: one recognises a cleanup unit, the
 * other a plug-in bundle, each at a path the test sets. SetUp gives both fakes their answers and
 * puts them into the context; a test builds a candidate, may change an answer, and then calls
 * reinspect with the same context. The fakes also record what they were asked, which shows when
 * and with which data the factory consulted them.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "core/scan/CandidateFactory.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/FakeRuleChecking.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::contextFields;

// Builds evidence with the source and confidence the factory is expected to use for a rule's
// facts. The rule id is part of the comparison, so the same text under another id does not match.
Evidence fact(const std::string& text, const std::string& rule) {
    return Evidence{
        LocalizedMessage::verbatim(text), std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::high, RuleID(rule)};
}

// Searches by full equality, for tests that care whether an entry is present and not what else is
// in the list.
bool has(const std::vector<Evidence>& evidence, const Evidence& entry) {
    return std::ranges::find(evidence, entry) != evidence.end();
}

bool has(const std::vector<Restriction>& restrictions, const Restriction& restriction) {
    return std::ranges::find(restrictions, restriction) != restrictions.end();
}

// The name serves both as the label and as the process name to match, so two calls with the same
// name give equal owners.
ProcessOwner owner(const std::string& name) {
    return ProcessOwner{name, {name}, {}, std::nullopt, std::nullopt, std::nullopt, false, "Quit " + name + "."};
}

// Items that a verified rule or the plug-in rules recognise: the factory and re-inspection
// hand them to those rules and take their answers.
class RuleUnitAndPluginTargetTest : public ::testing::Test {
protected:
    // Gives each fake a blocker, a fact and evidence, so a test can follow each kind of answer to
    // its place in the candidate.
    void SetUp() override {
        tree.file("home/.maestro/cache/a.bin", 10);
        tree.file("home/.maestro/cache/b.bin", 20);
        tree.file("home/plugins/X.component/Contents/Info.plist", 30);
        rules->unitAt = CleanupUnit{CleanupRuleKind::maestroDriverCache, unitPath, {CleanupUnit::MaestroCache{}}};
        rules->ruleOwners = {owner("maestro")};
        rules->answer.blockerMessages = {LocalizedMessage::verbatim("A driver is still in use.")};
        rules->answer.factMessages = {LocalizedMessage::verbatim("Only driver builds inside.")};
        rules->answer.evidence = CleanupRuleEvidence{};
        rules->answer.evidence->rule = CleanupRuleKind::maestroDriverCache;
        rules->answer.evidence->root = unitPath;
        plugins->targetPath = bundlePath;
        plugins->review.blockers = {LocalizedMessage::verbatim("A host is running.")};
        plugins->review.facts = {LocalizedMessage::verbatim("The bundle is signed.")};
        plugins->review.evidence = PluginBundleEvidence{};
        plugins->review.evidence->bundle = "X.component";
        plugins->review.summary = PluginBundleSummary{};
        plugins->review.summary->root = home + "/plugins";
        // The context shares the two fakes with the fixture. Tests can therefore change an answer
        // between the scan and the second look without building a new context.
        auto fields = contextFields(home);
        fields.cleanupRules = rules;
        fields.pluginRules = plugins;
        context.emplace(std::move(fields));
    }

    // Offers Trash and permanent deletion, so a test can see that the factory narrows the methods.
    // The source's own evidence deliberately uses the rule id "HS2", the same one the cleanup
    // rule's facts receive.
    CandidateFactory::PathDescription described(const std::string& path, ProviderID source) const {
        CandidateFactory::PathDescription description;
        description.provider = std::move(source);
        description.path = path;
        description.itemClass = ItemClass::recreatable;
        description.priority = Priority::reviewFirst;
        description.recreatability = {Recreatability::Unknown{}};
        description.evidence = {fact("The source's own finding.", "HS2")};
        description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
        description.owners = {owner("tool")};
        return description;
    }

    testing::FixtureTree tree;
    std::string home = tree.path("home").string();
    std::string unitPath = home + "/.maestro/cache";
    std::string bundlePath = home + "/plugins/X.component";
    std::shared_ptr<testing::FakeCleanupRules> rules = std::make_shared<testing::FakeCleanupRules>();
    std::shared_ptr<testing::FakePluginRules> plugins = std::make_shared<testing::FakePluginRules>();
    // Optional because it can only be built in SetUp, once the fakes have been filled.
    std::optional<ScanContext> context;
};

// Follows one unit through the factory: permanent deletion is removed from the methods, the rule's
// owner is added after the source's, its fact becomes evidence, and its blocker becomes an
// exclusion that ends the recommendation.
TEST_F(RuleUnitAndPluginTargetTest, FactoryAssessesARuleUnitByItsRule) {
    const auto candidate =
        CandidateFactory::makePathCandidate(described("~/.maestro/cache", "hiddenHomeCleanup"), *context);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(candidate->availableMethods, (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}}));
    EXPECT_EQ(candidate->owners(), (std::vector<ProcessOwner>{owner("tool"), owner("maestro")}));
    EXPECT_EQ(candidate->inspection()->role, ContentRole::buildOutput);
    ASSERT_EQ(rules->assessedManifests.size(), 1u);
    // The rule must receive the list of files that were walked; an empty list would leave it
    // nothing to judge.
    EXPECT_TRUE(rules->assessedManifests[0].contains("a.bin"));
    EXPECT_TRUE(has(candidate->evidence, fact("Only driver builds inside.", "HS2")));
    EXPECT_TRUE(has(candidate->restrictions(),
                    {Restriction::Excluded{LocalizedMessage::verbatim("A driver is still in use.")}}));
    EXPECT_EQ(candidate->cleanupRule(), rules->answer.evidence);
    EXPECT_FALSE(candidate->isRecommended);
}

// After a second look only the latest answer may count. The owners are worked out again too, and
// "maestro" must not be added twice.
TEST_F(RuleUnitAndPluginTargetTest, ReinspectionReplacesTheRulesFactsAndKeepsOwnersOnce) {
    const auto before =
        CandidateFactory::makePathCandidate(described("~/.maestro/cache", "hiddenHomeCleanup"), *context);
    ASSERT_TRUE(before.has_value());
    rules->answer.factMessages = {LocalizedMessage::verbatim("Checked again.")};
    // Makes the new evidence differ from the old, so the comparison below cannot pass with what
    // the candidate already carried.
    rules->answer.evidence->fingerprint = "again";
    const auto after = CandidateFactory::reinspect(*before, *context);
    EXPECT_EQ(after.owners(), (std::vector<ProcessOwner>{owner("tool"), owner("maestro")}));
    EXPECT_FALSE(has(after.evidence, fact("Only driver builds inside.", "HS2")));
    // The source's own finding goes as well, because evidence is replaced by rule id and it shares
    // "HS2" with the rule's facts.
    EXPECT_FALSE(has(after.evidence, fact("The source's own finding.", "HS2")));
    EXPECT_TRUE(has(after.evidence, fact("Checked again.", "HS2")));
    EXPECT_EQ(after.cleanupRule(), rules->answer.evidence);
    // One assessment came from the factory and one from reinspect, so the rule is asked again with
    // a new file list and not answered from memory.
    ASSERT_EQ(rules->assessedManifests.size(), 2u);
    EXPECT_TRUE(rules->assessedManifests[1].contains("b.bin"));
    EXPECT_EQ(after.inspection()->role, ContentRole::buildOutput);
    EXPECT_FALSE(after.isRecommended);
}

TEST_F(RuleUnitAndPluginTargetTest, PluginTargetIsAssessedByThePluginRules) {
    const auto candidate =
        CandidateFactory::makePathCandidate(described("~/plugins/X.component", "pluginCleaner"), *context);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(candidate->restrictions(),
              (std::vector<Restriction>{{Restriction::Excluded{LocalizedMessage::verbatim("A host is running.")}}}));
    // A recognised bundle is judged by its own review and not by the zone test, which would
    // otherwise hold back the very items the plug-in rules handle.
    EXPECT_TRUE(plugins->zoneTestsOnDisk.empty());
    EXPECT_EQ(candidate->inspection()->role, ContentRole::pluginBundle);
    EXPECT_TRUE(has(candidate->evidence, fact("The bundle is signed.", "PC")));
    EXPECT_EQ(candidate->pluginBundle(), plugins->review.evidence);
    EXPECT_EQ(candidate->pluginSummary(), plugins->review.summary);
    ASSERT_EQ(plugins->assessedIdentities.size(), 1u);
    // The rules must be given the identity stored in the candidate, so that their verdict belongs
    // to the same item on disk.
    EXPECT_EQ(plugins->assessedIdentities[0], candidate->identity);
    EXPECT_EQ(candidate->availableMethods, (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}}));

    // Only the fact changes. The old one must disappear from the evidence and the new one take its
    // place under the same id, "PC".
    plugins->review.facts = {LocalizedMessage::verbatim("Signed, checked again.")};
    const auto after = CandidateFactory::reinspect(*candidate, *context);
    EXPECT_FALSE(has(after.evidence, fact("The bundle is signed.", "PC")));
    EXPECT_TRUE(has(after.evidence, fact("Signed, checked again.", "PC")));
    EXPECT_EQ(after.pluginBundle(), plugins->review.evidence);
}

// The bundle was a target when scanned and is none afterwards. Its evidence is dropped and an
// exclusion added, while the summary stays so that the item can still be described.
TEST_F(RuleUnitAndPluginTargetTest, ReinspectionOfAnItemThatIsNoTargetDropsItsBundleEvidence) {
    auto candidate = CandidateFactory::makePathCandidate(described("~/plugins/X.component", "pluginCleaner"), *context);
    ASSERT_TRUE(candidate.has_value());
    plugins->targetPath.reset();
    const auto after = CandidateFactory::reinspect(*candidate, *context);
    EXPECT_FALSE(after.pluginBundle().has_value());
    EXPECT_EQ(after.pluginSummary(), plugins->review.summary);
    EXPECT_TRUE(
        has(after.restrictions(), {Restriction::Excluded{L::core::provider::restrictionNotRecognisedPluginBundle()}}));
}

// The first zone that holds an item back is the one named, the plug-in folders before the rules'
// locations as removal asks them.
TEST_F(RuleUnitAndPluginTargetTest, ZonesHoldItemsOfEverySourceBackAndReinspectionComparesOnDisk) {
    // Both checkers object to the same folder, yet the expected list has one entry, the plug-in
    // one. Joining the two or swapping their order would fail here.
    rules->zone = LocalizedMessage::verbatim("It lies in a rule's location.");
    plugins->zone = LocalizedMessage::verbatim("It holds a plug-in folder.");
    tree.file("home/stuff/file", 5);
    const auto candidate = CandidateFactory::makePathCandidate(described("~/stuff", "largeLocations"), *context);
    ASSERT_TRUE(candidate.has_value());
    const std::vector<Restriction> zones{{Restriction::Excluded{*plugins->zone}}};
    EXPECT_EQ(candidate->restrictions(), zones);
    // The recorded flag is false while scanning and true on the second look, so the comparison on
    // disk is made only by reinspect.
    EXPECT_EQ(plugins->zoneTestsOnDisk, std::vector<bool>{false});
    const auto after = CandidateFactory::reinspect(*candidate, *context);
    EXPECT_EQ(after.restrictions(), zones);
    EXPECT_EQ(plugins->zoneTestsOnDisk, (std::vector<bool>{false, true}));
    EXPECT_FALSE(after.isSelectable());
}

}  // namespace
}  // namespace qm
