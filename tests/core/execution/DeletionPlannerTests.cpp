#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/execution/DeletionPlanner.h"
#include "support/DeletionMethods.h"
#include "tests/core/execution/PlanRulesFakes.h"

namespace qm {
namespace {

using testing::permanent;
using testing::trash;

const Timestamp now = Timestamp{} + std::chrono::seconds(1767323045);

ProtectionRule pathRule(std::string id, ProtectionMatcher matcher, std::string reason) {
    return ProtectionRule{std::move(id), ProtectionCategory::musicProduction, std::move(matcher),
                          LocalizedMessage::verbatim(std::move(reason))};
}

ProtectionEngine engine() {
    return ProtectionEngine(
        ProtectionProfile{
            "Studio",
            {pathRule("music", ProtectionMatcher{ProtectionMatcher::PathPrefix{"/Users/a/Music"}}, "Music library"),
             pathRule("keep", ProtectionMatcher{ProtectionMatcher::ExactPath{"/Users/a/Work/keep"}}, "Work to keep")}},
        {}, "/Users/a");
}

ContentInspection inspection(ContentRole role = ContentRole::generic) {
    ContentInspection result;
    result.entryCount = 3;
    result.digest = "d-3";
    result.inspectedAt = now;
    result.role = role;
    return result;
}

FileIdentity fileIdentity(FileType type = FileType::regular) {
    FileIdentity identity;
    identity.device = 1;
    identity.inode = 9;
    identity.fileType = type;
    identity.modificationTime = 1700000000;
    return identity;
}

// A path candidate the planner accepts as it is: a folder, inspected, with an identity.
Candidate pathCandidate(const std::string& path, const std::string& name, std::string provider = "developmentCaches") {
    CandidateFields fields;
    fields.providerID = ProviderID(std::move(provider));
    fields.kind = CandidateKind{CandidateKind::Path{path}};
    fields.name = LocalizedMessage::verbatim(name);
    fields.location = path;
    fields.itemClass = ItemClass::recreatable;
    fields.availableMethods = {trash, permanent};
    fields.identity = fileIdentity(FileType::directory);
    fields.inspection = inspection();
    fields.discoveredAt = now;
    return Candidate(std::move(fields));
}

template <class Change>
Candidate changed(Candidate candidate, Change change) {
    change(candidate);
    return candidate;
}

Candidate dockerImage(const std::string& id) {
    CandidateFields fields;
    fields.providerID = "docker";
    fields.kind = CandidateKind{CandidateKind::DockerImage{id}};
    fields.name = LocalizedMessage::verbatim("image " + id);
    fields.itemClass = ItemClass::reviewFirst;
    fields.availableMethods = {DeletionMethod{DeletionMethod::DockerRemoveImage{id}}};
    fields.size = SizeMeasurement::reportedByTool(std::nullopt, 5000);
    return Candidate(std::move(fields));
}

DeletionPlanner planner() {
    DeletionPlanner result{engine(), trash};
    result.pluginRules = std::make_shared<testing::FakePlanPluginRules>();
    result.cleanupRules = std::make_shared<testing::FakePlanCleanupRules>();
    return result;
}

std::set<CandidateID> idsOf(const std::vector<Candidate>& candidates) {
    std::set<CandidateID> ids;
    for (const auto& candidate : candidates) ids.insert(candidate.id);
    return ids;
}

using Texts = std::vector<std::pair<std::string, std::string>>;

Texts textsOf(const std::vector<PlanRejection>& rejections) {
    Texts texts;
    for (const auto& rejection : rejections) texts.emplace_back(rejection.name.english, rejection.reason.english);
    return texts;
}

std::vector<std::string> namesOf(const std::vector<PlanItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.name.english);
    return names;
}

const std::string plugins = "/Users/a/Library/Audio/Plug-Ins/";

PluginBundleEvidence bundleEvidence() { return PluginBundleEvidence{}; }

// One selection that meets every reason the planner gives, each on its own candidate.
TEST(DeletionPlannerTest, EveryRefusalReasonInOnePlan) {
    auto deciding = planner();
    deciding.cleanupBrake =
        CleanupBrake{std::nullopt, {{ProviderID("braked"), "Removals from this source are paused."}}};
    deciding.pluginContext = PlanKeepContext{std::string(64, 'f'), {{PluginFormat::au, "Needed by Logic Pro"}}};
    const auto pluginBundle = [](const std::string& path, const std::string& name) {
        return changed(pathCandidate(path, name, "pluginCleaner"), [](Candidate& c) {
            c.editRare().pluginBundle = bundleEvidence();
            c.editRare().inspection = inspection(ContentRole::pluginBundle);
            c.availableMethods = {trash};
        });
    };
    const auto hiddenUnit = [](const std::string& path, const std::string& name) {
        return changed(pathCandidate(path, name, "hiddenHomeCleanup"), [](Candidate& c) {
            c.editRare().cleanupRule = CleanupRuleEvidence{};
            c.editRare().inspection = inspection(ContentRole::dependencyTree);
            c.availableMethods = {trash};
        });
    };
    auto duplicate = changed(pathCandidate("/Users/a/Dup/copy.txt", "copy.txt"), [](Candidate& c) {
        c.editRare().duplicate = DuplicateInfo{"/Users/a/Keep/orig.txt", {}, std::string(64, '0'), {}, now};
    });
    std::vector<ContentInspection> incomplete(1, inspection());
    incomplete[0].gaps = {InspectionGap{InspectionGap::AccessDenied{2}}, InspectionGap{InspectionGap::DepthLimit{64}}};

    const std::vector<Candidate> candidates{
        changed(pathCandidate("/Users/a/r02", "r02"), [](Candidate& c) { c.itemClass = ItemClass::notInspected; }),
        changed(pathCandidate("/Users/a/r03a", "r03a"),
                [](Candidate& c) {
                    c.editRare().protection = ProtectionDecision{true, {"p"}, {"Photos library"}, {}};
                }),
        changed(pathCandidate("/Users/a/r03b", "r03b"),
                [](Candidate& c) {
                    c.editRare().protection = ProtectionDecision{true, {}, {}, {}};
                }),
        changed(pathCandidate("/Users/a/r04", "r04"),
                [](Candidate& c) {
                    c.editRare().restrictions = {
                        Restriction{Restriction::RunningProcess{"node", 7, {}}},
                        Restriction{Restriction::Dependency{"Needed by the project in ~/src."}}};
                }),
        changed(pluginBundle(plugins + "VST3/p1.vst3", "p1"), [](Candidate& c) { c.providerID = "developmentCaches"; }),
        changed(pluginBundle(plugins + "VST3/p2.vst3", "p2"), [](Candidate& c) { c.availableMethods = {permanent}; }),
        changed(pluginBundle(plugins + "VST3/p3.vst3", "p3"), [](Candidate& c) { c.editRare().pluginBundle.reset(); }),
        changed(pluginBundle(plugins + "VST3/p4.vst3", "p4"),
                [](Candidate& c) { c.editRare().inspection = inspection(); }),
        changed(pluginBundle(plugins + "VST3/p5.vst3", "p5"),
                [](Candidate& c) { c.editRare().inspection.edit().reviewCount = 1; }),
        pluginBundle(plugins + "Components/p7.component", "p7"),
        pathCandidate("/Users/a/Library/Audio", "q1"),
        changed(pathCandidate("/Users/a/Downloads/q2", "q2"),
                [](Candidate& c) { c.editRare().inspection = inspection(ContentRole::pluginBundle); }),
        pathCandidate("/Users/a/Music/r06", "r06"),
        pathCandidate("/System/Library/Caches/r07", "r07"),
        pathCandidate("/Users/a/Work", "r08"),
        changed(pathCandidate("/Users/a/r09", "r09"), [](Candidate& c) { c.availableMethods.clear(); }),
        changed(pathCandidate("/Users/a/r10", "r10"), [](Candidate& c) { c.providerID = "braked"; }),
        pathCandidate("/Users/a/.hs/a1/inner", "R1"),
        changed(hiddenUnit("/Users/a/.hs/a3", "R3"), [](Candidate& c) { c.providerID = "developmentCaches"; }),
        changed(hiddenUnit("/Users/a/.hs/a4", "R4"), [](Candidate& c) { c.availableMethods = {permanent}; }),
        changed(hiddenUnit("/Users/a/.hs/a5", "R5"), [](Candidate& c) { c.editRare().cleanupRule.reset(); }),
        hiddenUnit("/Users/a/.hs/b6", "R6"),
        changed(pathCandidate("/Users/a/r12", "r12"), [](Candidate& c) { c.identity.reset(); }),
        changed(pathCandidate("/Users/a/r13a", "r13a"), [&](Candidate& c) { c.editRare().inspection = incomplete[0]; }),
        changed(pathCandidate("/Users/a/r13b", "r13b"),
                [](Candidate& c) { c.editRare().inspection.edit().protectedCount = 1; }),
        changed(pathCandidate("/Users/a/r13c", "r13c"),
                [](Candidate& c) { c.editRare().inspection.edit().protectedCount = 3; }),
        changed(pathCandidate("/Users/a/r13d", "r13d"),
                [](Candidate& c) { c.editRare().inspection.edit().digest.clear(); }),
        changed(pathCandidate("/Users/a/r13e", "r13e"), [](Candidate& c) { c.editRare().inspection.reset(); }),
        changed(pathCandidate("/Users/a/r13f", "r13f"),
                [](Candidate& c) {
                    c.editRare().inspection.reset();
                    c.identity = fileIdentity();
                    c.identity->flags = FileIdentity::datalessFlag;
                }),
        pathCandidate("/Users/a/Cache", "Cache"),
        pathCandidate("/Users/a/Cache/sub/f", "f"),
        duplicate,
        pathCandidate("/Users/a/Keep", "Keep"),
    };
    auto selection = idsOf(candidates);
    selection.insert(CandidateID{"path:/Users/a/gone"});

    const auto plan = deciding.makePlan(selection, candidates, now);

    Texts perIdentifier{
        {"path:/Users/a/gone", "No longer in the scan results."},
        {"r02", "Class 'Not inspected' is never deletable."},
        {"r03a", "Protected: Photos library"},
        {"r03b", "Protected: protection profile"},
        {"r04", "Needed by the project in ~/src."},
        {"p1", "Plug-ins are removed only by Plugin Cleaner, after its review."},
        {"p2", "Plug-ins are only moved to the Trash."},
        {"p3", "Its checks were not recorded. Scan plug-ins again to review it."},
        {"p4", "It was not inspected as a plug-in bundle. Scan plug-ins again to review it."},
        {"p5", "Something inside it could not be inspected in full, so the whole bundle is kept."},
        {"p7", "Kept: Needed by Logic Pro."},
        {"q1",
         "It holds audio plug-in folders; only whole plug-in bundles are removed from them, by Plugin Cleaner "
         "after its review."},
        {"q2", "It is not a plug-in bundle Plugin Cleaner recognises at this location."},
        {"r06", "Now protected: Music library"},
        {"r07", "macOS system location."},
        {"r08", "Contains an 'Always keep' or protected location."},
        {"r09", "No deletion method is available."},
        {"r10", "Removals from this source are paused."},
        {"R1", "Only the caches that rule HS1 recognises are removed from ~/.hs; everything else there stays."},
        {"R3", "Listed by another source; only Hidden-folder caches removes it."},
        {"R4", "Hidden-folder caches are only moved to the Trash."},
        {"R5", "The checks its rule requires were not recorded. Rescan to review it."},
        {"R6", "It was not inspected the way its rule requires. Rescan to review it."},
        {"r12", "The item's identity was not recorded during the scan."},
        {"r13a",
         "Not everything inside was inspected (2 locations could not be read; folders deeper than 64 levels "
         "were not opened)."},
        {"r13b", "Contains 1 protected item."},
        {"r13c", "Contains 3 protected items."},
        {"r13d", "The contents were not recorded during the scan."},
        {"r13e", "The folder's contents were not inspected during the scan."},
        {"r13f", "Stored in the cloud, not on this Mac."},
    };
    // Refusals follow the order of the identifiers' texts; survivor refusals come after them all.
    std::map<std::string, std::string> idOfName;
    for (const auto& candidate : candidates) idOfName[candidate.name.english] = candidate.id.rawValue;
    idOfName["path:/Users/a/gone"] = "path:/Users/a/gone";
    std::sort(perIdentifier.begin(), perIdentifier.end(),
              [&](const auto& left, const auto& right) { return idOfName[left.first] < idOfName[right.first]; });
    perIdentifier.emplace_back("copy.txt",
                               "Its verified survivor (/Users/a/Keep/orig.txt) is also selected for deletion.");
    EXPECT_EQ(textsOf(plan.rejected), perIdentifier);
    EXPECT_EQ(textsOf(plan.droppedAsContained), (Texts{{"f", "Contained in 'Cache', which is also selected."}}));
    EXPECT_EQ(namesOf(plan.items), (std::vector<std::string>{"Cache", "Keep"}));
    EXPECT_EQ(plan.rejected.front().name.key, "");
    EXPECT_EQ(plan.digest, DeletionPlan::computeDigest(plan.items));
    EXPECT_EQ(plan.protectionProfileName, "Studio");
    EXPECT_EQ(plan.createdAt, now);
}

TEST(DeletionPlannerTest, AcceptedItemsCarryWhatTheirKindNeeds) {
    auto deciding = planner();
    deciding.pluginContext = PlanKeepContext{std::string(64, 'f'), {}};
    auto folder = changed(pathCandidate("/Users/a/Caches", "folder"), [](Candidate& c) {
        c.editRare().restrictions = {Restriction{Restriction::RunningProcess{"node", 7, {}}},
                                     Restriction{Restriction::PendingUpdate{"An update waits."}}};
        c.size.allocated = ByteCount{8192};
        c.size.logical = ByteCount{100};
        ProcessOwner node;
        node.processNames = {"node"};
        c.editRare().owners = {node};
    });
    auto file = changed(pathCandidate("/Users/a/file.bin", "file"), [](Candidate& c) {
        c.editRare().inspection.reset();
        c.identity = fileIdentity();
        c.size.logical = ByteCount{100};
    });
    auto bundle = changed(pathCandidate(plugins + "VST3/ok.vst3", "bundle", "pluginCleaner"), [](Candidate& c) {
        c.editRare().pluginBundle = bundleEvidence();
        c.editRare().inspection = inspection(ContentRole::pluginBundle);
        c.availableMethods = {trash};
    });
    const auto image = dockerImage("sha256:abc");
    const std::vector<Candidate> candidates{folder, file, bundle, image};

    const auto plan = deciding.makePlan(idsOf(candidates), candidates, now);
    ASSERT_EQ(plan.items.size(), 4u) << (plan.rejected.empty() ? "" : plan.rejected.front().reason.english.str());
    // Identifiers in the order of their texts, byte by byte: "docker." < "path:", "C" < "L" < "f".
    EXPECT_EQ(namesOf(plan.items), (std::vector<std::string>{"image sha256:abc", "folder", "bundle", "file"}));
    const auto& docker = plan.items[0];
    EXPECT_EQ(docker.method, (DeletionMethod{DeletionMethod::DockerRemoveImage{"sha256:abc"}}));
    EXPECT_FALSE(docker.reviewed);
    EXPECT_EQ(docker.estimatedBytes, ByteCount{5000});
    EXPECT_EQ(plan.items[2].pluginKeepContext, std::string(64, 'f'));
    EXPECT_TRUE(plan.items[2].pluginBundle);
    const auto& caches = plan.items[1];
    EXPECT_EQ(caches.softRestrictions, folder.restrictions());
    EXPECT_EQ(caches.estimatedBytes, ByteCount{8192});
    EXPECT_EQ(caches.owners, folder.owners());
    EXPECT_EQ(caches.reviewed, ReviewedContent::fromInspection(*folder.inspection()));
    EXPECT_FALSE(caches.pluginKeepContext);
    EXPECT_FALSE(caches.pluginBundle);
    const auto& single = plan.items[3];
    EXPECT_FALSE(single.owners);
    EXPECT_EQ(single.reviewed->entryCount, 1);
    EXPECT_EQ(single.reviewed->inspectedAt, now);
    EXPECT_EQ(single.reviewed->digest, ContentInspection::singleFile(*file.identity, now).digest);
    EXPECT_EQ(plan.estimatedBytes, ByteCount{5000 + 8192 + 0 + 100});
    EXPECT_EQ(plan.estimatedImmediatelyReclaimableBytes, ByteCount{5000});
}

TEST(DeletionPlannerTest, ChooseMethodPrefersAnOfferedOverrideThenTheDefaultThenTheFirst) {
    const auto candidate = changed(pathCandidate("/Users/a/x", "x"), [](Candidate& c) {
        c.availableMethods = {permanent, trash};
    });
    struct Case {
        std::string name;
        DeletionMethod defaultMethod;
        std::map<CandidateID, DeletionMethod> overrides;
        std::vector<DeletionMethod> offered;
        std::optional<DeletionMethod> expected;
    };
    const DeletionMethod privileged{DeletionMethod::PrivilegedDelete{}};
    const std::vector<Case> cases{
        {"offered override", trash, {{candidate.id, permanent}}, {permanent, trash}, permanent},
        {"override not offered is ignored", trash, {{candidate.id, privileged}}, {permanent, trash}, trash},
        {"default offered", trash, {}, {permanent, trash}, trash},
        {"default not offered gives the first", permanent, {}, {trash}, trash},
        {"nothing offered", trash, {}, {}, std::nullopt},
        {"docker methods compare by identifier",
         DeletionMethod{DeletionMethod::DockerRemoveImage{"a"}},
         {},
         {DeletionMethod{DeletionMethod::DockerRemoveImage{"b"}}},
         DeletionMethod{DeletionMethod::DockerRemoveImage{"b"}}},
    };
    for (const auto& testCase : cases) {
        DeletionPlanner deciding{engine(), testCase.defaultMethod, testCase.overrides};
        auto offered = candidate;
        offered.availableMethods = testCase.offered;
        EXPECT_EQ(deciding.chooseMethod(offered), testCase.expected) << testCase.name;
    }
}

TEST(DeletionPlannerTest, PluginBundleWithoutHostChoicesIsRefusedForThem) {
    const auto deciding = planner();
    const auto bundle = changed(pathCandidate(plugins + "VST3/ok.vst3", "bundle", "pluginCleaner"), [](Candidate& c) {
        c.editRare().pluginBundle = bundleEvidence();
        c.editRare().inspection = inspection(ContentRole::pluginBundle);
        c.availableMethods = {trash};
    });
    const auto plan = deciding.makePlan({bundle.id}, {bundle}, now);
    EXPECT_EQ(textsOf(plan.rejected), (Texts{{"bundle", "Its review needs your DAW choices in Plugin Cleaner."}}));
}

TEST(DeletionPlannerTest, TrashOnlySourcesGetTheTrashWhateverTheDefault) {
    DeletionPlanner deciding = planner();
    deciding.defaultMethod = permanent;
    deciding.pluginContext = PlanKeepContext{std::string(64, 'f'), {}};
    const auto unit = changed(pathCandidate("/Users/a/.hs/a1", "unit", "hiddenHomeCleanup"), [](Candidate& c) {
        c.editRare().cleanupRule = CleanupRuleEvidence{};
        c.editRare().inspection = inspection(ContentRole::dependencyTree);
        c.availableMethods = {trash};
    });
    const auto bundle = changed(pathCandidate(plugins + "VST3/ok.vst3", "bundle", "pluginCleaner"), [](Candidate& c) {
        c.editRare().pluginBundle = bundleEvidence();
        c.editRare().inspection = inspection(ContentRole::pluginBundle);
        c.availableMethods = {trash};
    });
    const auto plan = deciding.makePlan({unit.id, bundle.id}, {unit, bundle}, now);
    EXPECT_TRUE(plan.rejected.empty()) << plan.rejected.front().reason.english;
    ASSERT_EQ(plan.items.size(), 2u);
    for (const auto& item : plan.items) EXPECT_EQ(item.method, trash) << item.name.english;
}

TEST(DeletionPlannerTest, WholeVersionBrakeRefusesWhatReachesItAndKeepsEarlierReasons) {
    DeletionPlanner deciding = planner();
    deciding.cleanupBrake = CleanupBrake{LocalizedMessage::verbatim("This version is paused."), {}};
    const auto open = pathCandidate("/Users/a/x", "x");
    const auto image = dockerImage("sha256:abc");
    const auto blocked = changed(pathCandidate("/Users/a/y", "y"), [](Candidate& c) { c.availableMethods.clear(); });
    const auto plan = deciding.makePlan({open.id, image.id, blocked.id}, {open, image, blocked}, now);
    EXPECT_EQ(textsOf(plan.rejected), (Texts{{"image sha256:abc", "This version is paused."},
                                             {"x", "This version is paused."},
                                             {"y", "No deletion method is available."}}));
    EXPECT_TRUE(plan.isEmpty());
}

TEST(DeletionPlannerTest, ContainmentNamesTheFirstHolderAndKeepsEqualPaths) {
    const auto deciding = planner();
    const std::vector<Candidate> candidates{
        pathCandidate("/Users/a/b", "outer"),
        pathCandidate("/Users/a/b/c", "middle"),
        pathCandidate("/Users/a/b/c/d", "inner"),
        pathCandidate("/Users/a/bc", "sibling"),
        changed(pathCandidate("/Users/a/e", "e1"), [](Candidate& c) { c.id = CandidateID{"path:/Users/a/e-1"}; }),
        changed(pathCandidate("/Users/a/e", "e2"), [](Candidate& c) { c.id = CandidateID{"path:/Users/a/e-2"}; }),
    };
    const auto plan = deciding.makePlan(idsOf(candidates), candidates, now);
    EXPECT_EQ(textsOf(plan.droppedAsContained), (Texts{{"middle", "Contained in 'outer', which is also selected."},
                                                       {"inner", "Contained in 'outer', which is also selected."}}));
    EXPECT_EQ(namesOf(plan.items), (std::vector<std::string>{"outer", "sibling", "e1", "e2"}));
}

TEST(DeletionPlannerTest, DuplicatesThatAreEachOthersSurvivorAreBothRefused) {
    const auto deciding = planner();
    const auto copy = [](const std::string& path, const std::string& survivor) {
        return changed(pathCandidate(path, path), [&](Candidate& c) {
            c.editRare().duplicate = DuplicateInfo{survivor, {}, std::string(64, '0'), {}, now};
        });
    };
    const std::vector<Candidate> candidates{copy("/Users/a/one", "/Users/a/two"), copy("/Users/a/two", "/Users/a/one"),
                                            copy("/Users/a/three", "/Users/a/elsewhere/three")};
    const auto plan = deciding.makePlan(idsOf(candidates), candidates, now);
    EXPECT_EQ(namesOf(plan.items), (std::vector<std::string>{"/Users/a/three"}));
    ASSERT_EQ(plan.rejected.size(), 2u);
    EXPECT_EQ(plan.rejected[0].reason.english, "Its verified survivor (/Users/a/two) is also selected for deletion.");
    EXPECT_EQ(plan.rejected[1].reason.english, "Its verified survivor (/Users/a/one) is also selected for deletion.");
}

// A plan is recorded in the run's report, so an item whose record names a path to act on in other
// bytes than UTF-8 is refused before anything is done to it; the rest is planned as without it.
TEST(DeletionPlannerTest, AnItemWhoseRecordNamesAPathInOtherBytesIsRefused) {
    const auto survivorInOtherBytes = [](const std::string& path) {
        return changed(pathCandidate(path, path), [](Candidate& c) {
            c.editRare().duplicate = DuplicateInfo{"/Users/a/Keep/caf\xe9", {}, std::string(64, '0'), {}, now};
        });
    };
    const auto unit = changed(pathCandidate("/Users/a/.hs/a1", "unit", "hiddenHomeCleanup"), [](Candidate& c) {
        CleanupRuleEvidence evidence;
        evidence.references = {{"/Users/a/.hs/a1/node\xff.tgz", {}, {}}};
        c.editRare().cleanupRule = evidence;
        c.editRare().inspection = inspection(ContentRole::dependencyTree);
        c.availableMethods = {trash};
    });
    const std::vector<Candidate> candidates{survivorInOtherBytes("/Users/a/Dup"), pathCandidate("/Users/a/Dup/x", "x"),
                                            unit, pathCandidate("/Users/a/y", "y")};
    const auto plan = planner().makePlan(idsOf(candidates), candidates, now);
    EXPECT_EQ(namesOf(plan.items), (std::vector<std::string>{"x", "y"}));
    const std::string unwritable = "A name it records is not valid UTF-8, so its removal could not be recorded.";
    EXPECT_EQ(textsOf(plan.rejected), (Texts{{"unit", unwritable}, {"/Users/a/Dup", unwritable}}));
    EXPECT_TRUE(plan.droppedAsContained.empty());
    EXPECT_EQ(plan.digest, DeletionPlan::computeDigest(plan.items));
}

TEST(DeletionPlannerTest, NamedReasonBuildersCarryTheirReasonAsArgument) {
    const auto nowProtected = DeletionPlanner::nowProtectedReason(LocalizedMessage{"r.key", "Studio files", {}});
    EXPECT_EQ(nowProtected.key, "planner.reason.nowProtected");
    EXPECT_EQ(nowProtected.english, "Now protected: Studio files");
    ASSERT_EQ(nowProtected.arguments().size(), 1u);
    EXPECT_EQ(nowProtected.arguments()[0].english(), "Studio files");
    EXPECT_EQ(DeletionPlanner::nowProtectedReason({}).english, "Now protected: ");
    const auto kept = DeletionPlanner::keptByDawChoicesReason("Needed by REAPER");
    EXPECT_EQ(kept.key, "planner.reason.keptByDawChoices");
    EXPECT_EQ(kept.english, "Kept: Needed by REAPER.");
}

// The planner's own rules are the verified cleanup rules: a Node download under nvm's cache is a
// unit only Hidden-folder caches removes, and what lies inside it stays.
TEST(DeletionPlannerTest, VerifiedCleanupRulesJudgeHiddenFolderCachesByDefault) {
    const DeletionPlanner deciding{engine(), trash};
    const std::string unit = "/Users/a/.nvm/.cache/src/node-v20.11.0";
    const auto otherSource = pathCandidate(unit, "unit");
    const auto inside = pathCandidate(unit + "/lib", "inside");
    const auto plan = deciding.makePlan({otherSource.id, inside.id}, {otherSource, inside}, now);
    ASSERT_EQ(plan.rejected.size(), 2u);
    EXPECT_EQ(plan.rejected[0].reason.english, "Listed by another source; only Hidden-folder caches removes it.");
    EXPECT_TRUE(plan.rejected[1].reason.key.starts_with("core.cleanupRule.zone.")) << plan.rejected[1].reason.key;
}

TEST(DeletionPlannerTest, EmptySelectionGivesAnEmptyPlanWithTheEmptyDigest) {
    const auto plan = planner().makePlan({}, {pathCandidate("/Users/a/x", "x")}, now);
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_TRUE(plan.rejected.empty());
    EXPECT_TRUE(plan.droppedAsContained.empty());
    EXPECT_EQ(plan.estimatedBytes, ByteCount{0});
    EXPECT_EQ(plan.digest, "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
}

}  // namespace
}  // namespace qm
