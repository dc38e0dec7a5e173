#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/base/Sha256.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/PlanItemWriting.h"
#include "core/model/Json.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// 2026-01-02T03:04:05Z
const Timestamp reviewTime = Timestamp{} + std::chrono::seconds(1767323045);

PlanItem pathItem(const std::string& path) {
    PlanItem item{CandidateID{"path:" + path},     "developmentCaches", CandidateKind{CandidateKind::Path{path}},
                  LocalizedMessage::verbatim("x"), "/Users/a",          DeletionMethod{DeletionMethod::MoveToTrash{}}};
    FileIdentity identity;
    identity.device = 1;
    identity.inode = 42;
    identity.size = 10;
    identity.allocated = 4096;
    identity.modificationTime = 1700000000.5;
    identity.linkCount = 1;
    identity.uid = 501;
    identity.gid = 20;
    identity.mode = 0644;
    item.identity = identity;
    item.estimatedBytes = ByteCount{4096};
    item.reviewed = ReviewedContent{"abc-1", 1, reviewTime, ContentRole::generic, {}};
    return item;
}

PlanItem sizedItem(std::optional<std::uint64_t> bytes, std::optional<SizeMeasurement::LinkedFiles> linked) {
    PlanItem item = pathItem("/Users/a/x");
    item.estimatedBytes = bytes ? std::optional(ByteCount{*bytes}) : std::nullopt;
    item.linkedFiles = std::move(linked);
    return item;
}

TEST(DeletionPlanTest, EmptyPlanHasTheDigestOfAnEmptyArrayAndNothingToAsk) {
    const DeletionPlan plan;
    EXPECT_EQ(DeletionPlan::computeDigest({}), "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
    EXPECT_EQ(DeletionPlan::uniqueEstimatedBytes({}), 0u);
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_TRUE(plan.runningProcesses().empty());
    EXPECT_FALSE(plan.needsAdministrator());
}

// The expected text was written out by hand and its SHA-256 taken with Python's hashlib.
TEST(DeletionPlanTest, DigestIsTheSha256OfTheCompactSortedEncoding) {
    const std::vector<PlanItem> items{pathItem("/Users/a/x")};
    const std::string expected =
        R"([{"estimatedBytes":{"bytes":4096},"id":{"rawValue":"path:\/Users\/a\/x"},"identity":{"allocated":4096,)"
        R"("device":1,"fileType":"regular","flags":0,"gid":20,"inode":42,"linkCount":1,"mode":420,)"
        R"("modificationTime":1700000000.5,"size":10,"uid":501},"kind":{"path":{"_0":"\/Users\/a\/x"}},)"
        R"("location":"\/Users\/a","method":{"moveToTrash":{}},"name":"x","preconditions":[],)"
        R"("providerID":"developmentCaches","requiredPermission":"none","reviewed":{"digest":"abc-1",)"
        R"("entryCount":1,"exemptions":[],"inspectedAt":"2026-01-02T03:04:05Z","role":"generic"},)"
        R"("softRestrictions":[]}])";
    EXPECT_EQ(json::Encoder::planDigest().text(items), expected);
    EXPECT_EQ(DeletionPlan::computeDigest(items), "365ab1905289e4c35d1f332769f1715f9bf30c663221a1ef2e28789c1809b2e8");
}

TEST(DeletionPlanTest, DigestOfSeveralItemsIsThatOfTheWholeArrayText) {
    const std::vector<PlanItem> items{pathItem("/Users/a/x"), pathItem("/Users/a/y"), pathItem("/Users/a/z")};
    const std::string text = json::Encoder::planDigest().text(items);
    Sha256 hash;
    hash.update(text.data(), text.size());
    EXPECT_EQ(DeletionPlan::computeDigest(items), Sha256::hex(hash.finish()));
}

TEST(DeletionPlanTest, DigestChangesWithEveryWrittenFieldAndIgnoresLinkedFiles) {
    const std::vector<PlanItem> base{pathItem("/Users/a/x")};
    const std::string baseDigest = DeletionPlan::computeDigest(base);
    const std::vector<std::pair<std::string, std::function<void(PlanItem&)>>> changes{
        {"id", [](PlanItem& item) { item.id.rawValue = item.id.rawValue + "2"; }},
        {"providerID", [](PlanItem& item) { item.providerID = "docker"; }},
        {"kind", [](PlanItem& item) { item.kind = CandidateKind{CandidateKind::Path{"/Users/a/y"}}; }},
        {"name", [](PlanItem& item) { item.name = "y"; }},
        {"location", [](PlanItem& item) { item.location = "/Users/b"; }},
        {"method", [](PlanItem& item) { item.method = DeletionMethod{DeletionMethod::PermanentDelete{}}; }},
        {"identity", [](PlanItem& item) { item.identity->modificationTime += 0.25; }},
        {"estimatedBytes", [](PlanItem& item) { item.estimatedBytes = ByteCount{4097}; }},
        {"duplicate",
         [](PlanItem& item) {
             item.duplicate = DuplicateInfo{"/Users/a/z", {}, "00", {}, reviewTime};
         }},
        {"softRestrictions",
         [](PlanItem& item) {
             item.softRestrictions.push_back(Restriction{Restriction::RunningApplication{"com.x", "X"}});
         }},
        {"requiredPermission", [](PlanItem& item) { item.requiredPermission = Permission::administrator; }},
        {"reviewed", [](PlanItem& item) { item.reviewed->entryCount = 2; }},
        {"preconditions",
         [](PlanItem& item) {
             item.preconditions.push_back(
                 ExecutionPrecondition{ExecutionPrecondition::FinalCutLibraryOriginals{"/l", "/o"}});
         }},
        {"owners", [](PlanItem& item) { item.owners = std::vector<ProcessOwner>{ProcessOwner{}}; }},
        {"cleanupRule", [](PlanItem& item) { item.cleanupRule = CleanupRuleEvidence{}; }},
        {"pluginBundle", [](PlanItem& item) { item.pluginBundle = PluginBundleEvidence{}; }},
        {"pluginKeepContext", [](PlanItem& item) { item.pluginKeepContext = std::string(64, 'a'); }},
    };
    for (const auto& [field, change] : changes) {
        auto items = base;
        change(items.front());
        EXPECT_NE(DeletionPlan::computeDigest(items), baseDigest) << field;
    }
    auto linked = base;
    linked.front().linkedFiles = SizeMeasurement::LinkedFiles{1, {{7, 4096}}};
    EXPECT_EQ(DeletionPlan::computeDigest(linked), baseDigest);
    EXPECT_EQ(DeletionPlan::computeDigest(base), baseDigest);
}

// An item with every written field set, texts that need escapes and numbers of every kind.
PlanItem everyFieldItem() {
    PlanItem item = pathItem("/Users/a/Caches/\"Tön\" \\ \t\x01 日本/🎹");
    item.name = LocalizedMessage::verbatim("Größe / \n size");
    item.identity->modificationTime = 1700000000.123456789;
    item.identity->size = 18446744073709551615ULL;
    item.identity->device = -16777220;
    FileIdentity survivor = *item.identity;
    survivor.modificationTime = 0.1;
    item.duplicate = DuplicateInfo{"/Users/a/kept/é",
                                   survivor,
                                   std::string(64, 'f'),
                                   {LocalizedMessage::verbatim("Dates differ."), LocalizedMessage::verbatim("Mode")},
                                   reviewTime};
    item.softRestrictions = {
        Restriction{Restriction::RunningProcess{"Logic Pro", -1, LocalizedMessage::verbatim("Quit it.")}},
        Restriction{Restriction::RunningApplication{"com.example.app", "Example"}},
        Restriction{Restriction::PendingUpdate{LocalizedMessage::verbatim("Update pending")}},
        Restriction{Restriction::ContainsItemsToReview{3, LocalizedMessage::verbatim("3 items")}},
    };
    item.requiredPermission = Permission::administrator;
    item.reviewed = ReviewedContent{"d/1",
                                    7,
                                    reviewTime,
                                    ContentRole::pluginBundle,
                                    {ProtectionCategory::video, ProtectionCategory::musicProduction}};
    item.preconditions = {ExecutionPrecondition{ExecutionPrecondition::FinalCutClipOriginals{"/g", "/o", "/l"}},
                          ExecutionPrecondition{ExecutionPrecondition::FinalCutLibraryOriginals{"/l", "/e"}}};
    ProcessOwner owner;
    owner.name = "Owner";
    owner.processNames = {"a", "b"};
    owner.pathFragments = {"/x/"};
    owner.nameContains = "c";
    owner.executableWithin = "/Applications";
    owner.userID = 501;
    owner.blocksRemoval = true;
    owner.action = LocalizedMessage::verbatim("Quit");
    item.owners = std::vector<ProcessOwner>{owner, ProcessOwner{}};
    CleanupRuleEvidence rule;
    rule.root = "/Users/a/.nvm/.cache";
    rule.rootIdentity = survivor;
    rule.references = {CleanupReference{"/r", survivor, "digest"}, CleanupReference{"/s", std::nullopt, std::nullopt}};
    rule.facts = {"fact", ""};
    rule.assessedAt = reviewTime;
    rule.fingerprint = std::string(64, 'c');
    item.cleanupRule = rule;
    PluginBundleEvidence bundle;
    bundle.root = "/Library/Audio/Plug-Ins/VST3";
    bundle.bundle = "Synth.vst3";
    bundle.info.identifier = "com.example.synth";
    bundle.info.executable = "Synth";
    bundle.info.audioComponentCount = 2;
    bundle.architectures = BinaryArchitectures{BinaryArchitectures::Unknown{LocalizedMessage::verbatim("odd")}};
    bundle.assessedAt = reviewTime;
    item.pluginBundle = bundle;
    item.pluginKeepContext = std::string(64, 'a');
    item.linkedFiles = SizeMeasurement::LinkedFiles{1, {{7, 4096}}};
    return item;
}

// The digest streams the text; the document's own dump is the reference it must match byte for byte.
TEST(DeletionPlanTest, DigestTakesExactlyTheTextOfTheDocument) {
    PlanItem docker{
        CandidateID{"docker:image:sha256:1"}, "docker", CandidateKind{CandidateKind::DockerImage{"sha256:1"}},
        LocalizedMessage::verbatim("image"),  "",       DeletionMethod{DeletionMethod::DockerRemoveImage{"sha256:1"}}};
    const std::vector<std::vector<PlanItem>> plans{
        {everyFieldItem()}, {pathItem("/Users/a/x"), docker, everyFieldItem()}, {docker}};
    for (const auto& items : plans) {
        const std::string text = json::Encoder::planDigest().text(items);
        std::string written;
        json::Writer writer(json::DateForm::iso8601, [&written](std::string_view piece) { written += piece; });
        writer.write(items);
        writer.finish();
        EXPECT_EQ(written, text);
        Sha256 hash;
        hash.update(text.data(), text.size());
        EXPECT_EQ(DeletionPlan::computeDigest(items), Sha256::hex(hash.finish()));
    }
}

TEST(DeletionPlanTest, DigestRefusesItemsWithoutJSONFormInsteadOfHashingNothing) {
    auto notFinite = pathItem("/Users/a/x");
    notFinite.identity->modificationTime = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(DeletionPlan::computeDigest({notFinite}), json::EncodingError);
    auto notUTF8 = pathItem("/Users/a/\xff");
    EXPECT_THROW(DeletionPlan::computeDigest({notUTF8}), json::EncodingError);
}

TEST(DeletionPlanTest, UniqueEstimateCountsASharedFileOnceInTheFirstItem) {
    using Linked = SizeMeasurement::LinkedFiles;
    struct Case {
        std::string name;
        std::vector<PlanItem> items;
        std::uint64_t expected;
    };
    const std::vector<Case> cases{
        {"shared inode counts in the first item only",
         {sizedItem(10000, Linked{1, {{7, 4096}}}), sizedItem(9000, Linked{1, {{7, 4096}}})},
         10000 + 9000 - 4096},
        {"same inode on another device is another file",
         {sizedItem(10000, Linked{1, {{7, 4096}}}), sizedItem(9000, Linked{2, {{7, 4096}}})},
         19000},
        {"an item without an estimate contributes 0 and marks nothing",
         {sizedItem(std::nullopt, Linked{1, {{7, 4096}}}), sizedItem(9000, Linked{1, {{7, 4096}}})},
         9000},
        {"a deduction above the estimate gives 0, never less",
         {sizedItem(10000, Linked{1, {{7, 4096}, {8, 4096}}}), sizedItem(5000, Linked{1, {{7, 4096}, {8, 4096}}})},
         10000},
        {"items without linked files contribute their estimate",
         {sizedItem(1, std::nullopt), sizedItem(2, std::nullopt)},
         3},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(DeletionPlan::uniqueEstimatedBytes(testCase.items), testCase.expected) << testCase.name;
    }
}

// A pnpm store (6000 bytes) and a project (10000) whose files 7 and 8 are links of the store's:
// what a plan frees leaves out a file while one of its links lies outside every item planned.
TEST(DeletionPlanTest, UniqueEstimateLeavesOutFilesLinkedFromOutsideThePlan) {
    using Linked = SizeMeasurement::LinkedFiles;
    const auto project = [](std::optional<std::uint64_t> bytes, std::uint32_t links) {
        return sizedItem(bytes, Linked{1, {{7, 4096}, {8, 1000}}, {{{7, {2, links}}, {8, {1, 2}}}}});
    };
    const auto store = [](std::uint32_t links) {
        return sizedItem(6000, Linked{1, {{7, 4096}, {8, 1000}, {9, 300}}, {{{7, {1, links}}, {8, {1, 2}}}}});
    };
    struct Case {
        std::string name;
        std::vector<PlanItem> items;
        std::uint64_t expected;
    };
    const std::vector<Case> cases{
        {"the project alone frees only its own files", {project(10000, 3)}, 10000 - 4096 - 1000},
        {"the store alone frees only what no project links", {store(3)}, 6000 - 4096 - 1000},
        {"store and project together free both, each file once", {store(3), project(10000, 3)}, 6000 + 10000 - 5096},
        {"the same the other way round", {project(10000, 3), store(3)}, 10000 + 6000 - 5096},
        {"a third link outside both keeps that file", {store(4), project(10000, 4)}, 6000 + 10000 - 5096 - 4096},
        {"a project without an estimate frees nothing of the store's links",
         {store(3), project(std::nullopt, 3)},
         6000 - 4096 - 1000},
        {"a file all of whose links lie in one item is freed with it",
         {sizedItem(500, Linked{1, {{7, 4096}}}), project(10000, 3)},
         500 + 10000 - 4096 - 1000},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(DeletionPlan::uniqueEstimatedBytes(testCase.items), testCase.expected) << testCase.name;
    }
}

TEST(DeletionPlanTest, RunningProcessesListsEachExactNameOnceInOrder) {
    DeletionPlan plan;
    plan.items = {pathItem("/a"), pathItem("/b"), pathItem("/c")};
    plan.items[0].softRestrictions = {Restriction{Restriction::RunningProcess{"Music", 10, {}}},
                                      Restriction{Restriction::PendingUpdate{"update"}}};
    plan.items[1].softRestrictions = {Restriction{Restriction::RunningApplication{"com.apple.Music", "Music"}}};
    plan.items[2].softRestrictions = {Restriction{Restriction::RunningApplication{"com.x.music", "music"}},
                                      Restriction{Restriction::ContainsItemsToReview{2, "two"}}};
    EXPECT_EQ(plan.runningProcesses(), (std::vector<std::string>{"Music", "music"}));
}

TEST(DeletionPlanTest, NeedsAdministratorForThePermissionOrThePrivilegedMethod) {
    DeletionPlan plan;
    plan.items = {pathItem("/a")};
    EXPECT_FALSE(plan.needsAdministrator());
    plan.items.push_back(pathItem("/b"));
    plan.items.back().method = DeletionMethod{DeletionMethod::PrivilegedDelete{}};
    EXPECT_TRUE(plan.needsAdministrator());
    plan.items.back().method = DeletionMethod{DeletionMethod::PermanentDelete{}};
    plan.items.back().requiredPermission = Permission::administrator;
    EXPECT_TRUE(plan.needsAdministrator());
}

TEST(DeletionPlanTest, ReadBackPlanHasNoLinkedFilesAndMessagesWithoutKeys) {
    DeletionPlan plan;
    plan.id = Uuid::random();
    plan.createdAt = reviewTime;
    plan.items = {pathItem("/Users/a/x")};
    plan.items[0].name = LocalizedMessage{"some.key", "Some name", {}};
    plan.items[0].linkedFiles = SizeMeasurement::LinkedFiles{1, {{7, 4096}}};
    plan.items[0].duplicate = DuplicateInfo{"/Users/a/y", {}, std::string(64, '0'), {}, reviewTime};
    plan.items[0].owners = std::vector<ProcessOwner>{};
    plan.items[0].cleanupRule = CleanupRuleEvidence{};
    plan.items[0].pluginBundle = PluginBundleEvidence{};
    plan.items[0].pluginKeepContext = std::string(64, 'a');
    plan.rejected = {
        PlanRejection{CandidateID{"path:/y"}, "y", LocalizedMessage{"planner.reason.noMethod", "No.", {}}}};
    plan.protectionProfileName = "Default";
    plan.digest = DeletionPlan::computeDigest(plan.items);

    const auto encoded = json::encode(plan, json::Encoder::shared());
    EXPECT_EQ(encoded.size(), 9u);
    EXPECT_EQ(encoded["items"][0].size(), 17u);
    EXPECT_FALSE(encoded["items"][0].contains("linkedFiles"));
    EXPECT_EQ(encoded["id"], plan.id.text());

    auto decoder = json::Decoder::iso8601();
    const auto read = decoder.read<DeletionPlan>(json::Encoder::shared().text(plan));
    EXPECT_FALSE(read.items[0].linkedFiles);
    EXPECT_EQ(read.items[0].name, LocalizedMessage::verbatim("Some name"));
    EXPECT_TRUE(read.rejected[0].reason.key.empty());
    auto expected = plan;
    expected.items[0].linkedFiles.reset();
    expected.items[0].name = LocalizedMessage::verbatim("Some name");
    expected.rejected[0].reason = LocalizedMessage::verbatim("No.");
    EXPECT_EQ(read, expected);
    EXPECT_EQ(std::hash<DeletionPlan>{}(read), std::hash<DeletionPlan>{}(expected));
}

TEST(DeletionPlanTest, ItemReadRequiresPreconditionsButNotOwners) {
    auto encoded = json::encode(pathItem("/Users/a/x"), json::Encoder::shared());
    auto withoutOwners = encoded;
    withoutOwners.erase("owners");
    auto decoder = json::Decoder::iso8601();
    EXPECT_FALSE(json::decode<PlanItem>(withoutOwners, decoder).owners);
    encoded.erase("preconditions");
    EXPECT_THROW(json::decode<PlanItem>(encoded, decoder), json::DecodingError);
}

}  // namespace
}  // namespace qm
