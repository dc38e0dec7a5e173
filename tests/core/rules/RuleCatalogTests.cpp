/*
 * Pins the rule catalog's contents and its lookup. One walk over the entries tallies them by class
 * and by section and compares both tallies with exact maps, so adding, dropping or reclassifying a
 * rule fails here until the numbers are brought in line. The lookup test then shows which
 * spellings of an identifier find an entry.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/rules/RuleCatalog.h"

namespace qm {
namespace {

TEST(RuleCatalog, HasFiftyOneEntriesWithTheirClassesAndSections) {
    const auto& entries = RuleCatalog::entries();
    // A wrong count ends the test here, before front(), back() and entries[3] are used below.
    ASSERT_EQ(entries.size(), 51u);
    std::map<ItemClass, int> classes;
    std::map<std::string, int> sections;
    for (const auto& entry : entries) {
        ++classes[entry.itemClass];
        ++sections[entry.section];
        const std::string& id = entry.id.rawValue;
        // The section is the identifier without its trailing digits: in "HS3" the last non-digit
        // is at 1, so substr(0, 2) gives "HS", while "AS" stays whole.
        EXPECT_EQ(entry.section, id.substr(0, id.find_last_not_of("0123456789") + 1)) << id;
    }
    // Both maps must add up to 51, and an unexpected class or section fails too, as an extra key.
    EXPECT_EQ(classes, (std::map<ItemClass, int>{{ItemClass::reviewFirst, 27},
                                                 {ItemClass::recreatable, 14},
                                                 {ItemClass::protected_, 5},
                                                 {ItemClass::personalData, 4},
                                                 {ItemClass::notInspected, 1}}));
    EXPECT_EQ(sections, (std::map<std::string, int>{{"A", 7},
                                                    {"B", 6},
                                                    {"C", 8},
                                                    {"D", 4},
                                                    {"E", 2},
                                                    {"F", 4},
                                                    {"G", 3},
                                                    {"H", 1},
                                                    {"I", 6},
                                                    {"J", 2},
                                                    {"K", 1},
                                                    {"L", 1},
                                                    {"HS", 4},
                                                    {"HI", 1},
                                                    {"AS", 1}}));
    EXPECT_EQ(entries.front().id, RuleID("A1"));
    EXPECT_EQ(entries.back().id, RuleID("AS"));
    EXPECT_EQ(entries[3].title, "Electron/VS Code\u2013style cache of a known app");
}

TEST(RuleCatalog, LooksEntriesUpByTheirExactIdentifier) {
    EXPECT_EQ(RuleCatalog::entry("HS3"),
              (RuleCatalog::Entry{"HS3", "Firebase emulator download", ItemClass::recreatable, "HS"}));
    // Case and trailing spaces count, and a miss gives an empty optional.
    EXPECT_EQ(RuleCatalog::entry("hs3"), std::nullopt);
    EXPECT_EQ(RuleCatalog::entry("HS3 "), std::nullopt);
    EXPECT_EQ(RuleCatalog::entry(""), std::nullopt);
    EXPECT_EQ(RuleCatalog::entry("Z9"), std::nullopt);
    // "H" and "HI" share a first letter but differ in class, so a prefix match would show.
    EXPECT_EQ(RuleCatalog::entry("H")->itemClass, ItemClass::personalData);
    EXPECT_EQ(RuleCatalog::entry("HI")->itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(RuleCatalog::entry("J2")->itemClass, ItemClass::notInspected);
}

}  // namespace
}  // namespace qm
