/*
 * Checks how a help catalog and its article files become a loaded manual, and how the loader words
 * what it refuses. Manual holds valid JSON that a test can damage, files() turns it into text
 * under relative paths, and loadError runs the loader on that text and hands back its message.
 * Damage has to be done before files() is called, because the result is a snapshot. The last two
 * tests leave memory behind and load from real folders.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "app/help/HelpCatalogLoader.h"
#include "app/help/HelpLabelTable.h"
#include "support/CheckoutPaths.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using nlohmann::json;

// Help files held in memory, by path relative to the resource folder.
class MemoryHelpFiles final : public HelpFileSource {
public:
    // Keys are matched exactly as written, with no tidying of the path, so an entry must be
    // spelled just as the loader asks for it.
    std::map<std::string, std::string> files;
    // An absent key gives the missing status with empty text, which keeps an absent file apart
    // from one that is there but empty.
    File read(const std::string& relativePath) const override {
        const auto found = files.find(relativePath);
        if (found == files.end()) return {File::Status::missing, {}};
        return {File::Status::found, found->second};
    }
};

// One small valid manual: two groups, two topics, each with its article.
struct Manual {
    // Each group has one topic, so moving a topic away leaves its group empty. The titles cover
    // the three accepted shapes: a plain string ("A"), a single label object (group more) and a
    // list of runs mixing text and label (topic b).
    json catalog = {
        {"schemaVersion", 1},
        {"target", "website"},
        {"defaultLanguage", "en"},
        {"groups", {{{"id", "basics"}, {"title", "Basics"}}, {{"id", "more"}, {"title", {{"label", "class.all"}}}}}},
        {"topics",
         {{{"id", "a"}, {"group", "basics"}, {"article", "HelpCommon/a.json"}, {"keywords", {"one"}}, {"title", "A"}},
          {{"id", "b"},
           {"group", "more"},
           {"article", "HelpWebsite/b.json"},
           {"keywords", json::array()},
           {"title", {"B ", {{"label", "common.cancel"}}}}}}},
    };
    // The cases below reach these blocks by position: heading at 0, bullets at 1, link at 2.
    // Messages count from 1, so the bullets are reported as block 2. Reordering the blocks means
    // changing those cases too.
    json a = {{"schemaVersion", 1},
              {"topic", "a"},
              {"blocks",
               {{{"type", "heading"}, {"text", "Hi"}},
                {{"type", "bullets"}, {"items", {"x", "y"}}},
                {{"type", "link"}, {"topic", "b"}}}}};
    json b = {{"schemaVersion", 1},
              {"topic", "b"},
              {"blocks", {{{"type", "callout"}, {"style", "note"}, {"text", "Careful"}}, {{"type", "contact"}}}}};

    MemoryHelpFiles files() const {
        MemoryHelpFiles memory;
        // Writing the JSON out as text makes the loader parse it as it would a file. Number types
        // survive this: 1.0 is written as 1.0 and not as 1, which the schema 1.0 case depends on.
        memory.files["HelpWebsite/catalog.json"] = catalog.dump();
        memory.files["HelpCommon/a.json"] = a.dump();
        memory.files["HelpWebsite/b.json"] = b.dump();
        return memory;
    }
};

// An empty string stands for a successful load, so a case that expects a message fails when
// nothing is refused. An exception of another type is not caught here and fails the test by
// itself.
std::string loadError(const MemoryHelpFiles& files, HelpTarget target = HelpTarget::website) {
    try {
        HelpCatalogLoader::load(target, files, helpLabelKeys());
    } catch (const HelpCatalogLoader::LoadError& error) {
        return error.message();
    }
    return "";
}

TEST(HelpCatalogLoaderTest, ReadsAValidManualWhole) {
    const Manual manual;
    const auto catalog = HelpCatalogLoader::load(HelpTarget::website, manual.files(), helpLabelKeys());
    // The size is asserted first because the lines below index into the topics, and a shorter list
    // would be read past its end.
    ASSERT_EQ(catalog.topics.size(), 2u);
    // Labels stay as keys after loading. No language is applied here, so the same catalog can
    // later be shown in another one.
    EXPECT_EQ(catalog.groups[1].title, (HelpText{HelpText::Label{"class.all"}}));
    EXPECT_EQ(catalog.topics[1].title,
              (HelpText{HelpText::Runs{{HelpText::Verbatim{"B "}, HelpText::Label{"common.cancel"}}}}));
    // The link in a.json names a topic and no text of its own, which is kept as nullopt and not as
    // an empty text.
    EXPECT_EQ(catalog.articles.at("a").blocks[2], (HelpBlock{HelpBlock::Link{"b", std::nullopt}}));
    EXPECT_EQ(catalog.articles.at("b").blocks[1], (HelpBlock{HelpBlock::Contact{}}));
    EXPECT_EQ(catalog.topicsInGroup("more").front()->id, "b");
}

// Each case is a name, a change to a fresh manual and the full message expected. Comparing the
// whole message also settles which problem wins when several hold: renaming the first group to
// Basics leaves topic a in a group that no longer exists, yet the group's id is what gets
// reported.
TEST(HelpCatalogLoaderTest, NamesTheFirstProblemWithItsPlace) {
    const std::string cat = "HelpWebsite/catalog.json";
    const std::vector<std::tuple<std::string, std::function<void(Manual&)>, std::string>> cases{
        {"no schema", [](Manual& m) { m.catalog.erase("schemaVersion"); }, cat + ": missing schemaVersion"},
        {"schema 2", [](Manual& m) { m.catalog["schemaVersion"] = 2; }, cat + ": schemaVersion is not 1"},
        {"schema 1.0", [](Manual& m) { m.catalog["schemaVersion"] = 1.0; }, cat + ": schemaVersion is not a number"},
        {"other target", [](Manual& m) { m.catalog["target"] = "app-store"; }, cat + ": target is not website"},
        {"language", [](Manual& m) { m.catalog["defaultLanguage"] = "ko"; }, cat + ": defaultLanguage is not en"},
        {"no groups before unknown members",
         [](Manual& m) {
             // Without groups both topics point nowhere, and extra is an unknown member as well.
             // The empty list is still the problem named, so it has to be checked before the other
             // two.
             m.catalog["groups"] = json::array();
             m.catalog["extra"] = 1;
         },
         cat + ": no groups"},
        {"capital group id", [](Manual& m) { m.catalog["groups"][0]["id"] = "Basics"; },
         cat + " group 1: id Basics is not a lowercase identifier"},
        {"duplicate topic", [](Manual& m) { m.catalog["topics"][1]["id"] = "a"; },
         cat + " topic 2: duplicate topic id a"},
        {"unknown group", [](Manual& m) { m.catalog["topics"][0]["group"] = "nowhere"; },
         cat + " topic 1: unknown group nowhere"},
        {"group without topics",
         [](Manual& m) {
             // Both existing groups keep their topics, so the new one is the first without any. It
             // is named by its id, not by its position.
             m.catalog["groups"].push_back({{"id", "empty"}, {"title", "Empty"}});
         },
         cat + ": group empty has no topics"},
        {"article outside", [](Manual& m) { m.catalog["topics"][0]["article"] = "HelpAppStore/a.json"; },
         cat + " topic 1: article path HelpAppStore/a.json is outside HelpCommon, HelpWebsite and HelpDeveloperID"},
        {"dot dot", [](Manual& m) { m.catalog["topics"][0]["article"] = "../a.json"; },
         cat + " topic 1: article path ../a.json is not a plain relative path to a .json file"},
        {"empty component", [](Manual& m) { m.catalog["topics"][0]["article"] = "HelpCommon//a.json"; },
         cat + " topic 1: article path HelpCommon//a.json is not a plain relative path to a .json file"},
        {"no folder", [](Manual& m) { m.catalog["topics"][0]["article"] = "a.json"; },
         cat + " topic 1: article path a.json is not a plain relative path to a .json file"},
        {"blank title", [](Manual& m) { m.catalog["topics"][0]["title"] = " \n "; },
         cat + " topic 1 title: empty text"},
        {"web address in runs",
         [](Manual& m) {
             // Two strings make a list of runs. The address sits in the second piece, so looking
             // at the first piece alone would miss it.
             m.catalog["topics"][0]["title"] = {"see ", "https://x"};
         },
         cat + " topic 1 title: text names a web or mail address; use a contact or privacy block"},
        {"unknown label",
         [](Manual& m) {
             m.catalog["topics"][0]["title"] = {{"label", "Class.all"}};
         },
         cat + " topic 1 title: unknown label Class.all"},
        {"label with a second member",
         [](Manual& m) {
             // The key class.all is a known label, used by the group title above, so it is the
             // second member x that makes this object unacceptable.
             m.catalog["topics"][0]["title"] = {{"label", "class.all"}, {"x", 1}};
         },
         cat + " topic 1 title: not a text"},
        {"runs in runs",
         [](Manual& m) {
             // Runs are one level deep: a piece may be a string or a label, but not another list.
             m.catalog["topics"][0]["title"] = {"a", {"b"}};
         },
         cat + " topic 1 title: not a text"},
        {"unknown topic fields",
         [](Manual& m) {
             // The members are added as note, then b, and reported as b, note: the message lists
             // them by name, whatever order they were added in.
             m.catalog["topics"][0]["note"] = 1;
             m.catalog["topics"][0]["b"] = 2;
         },
         cat + " topic 1: unknown field b, note"},
        {"missing article", [](Manual& m) { m.catalog["topics"][1]["article"] = "HelpWebsite/none.json"; },
         "HelpWebsite/none.json is missing"},
        {"article of another topic", [](Manual& m) { m.a["topic"] = "b"; },
         "HelpCommon/a.json: is not the article of topic a"},
        {"empty bullets", [](Manual& m) { m.a["blocks"][1]["items"] = json::array(); },
         "HelpCommon/a.json block 2: items is not a non-empty list"},
        {"empty second item", [](Manual& m) { m.a["blocks"][1]["items"][1] = ""; },
         "HelpCommon/a.json block 2 items 2: empty text"},
        {"callout style", [](Manual& m) { m.b["blocks"][0]["style"] = "Note"; },
         "HelpWebsite/b.json block 1: unknown callout style"},
        {"privacy on the website",
         [](Manual& m) {
             // The new block lands after the callout and the contact, hence block 3. The type is
             // recognised and refused because of the target, unlike the unknown type further down.
             m.b["blocks"].push_back({{"type", "privacy"}});
         },
         "HelpWebsite/b.json block 3: a privacy block outside the App Store manual"},
        {"note in a heading", [](Manual& m) { m.a["blocks"][0]["note"] = "x"; },
         "HelpCommon/a.json block 1: unknown field note"},
        {"link to nowhere", [](Manual& m) { m.a["blocks"][2]["topic"] = "zzz"; },
         "HelpCommon/a.json: link to unknown topic zzz"},
        {"unknown block type", [](Manual& m) { m.a["blocks"][0]["type"] = "Heading"; },
         "HelpCommon/a.json block 1: unknown block type Heading"},
        {"no blocks", [](Manual& m) { m.b["blocks"] = json::array(); }, "HelpWebsite/b.json: has no blocks"},
    };
    for (const auto& [name, mutate, expected] : cases) {
        // A new manual for each case keeps one case's damage from showing up in the next.
        Manual manual;
        mutate(manual);
        EXPECT_EQ(loadError(manual.files()), expected) << name;
    }
}

TEST(HelpCatalogLoaderTest, KeepsABlankRunPieceAndReadsFilesStrictly) {
    Manual manual;
    // A blank piece is kept between others because it carries the space in "x y". A title that is
    // blank as a whole is refused, as the blank title case shows.
    manual.catalog["topics"][0]["title"] = {"x", " ", "y"};
    EXPECT_EQ(loadError(manual.files()), "");
    auto files = manual.files();
    // This text is valid JSON, so it gets past the parser and is refused for having a list at its
    // root.
    files.files["HelpWebsite/catalog.json"] = "[1, 2]";
    EXPECT_EQ(loadError(files), "HelpWebsite/catalog.json is not a JSON object");
    files.files.erase("HelpWebsite/catalog.json");
    EXPECT_EQ(loadError(files), "HelpWebsite/catalog.json is missing");
}

TEST(HelpCatalogLoaderTest, ArticleFoldersDependOnTheTarget) {
    for (const auto& [target, allowed] : std::vector<std::pair<HelpTarget, bool>>{
             {HelpTarget::website, true}, {HelpTarget::developerID, true}, {HelpTarget::appStore, false}}) {
        bool accepted = true;
        try {
            // Only the path and the target are passed, with no file source, so x.json does not
            // have to exist.
            HelpCatalogLoader::checkArticlePath("HelpDeveloperID/x.json", target, "ctx");
        } catch (const HelpCatalogLoader::LoadError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, allowed) << rawValue(target);
    }
}

TEST(HelpCatalogLoaderTest, AFolderInPlaceOfAFileIsMissing) {
    testing::FixtureTree tree;
    // A directory takes the catalog's name, so the path exists. Existence alone must not count as
    // found, and on POSIX systems even opening a directory for reading can succeed.
    tree.folder("HelpWebsite/catalog.json");
    try {
        HelpCatalogLoader::load(HelpTarget::website, tree.path().string(), helpLabelKeys());
        FAIL() << "loaded";
    } catch (const HelpCatalogLoader::LoadError& error) {
        EXPECT_EQ(error.message(), "HelpWebsite/catalog.json is missing");
    }
}

TEST(HelpCatalogLoaderTest, TheShippedManualLoadsWithATopicForEveryScreen) {
    const auto catalog = HelpCatalogLoader::load(HelpTarget::website, QM_RESOURCES_DIR, helpLabelKeys());
    // These ids are also what the controller's search test expects, so renaming a topic in the
    // shipped manual means changing both lists.
    for (const std::string id : {"scan-and-review", "plan-and-run", "put-back", "protection", "scope", "reports",
                                 "spotlight", "plugin-cleaner", "language", "contact"}) {
        EXPECT_NE(catalog.topic(id), nullptr) << id;
    }
}

}  // namespace
}  // namespace qm
