/*
 * Tests how a set of selected candidate ids changes and what it adds up to. A small builder makes
 * candidates that are selectable by default, and shared constants vary one or two traits to make
 * them blocked, protected or recommended. The tables then drive the model through toggling,
 * groups, recommendations and pruning, read the state of a group, and sum the bytes to be freed
 * without counting anything twice. The model stores ids and not candidates, so callers hand in the
 * current candidates whenever their state matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/execution/SelectionModel.h"
#include "support/DeletionMethods.h"

namespace qm {
namespace {

using testing::trash;

// The defaults give a path candidate that can be moved to the Trash and has no restriction, which
// is enough to be selectable. A test states just the trait it is about.
Candidate candidate(const std::string& path, std::function<void(CandidateFields&)> change = {}) {
    CandidateFields fields;
    fields.kind = CandidateKind{CandidateKind::Path{path}};
    fields.itemClass = ItemClass::reviewFirst;
    fields.availableMethods = {trash};
    // Runs after the defaults so that it can override them, the kind included. The test for
    // emptiness is needed because calling an empty std::function throws.
    if (change) change(fields);
    return Candidate(std::move(fields));
}

// The first two restrictions are soft and leave a candidate selectable; the cloud placeholder and
// the exclusion block it. The tables below depend on this split.
const Restriction runningApp{Restriction::RunningApplication{"com.x", "X"}};
const Restriction toReview{Restriction::ContainsItemsToReview{1, "one"}};
const Restriction cloud{Restriction::CloudPlaceholder{}};
const Restriction excluded{Restriction::Excluded{"Always keep"}};

// These constants are initialised from top to bottom, and the lambdas run at that moment, so the
// restrictions they read must stay above them.
const Candidate selectable = candidate("/Users/a/open");
const Candidate softOnly = candidate("/Users/a/soft", [](auto& f) { f.restrictions = {runningApp, toReview}; });
// Mixes the two soft restrictions with one that blocks, so a check that stops at the first
// restriction would wrongly let it through.
const Candidate withCloud = candidate("/Users/a/cloud", [](auto& f) {
    f.restrictions = {runningApp, toReview, cloud};
});
// Personal data that is blocked by its protection decision, while protectedClass further down is
// blocked by its class and carries no such decision.
const Candidate protectedPersonal = candidate("/Users/a/personal", [](auto& f) {
    f.itemClass = ItemClass::personalData;
    f.protection = ProtectionDecision{true, {"r"}, {"kept"}, {}};
});
const Candidate noMethod = candidate("/Users/a/none", [](auto& f) { f.availableMethods.clear(); });
const Candidate information = candidate("/Users/a/info", [](auto& f) {
    f.kind = CandidateKind{CandidateKind::Information{"Backups need access"}};
    f.availableMethods.clear();
});
const Candidate protectedClass = candidate("/Users/a/prot", [](auto& f) { f.itemClass = ItemClass::protected_; });
// Has the same path as selectable and therefore the same id, but is blocked. It plays the same
// item seen in a later scan, which is how the tests reach an id that is selected but no longer
// selectable.
const Candidate nowExcluded = candidate("/Users/a/open", [](auto& f) { f.restrictions = {excluded}; });
const Candidate recommended = candidate("/Users/a/rec", [](auto& f) { f.isRecommended = true; });
const Candidate recommendedBlocked = candidate("/Users/a/recb", [](auto& f) {
    f.isRecommended = true;
    f.restrictions = {cloud};
});

std::set<CandidateID> ids(const std::vector<Candidate>& candidates) {
    std::set<CandidateID> result;
    for (const auto& c : candidates) result.insert(c.id);
    return result;
}

TEST(SelectionModelTest, SelectionChanges) {
    struct Case {
        std::string name;
        std::set<CandidateID> before;
        // Besides changing the model, the function may check the return value of the call, as the
        // toggle and recommendation rows do.
        std::function<void(SelectionModel&)> change;
        std::set<CandidateID> after;
    };
    const std::vector<Case> cases{
        {"toggle adds a selectable candidate",
         {},
         [](auto& s) { EXPECT_TRUE(s.toggle(selectable)); },
         ids({selectable})},
        {"toggle removes a selected candidate that became blocked",
         ids({selectable}),
         [](auto& s) { EXPECT_FALSE(s.toggle(nowExcluded)); },
         {}},
        {"toggle does not add a blocked candidate back", {}, [](auto& s) { EXPECT_FALSE(s.toggle(nowExcluded)); }, {}},
        {"soft restrictions leave a candidate selectable",
         {},
         [](auto& s) { s.setSelected(softOnly, true); },
         ids({softOnly})},
        {"a cloud placeholder blocks", {}, [](auto& s) { s.setSelected(withCloud, true); }, {}},
        {"a protected decision blocks personal data", {}, [](auto& s) { s.setSelected(protectedPersonal, true); }, {}},
        {"no deletion method blocks", {}, [](auto& s) { s.setSelected(noMethod, true); }, {}},
        {"an information row is never selectable", {}, [](auto& s) { s.setSelected(information, true); }, {}},
        {"off removes whatever the candidate's state",
         ids({protectedClass}),
         [](auto& s) { s.setSelected(protectedClass, false); },
         {}},
        {"a group on adds only its selectable members",
         {},
         [](auto& s) {
             // Of the three members protectedClass is passed over, so turning a group on does not
             // force blocked items into the selection.
             s.setGroup({selectable, protectedClass, softOnly}, true);
         },
         ids({selectable, softOnly})},
        {"a group off removes every member", ids({selectable, protectedClass, recommended}),
         [](auto& s) {
             // Turning off ignores the candidate's state: protectedClass leaves the selection
             // although it could not be added, and recommended stays because it is not in the
             // group.
             s.setGroup({selectable, protectedClass}, false);
         },
         ids({recommended})},
        {"recommended adds only the selectable ones not yet selected", ids({selectable}),
         [](auto& s) {
             // The return value lists what this call added. Here selectable is already in and
             // carries no recommendation, and recommendedBlocked is held back by its cloud
             // placeholder, which leaves one id.
             EXPECT_EQ(s.addRecommended({selectable, recommended, recommendedBlocked}),
                       std::vector<CandidateID>{recommended.id});
         },
         ids({selectable, recommended})},
        {"recommended reports nothing already selected", ids({recommended}),
         [](auto& s) { EXPECT_TRUE(s.addRecommended({recommended}).empty()); }, ids({recommended})},
        {"prune keeps the intersection", ids({selectable, softOnly}),
         [](auto& s) {
             // The selection {selectable, softOnly} meets the allowed {softOnly, recommended},
             // which leaves softOnly. Pruning never adds, so recommended does not appear.
             s.prune(ids({softOnly, recommended}));
         },
         ids({softOnly})},
        {"pruning to candidates drops the missing and the unselectable", ids({selectable, softOnly, recommended}),
         [](auto& s) {
             // Two ids go for different reasons: recommended is not in the list, and the id of
             // selectable is there in its blocked form nowExcluded. Soft restrictions do not cost
             // softOnly its place.
             s.pruneToCandidates({nowExcluded, softOnly});
         },
         ids({softOnly})},
        {"pruning to candidates counts the first candidate of an id",
         ids({selectable}),
         [](auto& s) {
             // Both entries have the same id. The blocked one comes first and decides, so the
             // selectable one after it cannot rescue the selection.
             s.pruneToCandidates({nowExcluded, selectable});
         },
         {}},
        {"clear empties the selection", ids({selectable, softOnly}), [](auto& s) { s.clear(); }, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Filling the set directly skips the checks made when selecting, so a row can begin with a
        // blocked id such as protectedClass already selected.
        SelectionModel selection{testCase.before};
        testCase.change(selection);
        EXPECT_EQ(selection.selected, testCase.after);
    }
}

// Blocked members count neither as selected nor as unselected. A group with no selectable member
// is unavailable even if a blocked one is in the selection, and one selectable, selected member
// beside a blocked one counts as all.
TEST(SelectionModelTest, GroupStateCountsOnlySelectableMembers) {
    const Candidate second = candidate("/Users/a/second");
    struct Case {
        std::string name;
        std::vector<Candidate> group;
        std::set<CandidateID> selected;
        GroupSelectionState expected;
    };
    const std::vector<Case> cases{
        {"empty group", {}, ids({selectable}), GroupSelectionState::unavailable},
        {"only protected members, some selected",
         {protectedClass, protectedPersonal},
         ids({protectedClass}),
         GroupSelectionState::unavailable},
        {"none selected", {selectable, softOnly, second}, {}, GroupSelectionState::none},
        {"two of three", {selectable, softOnly, second}, ids({selectable, softOnly}), GroupSelectionState::mixed},
        {"all three", {selectable, softOnly, second}, ids({selectable, softOnly, second}), GroupSelectionState::all},
        {"all selectable ones beside an unselectable member",
         {selectable, protectedClass},
         ids({selectable}),
         GroupSelectionState::all},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SelectionModel{testCase.selected}.groupState(testCase.group), testCase.expected) << testCase.name;
    }
}

Candidate sized(const std::string& path, std::uint64_t allocated,
                std::optional<SizeMeasurement::LinkedFiles> linked = std::nullopt) {
    // Capturing by reference is fine here because candidate() calls the function before it returns
    // and the locals are still alive.
    return candidate(path, [&](auto& f) {
        f.size.allocated = ByteCount{allocated};
        f.size.editRareCounts().linkedFiles = linked;
    });
}

TEST(SelectionModelTest, EstimateCountsNothingTwice) {
    using Linked = SizeMeasurement::LinkedFiles;
    // The empty path is a placeholder, since the kind is replaced with an image id. The 700 bytes
    // come from the tool, and no path can contain the image, so it adds to a file of 5 for 705.
    const Candidate image = candidate("", [](auto& f) {
        f.kind = CandidateKind{CandidateKind::DockerImage{"sha256:1"}};
        f.size = SizeMeasurement::reportedByTool(std::nullopt, 700);
    });
    const Candidate logicalOnly = candidate("/Users/a/logical", [](auto& f) { f.size.logical = ByteCount{30}; });
    struct Case {
        std::string name;
        std::vector<Candidate> candidates;
        std::uint64_t expected;
    };
    // Containment works on whole path components: /Users/a/x does not hold /Users/a/xy, so 1 + 2 =
    // 3. Doubled and trailing slashes are ignored, so /Users/a//x/ repeats /Users/a/x and the
    // first size, 5, counts. The two linked folders share the entry {9, 4096}, so 10000 + 20000 -
    // 4096 = 25904. The root is a special case because it already ends in a slash: appending
    // another to find its children would match nothing.
    const std::vector<Case> cases{
        {"a folder and one inside it count once",
         {sized("/Users/a/Library/Caches", 1000), sized("/Users/a/Library/Caches/app", 400)},
         1000},
        {"a common prefix without a slash is no containment", {sized("/Users/a/x", 1), sized("/Users/a/xy", 2)}, 3},
        {"equal normalised paths count the first", {sized("/Users/a/x", 5), sized("/Users/a//x/", 7)}, 5},
        {"a shared hard-linked file counts once",
         {sized("/Users/a/one", 10000, Linked{1, {{9, 4096}}}), sized("/Users/a/two", 20000, Linked{1, {{9, 4096}}})},
         30000 - 4096},
        {"tool objects are counted beside paths", {image, sized("/Users/a/x", 5)}, 705},
        {"the logical size stands in for a missing allocated one", {logicalOnly}, 30},
        {"the root holds every other path", {sized("/", 50), sized("/Users", 60)}, 50},
    };
    for (const auto& testCase : cases) {
        // Selects the whole list, so these rows test the summing alone; the checks after the loop
        // cover partial selections.
        const SelectionModel selection{ids(testCase.candidates)};
        EXPECT_EQ(selection.estimatedBytes(testCase.candidates), ByteCount{testCase.expected}) << testCase.name;
    }
    EXPECT_EQ(SelectionModel{}.estimatedBytes({sized("/Users/a/x", 5)}), ByteCount{0});
    // Just the inner path is selected. Its parent is in the list but not in the selection, so it
    // must neither add its 5 bytes nor swallow the 7 of its child.
    const std::vector<Candidate> unselected{sized("/Users/a/x", 5), sized("/Users/a/x/y", 7)};
    EXPECT_EQ(SelectionModel{ids({unselected[1]})}.estimatedBytes(unselected), ByteCount{7});
}

TEST(SelectionModelTest, EqualSetsAreEqualSelections) {
    SelectionModel one;
    SelectionModel other;
    // The same two ids go in in opposite order. Equality and hash must depend on the members
    // alone, or two equal selections could land in different buckets of a hash container.
    one.setSelected(selectable, true);
    one.setSelected(softOnly, true);
    other.setSelected(softOnly, true);
    other.setSelected(selectable, true);
    EXPECT_EQ(one, other);
    EXPECT_EQ(std::hash<SelectionModel>{}(one), std::hash<SelectionModel>{}(other));
    EXPECT_TRUE(one.contains(selectable.id));
    EXPECT_TRUE(SelectionModel{}.isEmpty());
}

}  // namespace
}  // namespace qm
