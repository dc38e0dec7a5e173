/*
 * Checks how the model turns scan results into the review list: which candidates a class tab or a
 * search lets through, how they are grouped by source and ordered, and what a group reports about
 * its bytes. Candidates are placed in the results through a test helper instead of a scan, then
 * read back through groups(). The filter and the search text stay set on the model, so the
 * table-driven tests overwrite them before each read. Names are compared as sets where order does
 * not matter and as vectors where it does. The last two tests cover the focused row and the open
 * or closed state of groups.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QSignalSpy>

#include "app/model/AppModel.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

using testing::ReviewRow;

// Every shown candidate's name, group by group.
std::vector<std::string> shownNames(const AppModel& model, bool sortedBySize = true) {
    std::vector<std::string> names;
    for (const ReviewGroup& group : model.groups(sortedBySize)) {
        for (const std::string& name : testing::namesOf(group.items)) names.push_back(name);
    }
    return names;
}

// Drops order and duplicates, so a comparison through this set does not notice a name that is
// shown twice.
std::set<std::string> asSet(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

// A candidate kept by a decision moves to the protected tab: "kept by a rule" has no class set
// here, yet it is expected there and on no other class tab. "uninspected" has no tab of its own
// and shows up only under all.
TEST(AppModelReviewTest, EachClassTabShowsItsClassAndOnlyTheProtectedTabShowsProtection) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    testing::addToResults(model, {
                                     {.name = "recreatable", .itemClass = ItemClass::recreatable},
                                     {.name = "review", .itemClass = ItemClass::reviewFirst},
                                     {.name = "personal", .itemClass = ItemClass::personalData},
                                     {.name = "protected", .itemClass = ItemClass::protected_},
                                     {.name = "uninspected", .itemClass = ItemClass::notInspected},
                                     {.name = "kept by a rule", .protectedByDecision = true},
                                 });
    const std::map<ClassFilter, std::set<std::string>> expected{
        {ClassFilter::all, {"recreatable", "review", "personal", "protected", "uninspected", "kept by a rule"}},
        {ClassFilter::recreatable, {"recreatable"}},
        {ClassFilter::reviewFirst, {"review"}},
        {ClassFilter::personal, {"personal"}},
        {ClassFilter::protected_, {"protected", "kept by a rule"}},
    };
    for (const auto& [filter, names] : expected) {
        model.setFilter(filter);
        EXPECT_EQ(asSet(shownNames(model)), names) << rawValue(filter);
    }
}

// Titles and owners carry an English text beside their key, and the localizer knows a Korean text
// for the same key. A hit for the Korean word therefore comes from the translation, and a hit for
// "cache" or "editor" from the English text. The path search shows that the location is looked at
// as well.
TEST(AppModelReviewTest, SearchTrimsBlanksAndTabsAndFindsEnglishWhileTheInterfaceIsKorean) {
    testing::FixtureModel fixture(
        testing::koreanLocalizer({{"test.cache", "브라우저 캐시"}, {"test.owner", "편집기"}}));
    AppModel& model = *fixture.model;
    testing::addToResults(model,
                          {
                              {.name = "Browser cache", .title = LocalizedMessage("test.cache", "Browser cache", {})},
                              {.name = "Old Downloads"},
                              {.name = "Logs", .owner = LocalizedMessage("test.owner", "Editor", {})},
                          });
    // Trimming happens at both ends before matching, so " \t " becomes an empty search, which
    // hides nothing. "cache\n" keeps its line break and then matches no candidate.
    const std::vector<std::pair<std::string, std::set<std::string>>> searches{
        {"  cache\t", {"Browser cache"}},
        {"CACHE", {"Browser cache"}},
        {"캐시", {"Browser cache"}},
        {"\u3000downloads ", {"Old Downloads"}},  // an ideographic space is a blank too
        {"편집", {"Logs"}},
        {"editor", {"Logs"}},
        {"/home/tester/Logs", {"Logs"}},
        {"cache\n", {}},  // line breaks are part of the search
        {" \t ", {"Browser cache", "Old Downloads", "Logs"}},
    };
    for (const auto& [search, names] : searches) {
        model.setSearch(search);
        // The brackets make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(asSet(shownNames(model)), names) << "search: [" << search << "]";
    }
}

TEST(AppModelReviewTest, GroupsFollowTheSourcesAndSortByNameOrBySize) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    testing::addToResults(
        model,
        {
            {.name = "Item 10", .source = "installers", .bytes = 500},
            {.name = "item 2", .source = "installers", .bytes = 50},
            {.name = "Item 1", .source = "installers", .bytes = 5},
            {.name = "Chrome", .source = "browserCaches", .bytes = 7},
            {.name = "stray", .source = "someOtherSource", .bytes = 9},
            // The inventory puts what can be removed first, whatever its size.
            {.name = "large, held", .source = "hiddenHomeInventory", .itemClass = ItemClass::protected_, .bytes = 900},
            {.name = "small, removable", .source = "hiddenHomeInventory", .bytes = 1},
        });

    const std::vector<ReviewGroup> byName = model.groups(false);
    // Seven candidates from four sources give three groups: "stray" comes from a source that has
    // no group and is left out.
    std::vector<std::string> ids;
    for (const ReviewGroup& group : byName) ids.push_back(group.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"provider:browserCaches", "provider:installers",
                                             "provider:hiddenHomeInventory"}));
    // Names are ordered without regard to case and with digits read as numbers. A plain character
    // comparison would put "Item 10" ahead of "item 2".
    EXPECT_EQ(testing::namesOf(byName[1].items), (std::vector<std::string>{"Item 1", "item 2", "Item 10"}));

    const std::vector<ReviewGroup> bySize = model.groups(true);
    // Index 1 is still the installers group: the size order applies within a group, not to the
    // groups. By total size, installers (555 bytes) would otherwise have moved ahead of
    // browserCaches (7 bytes).
    EXPECT_EQ(testing::namesOf(bySize[1].items), (std::vector<std::string>{"Item 10", "item 2", "Item 1"}));
    // The removable item of 1 byte stays ahead of the protected one of 900 bytes even when sorting
    // by size.
    EXPECT_EQ(testing::namesOf(bySize[2].items), (std::vector<std::string>{"small, removable", "large, held"}));
}

// The sizes 100, 200, 400 and 800 are chosen by the doubling rule, so a sum tells which items went
// into it. For hiddenHomeCleanup only "fresh" counts, giving 100. For browserCaches the stale and
// held items count too, 100 + 200 + 400 = 700, and just the information row is left out. The
// unremovable bytes are the held 400 in both cases.
TEST(AppModelReviewTest, TheReviewSourcesCountOnlyFreshSelectableItemsAsEligible) {
    struct Case {
        ProviderID source;
        std::uint64_t eligible;
    };
    for (const Case& c : {Case{"hiddenHomeCleanup", 100}, Case{"browserCaches", 700}}) {
        SCOPED_TRACE(c.source.rawValue);
        testing::FixtureModel fixture;
        AppModel& model = *fixture.model;
        const auto candidates = testing::addToResults(
            model, {
                       {.name = "fresh", .source = c.source, .bytes = 100},
                       {.name = "stale", .source = c.source, .bytes = 200},
                       {.name = "held", .source = c.source, .itemClass = ItemClass::protected_, .bytes = 400},
                       {.name = "note", .source = c.source, .bytes = 800, .information = true},
                   });
        // Staleness is kept in the results by candidate id, not in the candidate itself, so it is
        // set after the candidates were added.
        model.updateResults([&](ScanResults& results) { results.stale.insert(candidates[1].id); });

        const std::vector<ReviewGroup> groups = model.groups(true);
        ASSERT_EQ(groups.size(), 1U);
        EXPECT_EQ(AppModel::eligibleBytes(groups[0]), ByteCount{c.eligible});
        EXPECT_EQ(AppModel::unremovableBytes(groups[0]), ByteCount{400});
    }
}

TEST(AppModelReviewTest, OnlyAFocusedCandidateRowThatIsStillThereGivesACandidate) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const auto candidates = testing::addToResults(model, {{.name = "Chrome"}});

    // A candidate row is focused by "c:" followed by the candidate's id; a group row uses the
    // group's id and so gives no candidate.
    model.setFocused("c:" + candidates[0].id.rawValue);
    EXPECT_EQ(model.focusedCandidate(), candidates[0]);
    model.setFocused("provider:browserCaches");
    EXPECT_FALSE(model.focusedCandidate());
    // The prefix is right but no candidate has this id, as when a focused row has since left the
    // results.
    model.setFocused("c:path:/gone");
    EXPECT_FALSE(model.focusedCandidate());
}

TEST(AppModelReviewTest, AGroupIsOpenWhenItDiffersFromTheDefaultAsOftenAsItIsListed) {
    GroupExpansion expansion;
    expansion.set("provider:a", true);
    EXPECT_TRUE(expansion.isExpanded("provider:a"));
    EXPECT_FALSE(expansion.isExpanded("provider:b"));
    // Setting all groups replaces the default and clears the exceptions, so the earlier entry for
    // "provider:a" cannot turn into its opposite under the new default.
    expansion.setAll(true);
    EXPECT_TRUE(expansion.exceptions.empty());
    expansion.set("provider:b", false);
    // "provider:a" is already open by default, so this adds no exception; only the closed
    // "provider:b" is listed.
    expansion.set("provider:a", true);
    EXPECT_EQ(expansion, (GroupExpansion{.expandedByDefault = true, .exceptions = {"provider:b"}}));

    testing::FixtureModel fixture;
    QSignalSpy changed(fixture.model.get(), &AppModel::expansionChanged);
    // An expansion equal to the current one is not announced.
    fixture.model->setExpansion(GroupExpansion{});
    EXPECT_EQ(changed.count(), 0);
}

}  // namespace
}  // namespace qm
