/*
 * Checks how the brake's status document is decoded and which of its rules apply to an app. Most
 * tests start from one valid document, change one thing, write it out as text and decode it, so a
 * refusal can be put down to that change. Refusals are sorted into two groups by the error's
 * description: the decoder's own, for values and shapes it forbids, and those of the JSON reader
 * beneath it. The last test takes decoded rules and filters them by version and build.
 */
#include <fmt/format.h>

#include <functional>

#include <gtest/gtest.h>

#include "app/brake/CleanupBrakeSnapshot.h"
#include "tests/app/brake/BrakeDocuments.h"

namespace qm {
namespace {

using Doc = nlohmann::json;
namespace docs = brakedocs;

// The base document is fixed and the cases address it by index: rule 0 pauses docker and trash up
// to build 100, rule 1 pauses everything for exactly version 2.4, build 7. Swapping the rules
// would make many cases test something else.
Doc documentWith(std::function<void(Doc&)> change) {
    Doc document = docs::document({docs::sourceRule({"docker", "trash"}), docs::wholeRule(docs::exact("2.4", 7))});
    change(document);
    return document;
}

// Decoding fails; `strict` tells whether it is the decoder's own refusal rather than the reader's.
void expectRefused(const Doc& document, bool strict, const std::string& name) {
    // Another type of exception is not caught and fails the test, so malformed input must surface
    // as a `DecodingError` whichever layer finds it.
    try {
        CleanupBrakeSnapshot::decode(document.dump());
        ADD_FAILURE() << name << ": accepted";
    } catch (const json::DecodingError& error) {
        // The decoder uses this one description for its own refusals, and it is the only thing
        // here that tells them from the reader's. Rewording it there means changing it here.
        EXPECT_EQ(error.description() == "Invalid cleanup brake snapshot.", strict)
            << name << ": " << error.description();
    }
}

TEST(CleanupBrakeSnapshotTest, DecodesAValidDocumentInOrder) {
    const auto snapshot = CleanupBrakeSnapshot::decode(
        documentWith([](Doc& document) { document["rules"][1]["fixedInVersion"] = "2.5.1"; }).dump());
    ASSERT_EQ(snapshot.rules.size(), 2u);
    // `std::get` throws when the scope is of another kind, so this line checks the kind as well as
    // fetching the ids.
    const auto& sources = std::get<CleanupBrakeRule::Scope::Sources>(snapshot.rules[0].scope.value);
    EXPECT_EQ(sources.ids, (std::vector<std::string>{"docker", "trash"}));
    EXPECT_EQ(std::get<CleanupBrakeRule::Match::UpToBuild>(snapshot.rules[0].match.value).maxBuildNumber, 100);
    EXPECT_FALSE(snapshot.rules[0].fixedInVersion);
    EXPECT_TRUE(std::holds_alternative<CleanupBrakeRule::Scope::All>(snapshot.rules[1].scope.value));
    EXPECT_EQ(std::get<CleanupBrakeRule::Match::Exact>(snapshot.rules[1].match.value),
              (CleanupBrakeRule::Match::Exact{"2.4", 7}));
    EXPECT_EQ(snapshot.rules[1].fixedInVersion, "2.5.1");
    // No rules at all is a valid document: nothing is paused.
    EXPECT_TRUE(CleanupBrakeSnapshot::decode(R"({"schemaVersion":1,"rules":[]})").rules.empty());
}

TEST(CleanupBrakeSnapshotTest, RefusesWhatTheDocumentDoesNotAllow) {
    struct Case {
        const char* name;
        std::function<void(Doc&)> change;
    };
    // The longest id allowed, 64 characters. Its capitals are deliberate: they may follow the
    // first character, whereas `Docker` below is refused for starting with one.
    const std::string id64 = "a" + std::string(63, 'B');
    // Unknown keys are refused at the root, in rules, in matches and in scopes. A key that belongs
    // to the other kind counts as unknown too, such as `marketingVersion` in an up-to-build match.
    const std::vector<Case> cases{
        {"extra root key", [](Doc& d) { d["extra"] = 1; }},
        {"missing rules", [](Doc& d) { d.erase("rules"); }},
        {"missing schemaVersion", [](Doc& d) { d.erase("schemaVersion"); }},
        {"schemaVersion 2", [](Doc& d) { d["schemaVersion"] = 2; }},
        {"extra rule key", [](Doc& d) { d["rules"][0]["note"] = "x"; }},
        {"extra match key", [](Doc& d) { d["rules"][0]["match"]["marketingVersion"] = "1"; }},
        {"exact with maxBuildNumber", [](Doc& d) { d["rules"][1]["match"]["maxBuildNumber"] = 3; }},
        {"all with sourceIds", [](Doc& d) { d["rules"][1]["scope"]["sourceIds"] = {"docker"}; }},
        {"other match kind", [](Doc& d) { d["rules"][0]["match"]["kind"] = "range"; }},
        {"other scope kind",
         [](Doc& d) {
             d["rules"][0]["scope"] = {{"kind", "some"}};
         }},
        {"build 0", [](Doc& d) { d["rules"][1]["match"]["buildNumber"] = 0; }},
        {"build 2147483648", [](Doc& d) { d["rules"][1]["match"]["buildNumber"] = 2147483648LL; }},
        {"max build 0", [](Doc& d) { d["rules"][0]["match"]["maxBuildNumber"] = 0; }},
        {"max build 2147483648", [](Doc& d) { d["rules"][0]["match"]["maxBuildNumber"] = 2147483648LL; }},
        {"four version groups", [](Doc& d) { d["rules"][1]["match"]["marketingVersion"] = "1.2.3.4"; }},
        {"version with blank", [](Doc& d) { d["rules"][1]["match"]["marketingVersion"] = "1.2.3 "; }},
        {"version of ten digits", [](Doc& d) { d["rules"][1]["match"]["marketingVersion"] = "1234567890"; }},
        {"version with suffix", [](Doc& d) { d["rules"][1]["match"]["marketingVersion"] = "2.4-beta"; }},
        {"fixedInVersion with dot", [](Doc& d) { d["rules"][1]["fixedInVersion"] = ".2"; }},
        {"no source ids", [](Doc& d) { d["rules"][0]["scope"]["sourceIds"] = Doc::array(); }},
        {"33 source ids",
         [](Doc& d) {
             // The ids s0 to s32 are distinct, so the count of 33 is the only thing wrong and the
             // check for repeats cannot answer in its place.
             Doc ids = Doc::array();
             for (int index = 0; index < 33; ++index) ids.push_back(fmt::format("s{}", index));
             d["rules"][0]["scope"]["sourceIds"] = ids;
         }},
        {"repeated id",
         [](Doc& d) {
             d["rules"][0]["scope"]["sourceIds"] = {"docker", "docker"};
         }},
        {"upper-case id", [](Doc& d) { d["rules"][0]["scope"]["sourceIds"] = {"Docker"}; }},
        {"65-character id", [&](Doc& d) { d["rules"][0]["scope"]["sourceIds"] = {id64 + "c"}; }},
        {"whole scope, source message", [](Doc& d) { d["rules"][1]["message"] = docs::sourceText; }},
        {"message with trailing blank", [](Doc& d) { d["rules"][0]["message"] = docs::sourceText + " "; }},
        {"message with extra stop", [](Doc& d) { d["rules"][0]["message"] = docs::sourceText + "."; }},
    };
    // Passing true demands the decoder's own description, so a case that the reader happened to
    // reject for another reason would fail.
    for (const auto& entry : cases) expectRefused(documentWith(entry.change), true, entry.name);

    // These fail while a value is being read, before the decoder's own checks on it: wrong types,
    // a null where a key may only be absent, and an unlisted reason code. 7.0 is written out as
    // `7.0`, so a whole number in float form is refused as well.
    const std::vector<Case> readerErrors{
        {"fixedInVersion null", [](Doc& d) { d["rules"][1]["fixedInVersion"] = nullptr; }},
        {"other reason code", [](Doc& d) { d["rules"][0]["reasonCode"] = "other"; }},
        {"build as float", [](Doc& d) { d["rules"][1]["match"]["buildNumber"] = 7.0; }},
        {"rules not an array", [](Doc& d) { d["rules"] = Doc::object(); }},
        {"scope not an object", [](Doc& d) { d["rules"][0]["scope"] = "all"; }},
        {"id not a string", [](Doc& d) { d["rules"][0]["scope"]["sourceIds"] = {1}; }},
    };
    for (const auto& entry : readerErrors) expectRefused(documentWith(entry.change), false, entry.name);
    // Empty text is not JSON, yet it must give the same exception type as a bad document.
    EXPECT_THROW(CleanupBrakeSnapshot::decode(""), json::DecodingError);
}

TEST(CleanupBrakeSnapshotTest, RefusalsCarryThePathOfTheObject) {
    try {
        CleanupBrakeSnapshot::decode(documentWith([](Doc& d) { d["rules"][1]["match"]["buildNumber"] = 0; }).dump());
        FAIL();
    } catch (const json::DecodingError& error) {
        // The path ends at the object that holds the bad value, `match`, and does not name
        // `buildNumber`. Indices count from 0, so `Index 1` is the second rule.
        EXPECT_EQ(error.codingPath(), (std::vector<std::string>{"rules", "Index 1", "match"}));
    }
}

TEST(CleanupBrakeSnapshotTest, BoundsAreInclusive) {
    const std::string id64 = "a" + std::string(63, 'B');
    // 2147483647 is the largest signed 32-bit number; the refused builds 0 and 2147483648 lie one
    // step outside these two. Each build is tried in both kinds of match.
    for (const long long build : {1LL, 2147483647LL}) {
        EXPECT_NO_THROW(CleanupBrakeSnapshot::decode(docs::document({docs::wholeRule(docs::exact("1.2.3", build)),
                                                                     docs::sourceRule({id64}, docs::upToBuild(build))})
                                                         .dump()))
            << build;
    }
    // 32 copies of one rule: the limit itself passes, and repeated rules are accepted, unlike
    // repeated source ids.
    std::vector<Doc> rules(32, docs::wholeRule());
    EXPECT_EQ(CleanupBrakeSnapshot::decode(docs::document(rules).dump()).rules.size(), 32u);
    // The 33rd element is refused whatever it holds, even when it is no rule at all.
    rules.push_back("not a rule");
    // Expecting the decoder's own refusal shows that the count is checked before the element is
    // read; reading the string as a rule would bring the reader's error instead.
    expectRefused(docs::document(rules), true, "33 rules");
}

TEST(CleanupBrakeSnapshotTest, ApplicableRulesMatchTheAppVersionAndBuild) {
    // For version 2.4, build 7, the rules at 0, 3 and 4 apply: the exact match, 7 up to 7, and 7
    // up to 9. `2.4.0` does not equal `2.4`, build 8 is another build, and 7 is over 6. The result
    // keeps the document's order.
    const std::vector<Doc> rules{docs::wholeRule(docs::exact("2.4", 7)), docs::wholeRule(docs::exact("2.4.0", 7)),
                                 docs::wholeRule(docs::exact("2.4", 8)), docs::wholeRule(docs::upToBuild(7)),
                                 docs::wholeRule(docs::upToBuild(9)),    docs::wholeRule(docs::upToBuild(6))};
    const auto decoded = CleanupBrakeSnapshot::decode(docs::document(rules).dump()).rules;
    const auto applicable = CleanupBrakeSnapshot::applicableRules("2.4", 7, decoded);
    EXPECT_EQ(applicable, (std::vector<CleanupBrakeRule>{decoded[0], decoded[3], decoded[4]}));

    // An app whose own version or build is malformed is never paused, not even by up-to-build rules.
    EXPECT_TRUE(CleanupBrakeSnapshot::applicableRules("2.4", 0, decoded).empty());
    // Build 7 lies within two of the up-to-build rules, so only the check of the app's version
    // keeps this list empty.
    EXPECT_TRUE(CleanupBrakeSnapshot::applicableRules("2.4-beta", 7, decoded).empty());
    EXPECT_TRUE(CleanupBrakeSnapshot::applicableRules("2.4", 2147483648LL, decoded).empty());
}

}  // namespace
}  // namespace qm
