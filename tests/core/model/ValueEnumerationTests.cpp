/*
 * Pins the stored text or number, the display text and the order of the model's enumerations, so
 * that a changed spelling fails here before it breaks saved JSON. Most tests walk a table of
 * expected rows and pass each case through the model's functions: compactJson shows what is
 * written, readJson what is accepted, and readFailure which kind of error a refused text gives.
 * Where a table is compared with allCases by index, it also fixes the number of cases and their
 * order, so a case that is added or moved needs the same change in the table.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/model/AllCases.h"
#include "core/model/CleanupRuleKind.h"
#include "core/model/Confidence.h"
#include "core/model/ContentRole.h"
#include "core/model/ItemClass.h"
#include "core/model/Permission.h"
#include "core/model/PluginFormat.h"
#include "core/model/PluginRootScope.h"
#include "core/model/Priority.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::readJson;

// Walks the rows and allCases side by side, so one pass checks order, title, selectability and
// both directions of the JSON conversion.
TEST(ItemClass, HasItsTitleSelectabilityAndRawValue) {
    struct Row {
        ItemClass itemClass;
        std::string raw;
        std::string key;
        std::string english;
        bool selectable;
    };
    // The enumerator protected_ ends in an underscore because protected is a C++ keyword; its raw
    // value is still "protected", and that is the text JSON holds. The last column is true for the
    // first three classes and false for the last two.
    const std::vector<Row> rows{
        {ItemClass::recreatable, "recreatable", "core.model.itemClass.recreatable", "Re-creatable", true},
        {ItemClass::reviewFirst, "reviewFirst", "core.model.itemClass.reviewFirst", "Review first", true},
        {ItemClass::personalData, "personalData", "core.model.itemClass.personalData", "Personal / backup", true},
        {ItemClass::protected_, "protected", "core.model.itemClass.protected", "Protected", false},
        {ItemClass::notInspected, "notInspected", "core.model.itemClass.notInspected", "Not inspected", false},
    };
    // This has to be an ASSERT, because the loop indexes allCases with the positions of rows; with
    // a shorter list it would read past the end.
    ASSERT_EQ(allCases<ItemClass>().size(), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        EXPECT_EQ(allCases<ItemClass>()[index], row.itemClass) << "cases in table order";
        EXPECT_EQ(title(row.itemClass), LocalizedMessage(row.key, row.english, {}));
        EXPECT_EQ(isSelectable(row.itemClass), row.selectable) << row.raw;
        // The added quotes turn the raw value into a complete JSON string: the row "recreatable"
        // is compared with the text "recreatable" including its quotes.
        EXPECT_EQ(compactJson(row.itemClass), '"' + row.raw + '"');
        EXPECT_EQ(readJson<ItemClass>('"' + row.raw + '"'), row.itemClass);
    }
}

TEST(RawValueEnumerations, ReadOnlyTheExactRawValues) {
    // Each text misses in its own way: a capital letter, a cut-off word, a trailing space and a
    // number in place of a string. Reading neither trims nor folds case nor completes a prefix.
    for (const std::string text : {R"("Protected")", R"("recreate")", R"("recreatable ")", R"(1)"}) {
        EXPECT_ANY_THROW(readJson<ItemClass>(text)) << text;
    }
    // The kind tells two failures apart. A string that names no case is dataCorrupted, while JSON
    // of another type, such as the number 0 for a Permission, is typeMismatch.
    EXPECT_EQ(readFailure<ItemClass>(R"("Protected")").kind(), json::DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(readFailure<Permission>(R"(0)").kind(), json::DecodingError::Kind::typeMismatch);
    EXPECT_EQ(readFailure<Confidence>(R"("HIGH")").kind(), json::DecodingError::Kind::dataCorrupted);
    // The direct lookup reports a wrong spelling with an empty optional, where reading JSON
    // throws.
    EXPECT_EQ(json::fromRawValue<Permission>("fulldiskaccess"), std::nullopt);
}

// Unlike the enumerations stored as text, this one is stored as a bare JSON number from 1 to 3,
// and its comparison follows that number.
TEST(Priority, IsWrittenAsItsNumberAndOrderedByIt) {
    EXPECT_EQ(compactJson(Priority::checkDependencies), "2");
    EXPECT_EQ(readJson<Priority>("3"), Priority::keepByDefault);
    EXPECT_EQ(readJson<Priority>("1"), Priority::reviewFirst);
    // 0 and 4 lie just outside the range 1 to 3, and -1 covers the sign. They are proper JSON
    // numbers, so the failure is dataCorrupted and not typeMismatch.
    for (const std::int64_t raw : {0, 4, -1}) {
        EXPECT_EQ(priorityFromRawValue(raw), std::nullopt) << raw;
        EXPECT_EQ(readFailure<Priority>(std::to_string(raw)).kind(), json::DecodingError::Kind::dataCorrupted);
    }
    EXPECT_EQ(priorityFromRawValue(2), Priority::checkDependencies);
    // The quoted "1" is refused although the number 1 is a valid case: strings are not converted
    // to numbers.
    EXPECT_EQ(readFailure<Priority>(R"("1")").kind(), json::DecodingError::Kind::typeMismatch);
    EXPECT_LT(Priority::reviewFirst, Priority::checkDependencies);
    EXPECT_LT(Priority::checkDependencies, Priority::keepByDefault);
}

// The expected texts spell the dash as the escape for U+2014, so a plain hyphen in a title, which
// looks much alike in an editor, fails the test.
TEST(Priority, TitlesUseAnEmDash) {
    EXPECT_EQ(title(Priority::reviewFirst),
              LocalizedMessage("core.model.priority.reviewFirst", "1 \u2014 review first", {}));
    EXPECT_EQ(title(Priority::checkDependencies).english, "2 \u2014 check dependencies");
    EXPECT_EQ(title(Priority::keepByDefault).english, "3 \u2014 keep by default");
}

// As text, "high" sorts before "low" and "low" before "medium", so comparing raw values would make
// high the smallest. The first two checks would then fail.
TEST(Confidence, IsOrderedLowToHighNotByItsText) {
    EXPECT_GT(Confidence::high, Confidence::medium);
    EXPECT_GT(Confidence::high, Confidence::low);
    EXPECT_LT(Confidence::low, Confidence::medium);
    // Equal values must not count as less, which sorting relies on; the next check shows that they
    // still satisfy less-or-equal.
    EXPECT_FALSE(Confidence::medium < Confidence::medium);
    EXPECT_LE(Confidence::medium, Confidence::medium);
    EXPECT_EQ(compactJson(Confidence::high), R"("high")");
}

TEST(Permission, HasItsTitleAndRawValue) {
    struct Row {
        Permission permission;
        std::string raw;
        std::string english;
    };
    const std::vector<Row> rows{
        {Permission::none, "none", "None"},
        {Permission::fullDiskAccess, "fullDiskAccess", "Full Disk Access"},
        {Permission::administrator, "administrator", "Administrator access"},
        {Permission::dockerRunning, "dockerRunning", "Docker must be running"},
        {Permission::developerTools, "developerTools", "Xcode command line tools"},
    };
    for (const auto& row : rows) {
        // The key ends in the raw value, so the rows need no key column; renaming a raw value also
        // changes the key expected here.
        EXPECT_EQ(title(row.permission), LocalizedMessage("core.model.permission." + row.raw, row.english, {}));
        EXPECT_EQ(readJson<Permission>('"' + row.raw + '"'), row.permission);
    }
}

TEST(ContentRole, IsWrittenAsItsName) {
    // Writing one array pins the four spellings together and shows that no spaces follow the
    // commas.
    EXPECT_EQ(compactJson(std::vector{ContentRole::generic, ContentRole::dependencyTree, ContentRole::buildOutput,
                                      ContentRole::pluginBundle}),
              R"(["generic","dependencyTree","buildOutput","pluginBundle"])");
    EXPECT_EQ(readFailure<ContentRole>(R"("Generic")").kind(), json::DecodingError::Kind::dataCorrupted);
}

// The stored form here is the rule ID, such as "HS1", and not the enumerator's name, which is
// itself among the refused texts below.
TEST(CleanupRuleKind, IsWrittenAsItsRuleIDAndKnowsItsContentRole) {
    const std::array expected{
        std::pair{CleanupRuleKind::nodeDownload, "HS1"},
        std::pair{CleanupRuleKind::maestroDriverCache, "HS2"},
        std::pair{CleanupRuleKind::firebaseEmulatorDownload, "HS3"},
        std::pair{CleanupRuleKind::seleniumDownload, "HS4"},
    };
    ASSERT_EQ(allCases<CleanupRuleKind>().size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto [kind, id] = expected[index];
        EXPECT_EQ(allCases<CleanupRuleKind>()[index], kind);
        EXPECT_EQ(ruleID(kind), id);
        EXPECT_EQ(cleanupRuleKindFromRuleID(id), kind);
        // id is a plain character pointer, so it is made a std::string first; adding a char to a
        // pointer would move the pointer and join nothing.
        EXPECT_EQ(compactJson(kind), '"' + std::string(id) + '"');
        // One kind, maestroDriverCache, counts as build output; the other three are dependency
        // trees.
        EXPECT_EQ(contentRole(kind),
                  kind == CleanupRuleKind::maestroDriverCache ? ContentRole::buildOutput : ContentRole::dependencyTree);
    }
    // The refused texts are a lower-case ID, the number after the last one in use, an enumerator
    // name and no text. Both ways in refuse them, the lookup with an empty optional and the JSON
    // reader by throwing.
    for (const std::string text : {"hs1", "HS5", "nodeDownload", ""}) {
        EXPECT_EQ(cleanupRuleKindFromRuleID(text), std::nullopt) << text;
        EXPECT_ANY_THROW(readJson<CleanupRuleKind>('"' + text + '"')) << text;
    }
}

TEST(CleanupRuleKind, KnowsItsTitlesAndRuleFolder) {
    struct Row {
        CleanupRuleKind kind;
        std::string key;
        std::string title;
        std::string sentenceTitle;
        std::string rootPath;
    };
    const std::vector<Row> rows{
        {CleanupRuleKind::nodeDownload, "nodeDownload", "Node.js downloads kept by nvm",
         "node.js downloads kept by nvm", ".nvm/.cache"},
        {CleanupRuleKind::maestroDriverCache, "maestroDriverCache", "Maestro iOS driver build caches",
         "maestro ios driver build caches", ".maestro"},
        {CleanupRuleKind::firebaseEmulatorDownload, "firebaseEmulatorDownload", "Firebase emulator downloads",
         "firebase emulator downloads", ".cache/firebase/emulators"},
        {CleanupRuleKind::seleniumDownload, "seleniumDownload", "Selenium driver downloads",
         "selenium driver downloads", ".cache/selenium"},
    };
    for (const auto& row : rows) {
        const std::string key = "core.cleanupRule.title." + row.key;
        EXPECT_EQ(title(row.kind), LocalizedMessage(key, row.title, {}));
        // Both titles share one key and differ in their English text: the sentence form is in
        // lower case throughout, so "iOS" becomes "ios" as well.
        EXPECT_EQ(sentenceTitle(row.kind), LocalizedMessage(key, row.sentenceTitle, {}));
        // The folder is given without a leading slash, for example ".nvm/.cache".
        EXPECT_EQ(rootPath(row.kind), row.rootPath);
    }
}

TEST(PluginFormat, HasItsNamesAndExactRawValues) {
    struct Row {
        PluginFormat format;
        std::string raw;
        std::string displayName;
        std::string shortName;
    };
    // The display and short names differ just for vst2 and au; the other three formats use one
    // name for both.
    const std::vector<Row> rows{
        {PluginFormat::vst2, "vst2", "VST (VST2)", "VST2"}, {PluginFormat::vst3, "vst3", "VST3", "VST3"},
        {PluginFormat::aax, "aax", "AAX", "AAX"},           {PluginFormat::au, "au", "AU (Component)", "AU"},
        {PluginFormat::clap, "clap", "CLAP", "CLAP"},
    };
    ASSERT_EQ(allCases<PluginFormat>().size(), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        EXPECT_EQ(allCases<PluginFormat>()[index], row.format);
        EXPECT_EQ(displayName(row.format), row.displayName);
        EXPECT_EQ(shortName(row.format), row.shortName);
        EXPECT_EQ(readJson<PluginFormat>('"' + row.raw + '"'), row.format);
    }
    // "VST2" is the short name of a format, but it is not a raw value, so it finds nothing.
    EXPECT_EQ(json::fromRawValue<PluginFormat>("VST2"), std::nullopt);
    EXPECT_EQ(compactJson(std::vector{PluginRootScope::user, PluginRootScope::system}), R"(["user","system"])");
    EXPECT_ANY_THROW(readJson<PluginRootScope>(R"("User")"));
}

}  // namespace
}  // namespace qm
