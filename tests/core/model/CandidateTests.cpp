/*
 * Pins down how a candidate is built, compared, edited and carried through JSON. The tests start
 * from a plain set of fields, or from one with the optional records filled in, change a copy and
 * build a candidate from it. Construction derives the identifier from the kind and drops repeated
 * restrictions, whereas reading JSON and editing in place leave both as they are given. Several
 * tests rely on that difference, so moving such a rule from one path to the other would break
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/model/Candidate.h"
#include "core/model/Uniqued.h"
#include "support/DeletionMethods.h"
#include "tests/core/model/JsonRoundTrip.h"
#include "tests/core/model/ModelSamples.h"

namespace qm {
namespace {

using testing::trash;

using testing::compactJson;
using testing::readFailure;
using testing::readJson;
using testing::roundTrip;
using testing::sampleIdentity;
using testing::sampleTime;

const LocalizedMessage sampleMessage = LocalizedMessage::verbatim("m");
// The two restrictions stand for the two outcomes tested below: the cloud placeholder blocks
// selection, the running process does not.
const Restriction cloud{Restriction::CloudPlaceholder{}};
const Restriction process{Restriction::RunningProcess{"Xcode", 7, sampleMessage}};

// The baseline is selectable: it has a deletion method, a re-creatable class, and neither a
// restriction nor a protection decision. Tests that expect a candidate to become unselectable
// depend on this, since their single change must be the cause.
CandidateFields cacheFields() {
    return {.providerID = "browserCaches",
            .group = "Caches",
            .kind = {CandidateKind::Path{"/Users/a/Library/Caches/x"}},
            .name = LocalizedMessage::verbatim("x"),
            .location = "/Users/a/Library/Caches/x",
            .itemClass = ItemClass::recreatable,
            .size = SizeMeasurement::reportedByTool(100, 4096),
            .summary = LocalizedMessage::verbatim("A cache."),
            .consequence = LocalizedMessage::verbatim("It is rebuilt."),
            .recreatability = {Recreatability::Automatic{LocalizedMessage::verbatim("The app rebuilds it.")}},
            .availableMethods = {trash},
            .isRecommended = true,
            .discoveredAt = sampleTime()};
}

// A candidate with every optional record present, all messages verbatim and a whole-second time,
// so that it survives the JSON form unchanged.
Candidate everythingCandidate() {
    // Starting from the baseline keeps the required fields filled in. What follows adds the nine
    // records that the baseline leaves out of its JSON, plus a few list entries.
    CandidateFields fields = cacheFields();
    fields.owner = LocalizedMessage::verbatim("Safari");
    fields.priority = Priority::checkDependencies;
    fields.evidence = {
        Evidence{sampleMessage, sampleMessage, {EvidenceSource::Tool{"docker"}}, Confidence::high, RuleID("C1")}};
    fields.uncertainty = {LocalizedMessage::verbatim("Unknown owner.")};
    // One soft restriction and one review note. The editing test counts on there being exactly
    // two.
    fields.restrictions = {process, {Restriction::ContainsItemsToReview{2, sampleMessage}}};
    fields.requiredPermission = Permission::fullDiskAccess;
    fields.availableMethods = {trash, {DeletionMethod::PermanentDelete{}}};
    fields.identity = sampleIdentity();
    fields.protection = ProtectionDecision{false, {"R1"}, {sampleMessage}, {ProtectionCategory::credentials}};
    fields.duplicate =
        DuplicateInfo{"/Users/a/y", sampleIdentity(), std::string(64, 'e'), {sampleMessage}, sampleTime()};
    fields.inspection = ContentInspection::singleFile(sampleIdentity(), sampleTime());
    fields.preconditions = {{ExecutionPrecondition::FinalCutLibraryOriginals{"/lib", "/lib/Original Media"}}};
    fields.owners = {ProcessOwner{"Safari", {"Safari"}, {}, std::nullopt, std::nullopt, 501U, false, sampleMessage}};
    fields.cleanupRule = CleanupRuleEvidence{
        CleanupRuleKind::nodeDownload, 1, "/r", sampleIdentity(), {}, {"fact"}, sampleTime(), std::string(64, '1')};
    // Filled in member by member, so that the members not named here keep their defaults. Its
    // architectures are reused for the summary below.
    PluginBundleEvidence plugin;
    plugin.info.executable = "Synth";
    plugin.architectures = {BinaryArchitectures::Known{{BinaryArchitecture::arm64}}};
    plugin.assessedAt = sampleTime();
    fields.pluginBundle = plugin;
    fields.pluginSummary =
        PluginBundleSummary{PluginFormat::clap, PluginRootScope::user, "/p", std::nullopt, plugin.architectures};
    return Candidate(fields);
}

// The prefix comes from the case of the kind and the rest from its value: a path gives "path:"
// plus the path, a Docker image "docker.image:" plus its own identifier. The location plays no
// part, as the image here still has the cache's location.
TEST(Candidate, TakesItsIdentifierFromItsKind) {
    EXPECT_EQ(Candidate(cacheFields()).id.rawValue, "path:/Users/a/Library/Caches/x");
    CandidateFields image = cacheFields();
    image.kind = {CandidateKind::DockerImage{"abc"}};
    EXPECT_EQ(Candidate(image).id.rawValue, "docker.image:abc");
}

TEST(Candidate, KeepsTheFirstOfEqualRestrictionsInOrder) {
    const Restriction excluded{Restriction::Excluded{sampleMessage}};
    const Restriction application{Restriction::RunningApplication{"com.b", "n"}};
    CandidateFields fields = cacheFields();
    // The third entry equals the first and is dropped, which leaves excluded, application. The
    // survivors are not sorted or regrouped.
    fields.restrictions = {excluded, application, excluded};
    EXPECT_EQ(Candidate(fields).restrictions(), (std::vector{excluded, application}));

    // Same case but another message. Both must stay, because repeats are recognised by the whole
    // value and not by the case.
    const Restriction otherExcluded{Restriction::Excluded{LocalizedMessage::verbatim("m2")}};
    fields.restrictions = {excluded, otherExcluded};
    EXPECT_EQ(Candidate(fields).restrictions(), (std::vector{excluded, otherExcluded}));
}

TEST(Uniqued, ComparesWholeValuesAndKeepsOrder) {
    // 3 and 1 are kept when first met, the second 3 is skipped, 2 is kept and the last 1 is
    // skipped, which gives 3, 1, 2.
    EXPECT_EQ(uniqued(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(uniqued(std::vector<Restriction>{}).empty());
}

TEST(Candidate, BlockingRestrictionsDependOnlyOnTheirCase) {
    CandidateFields fields = cacheFields();
    EXPECT_FALSE(Candidate(fields).hasBlockingRestriction());
    fields.restrictions = {cloud};
    EXPECT_TRUE(Candidate(fields).hasBlockingRestriction());
    // Two restrictions that do not block still do not block together: what matters is whether one
    // of them is of a blocking case, not how many there are.
    fields.restrictions = {{Restriction::PendingUpdate{sampleMessage}},
                           {Restriction::ContainsItemsToReview{3, sampleMessage}}};
    EXPECT_FALSE(Candidate(fields).hasBlockingRestriction());
}

// A table of single changes to the selectable baseline. A new condition for selection needs a row
// here that breaks that condition alone, or its effect cannot be told apart from the others.
TEST(Candidate, IsSelectableOnlyWhenEveryConditionHolds) {
    const ProtectionDecision protectedDecision{true, {"R1"}, {sampleMessage}, {ProtectionCategory::credentials}};
    struct Row {
        std::string description;
        std::function<void(CandidateFields&)> change;
        bool selectable;
    };
    const std::vector<Row> rows{
        {"a re-creatable item with a method", [](CandidateFields&) {}, true},
        {"no deletion method", [](CandidateFields& f) { f.availableMethods.clear(); }, false},
        {"a soft restriction", [](CandidateFields& f) { f.restrictions = {process}; }, true},
        {"a blocking restriction",
         [](CandidateFields& f) {
             // The blocking entry comes second on purpose: a check that looked at the first
             // restriction alone would miss it.
             f.restrictions = {process, cloud};
         },
         false},
        {"class not inspected", [](CandidateFields& f) { f.itemClass = ItemClass::notInspected; }, false},
        {"class protected", [](CandidateFields& f) { f.itemClass = ItemClass::protected_; }, false},
        {"personal data", [](CandidateFields& f) { f.itemClass = ItemClass::personalData; }, true},
        {"personal data its decision protects",
         [&](CandidateFields& f) {
             // The row before shows that personal data by itself can be selected, so here the
             // decision is what rules it out.
             f.itemClass = ItemClass::personalData;
             f.protection = protectedDecision;
         },
         false},
        {"a decision that does not protect", [](CandidateFields& f) { f.protection = ProtectionDecision::unprotected; },
         true},
    };
    for (const auto& row : rows) {
        // Fresh fields for each row, so that a change made by one row cannot leak into the next.
        CandidateFields fields = cacheFields();
        row.change(fields);
        EXPECT_EQ(Candidate(fields).isSelectable(), row.selectable) << row.description;
    }
}

TEST(Candidate, IsProtectedByItsClassOrItsDecision) {
    CandidateFields fields = cacheFields();
    // Here the class protects without a decision. Next the decision protects although the class is
    // re-creatable, which shows that either one is enough.
    fields.itemClass = ItemClass::protected_;
    EXPECT_TRUE(Candidate(fields).isProtected());
    fields.itemClass = ItemClass::recreatable;
    fields.protection = ProtectionDecision{true, {"R1"}, {sampleMessage}, {ProtectionCategory::system}};
    EXPECT_TRUE(Candidate(fields).isProtected());
    // A decision that says "not protected" and no decision at all must give the same answer once
    // the class does not protect.
    fields.protection = ProtectionDecision::unprotected;
    EXPECT_FALSE(Candidate(fields).isProtected());
    fields.protection = std::nullopt;
    EXPECT_FALSE(Candidate(fields).isProtected());
}

TEST(Candidate, WithKindFollowsTheNewKindAndLeavesTheOriginalAlone) {
    const Candidate original(cacheFields());
    // With the kind alone given, location and recommendation carry over from the original, while
    // the identifier is derived again from the new kind.
    const Candidate device = original.withKind({CandidateKind::SimulatorDevice{"U1"}});
    EXPECT_EQ(device.id.rawValue, "simulator.device:U1");
    EXPECT_EQ(device.location, original.location);
    EXPECT_TRUE(device.isRecommended);
    // Compared with a newly built candidate, to show that withKind worked on a copy and left its
    // source unchanged.
    EXPECT_EQ(original, Candidate(cacheFields()));

    const Candidate moved = original.withKind({CandidateKind::SimulatorDevice{"U1"}}, "Devices/U1", false);
    EXPECT_EQ(moved.location, "Devices/U1");
    EXPECT_FALSE(moved.isRecommended);

    // Editing in place can store a repeated restriction, since it does not pass through
    // construction. withKind does apply the rule again, even when given the same kind, so two
    // cloud entries become one.
    Candidate readBack = readJson<Candidate>(compactJson(original));
    readBack.editRare().restrictions = {cloud, cloud};
    EXPECT_EQ(readBack.withKind(original.kind).restrictions(), std::vector{cloud});
}

TEST(Candidate, EqualityComparesEveryFieldNotTheIdentifier) {
    const Candidate candidate = everythingCandidate();
    Candidate later = candidate;
    // One millisecond is enough to make two candidates differ, so times are compared at a finer
    // grain than the whole seconds that survive the JSON form.
    later.discoveredAt += std::chrono::milliseconds(1);
    Candidate reordered = candidate;
    reordered.evidence.push_back(Evidence{
        LocalizedMessage::verbatim("second"), std::nullopt, {EvidenceSource::Rule{}}, Confidence::low, std::nullopt});
    // Holds the same two pieces of evidence in the other order. The comparison with reordered must
    // fail, because the order of evidence is part of the value.
    Candidate swapped = reordered;
    std::swap(swapped.evidence[0], swapped.evidence[1]);
    Candidate bigger = candidate;
    bigger.size = SizeMeasurement::reportedByTool(200, 8192);
    EXPECT_NE(later, candidate);
    EXPECT_NE(swapped, reordered);
    // Equal identifiers but different sizes: the identifier says which item is meant, not whether
    // its record is the same. Code looking for changes has to compare whole candidates.
    EXPECT_EQ(bigger.id, candidate.id);
    EXPECT_NE(bigger, candidate);
    // Two candidates built separately from equal fields must hash alike, so the hash has to depend
    // on contents and not on where shared records are stored.
    EXPECT_EQ(hashValue(candidate), hashValue(everythingCandidate()));
}

TEST(Candidate, KeepsEveryFieldThroughItsFieldsAndSharesRareOnesUntilEdited) {
    const Candidate candidate = everythingCandidate();
    // Taking the fields out and building again must lose nothing. A field added to the candidate
    // but forgotten in fields() would show up here, provided everythingCandidate sets it.
    EXPECT_EQ(Candidate(candidate.fields()), candidate);
    EXPECT_EQ(Candidate(candidate.fields()).fields(), candidate.fields());

    Candidate edited = candidate;
    // The copy may share its rare fields with the original until this call, which must give it its
    // own before the change. Without that, the original would lose its two restrictions as well.
    edited.editRare().restrictions.clear();
    EXPECT_EQ(candidate.restrictions().size(), 2U);
    EXPECT_NE(edited, candidate);

    // Set and put back, the rare fields equal and hash as those never set.
    const Candidate plain(cacheFields());
    // After the reset, the rare fields of putBack have been edited but hold nothing new. Equality
    // and hash must see only the values, not the fact that an edit took place.
    Candidate putBack = plain;
    putBack.editRare().owner = LocalizedMessage::verbatim("Safari");
    EXPECT_NE(putBack, plain);
    putBack.editRare().owner.reset();
    EXPECT_EQ(putBack, plain);
    EXPECT_EQ(hashValue(putBack), hashValue(plain));
}

TEST(Candidate, SurvivesTheJsonFormWithEveryRecordItHolds) {
    const Candidate candidate = everythingCandidate();
    EXPECT_EQ(roundTrip(candidate), candidate);
    // The 20 keys of the plain candidate plus the nine optional ones listed in the next test make
    // 29. A new field changes one or both counts.
    EXPECT_EQ(json::Value::parse(compactJson(candidate)).size(), 29U);
}

TEST(Candidate, WritesOptionalFieldsOnlyWhenPresent) {
    const auto object = json::Value::parse(compactJson(Candidate(cacheFields())));
    for (const std::string key : {"owner", "priority", "identity", "protection", "duplicate", "inspection",
                                  "cleanupRule", "pluginBundle", "pluginSummary"}) {
        EXPECT_FALSE(object.contains(key)) << key;
    }
    EXPECT_EQ(object.size(), 20U);
    EXPECT_EQ(object.at("id"), json::Value::parse(R"({"rawValue": "path:/Users/a/Library/Caches/x"})"));
    EXPECT_EQ(object.at("itemClass"), "recreatable");

    // A null is read like an absent key, although writing leaves the key out instead of writing
    // null.
    auto withNull = object;
    withNull["priority"] = nullptr;
    EXPECT_EQ(readJson<Candidate>(withNull.dump()).priority, std::nullopt);
}

TEST(Candidate, EveryRequiredKeyMustBePresent) {
    const auto object = json::Value::parse(compactJson(Candidate(cacheFields())));
    // The plain candidate writes no absent optional field, so the keys walked here are exactly
    // those that reading must insist on. Erasing from a copy leaves the object being walked intact
    // and removes one key at a time.
    for (const auto& [key, value] : object.items()) {
        auto missing = object;
        missing.erase(key);
        EXPECT_EQ(readFailure<Candidate>(missing.dump()).kind(), json::DecodingError::Kind::keyNotFound) << key;
    }
}

TEST(Candidate, ReadingKeepsWhatWasWritten) {
    auto object = json::Value::parse(compactJson(Candidate(cacheFields())));
    // The identifier no longer matches the kind, and the restrictions below repeat. Reading must
    // neither derive the first again nor drop the repeat, or a stored candidate would come back
    // different from what was written.
    object["id"] = {{"rawValue", "info:something else"}};
    object["restrictions"] = json::Value::parse(R"([{"cloudPlaceholder": {}}, {"cloudPlaceholder": {}}])");
    const auto candidate = readJson<Candidate>(object.dump());
    EXPECT_EQ(candidate.id.rawValue, "info:something else");
    EXPECT_EQ(candidate.restrictions(), (std::vector{cloud, cloud}));
}

TEST(Candidate, ComesBackFromTheSharedFormWithEnglishMessagesAndWholeSeconds) {
    CandidateFields fields = cacheFields();
    fields.name = LocalizedMessage("core.test.name", "Browser cache", {});
    // The shared form holds whole seconds, so these 250 ms are gone after the round trip. The
    // message likewise comes back as its English text without its key, and together these make the
    // two candidates unequal.
    fields.discoveredAt = sampleTime() + std::chrono::milliseconds(250);
    const Candidate candidate(fields);
    const Candidate readBack = roundTrip(candidate);
    EXPECT_NE(readBack, candidate);
    EXPECT_EQ(readBack.name, LocalizedMessage::verbatim("Browser cache"));
    EXPECT_EQ(readBack.discoveredAt, sampleTime());
}

}  // namespace
}  // namespace qm
