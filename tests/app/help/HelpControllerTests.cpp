/*
 * Exercises the help feature without a widget: the label table, text folding, the search index,
 * and the controller that brings them together. The controller reads the manual in the background,
 * so tests that need the catalog run the event loop through loads() before they look at titles or
 * results. Setup supplies the resource folder, the label resolver and the system actions, which
 * lets a test decide what the system answers. History, query and last outcome are kept in the
 * controller, and showIndex clears them together.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/help/HelpAddresses.h"
#include "app/help/HelpController.h"
#include "app/help/HelpLabelTable.h"
#include "app/help/HelpTextFolding.h"
#include "app/model/Localizer.h"
#include "core/catalog/L.h"
#include "support/CheckoutPaths.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

// The system actions and the label resolver are left at their defaults. The setup is returned by
// value, so a test can fill those in before building its controller.
HelpController::Setup shippedManual() {
    HelpController::Setup setup;
    setup.resourceRoot = QM_RESOURCES_DIR;
    return setup;
}

// Starts reading the manual and waits, with the event loop running, until its answer is in.
bool loads(HelpController& controller) {
    controller.load();
    // True means that reading has ended, not that it succeeded: a failed load also returns true,
    // so callers check the catalog or the state next. A load that ends at once passes without
    // waiting, and the limit is 30 seconds.
    return QTest::qWaitFor([&] { return !controller.isLoading(); }, 30'000);
}

TEST(HelpLabelTableTest, HoldsTheCatalogEntriesOfItsKeysWithoutArguments) {
    const auto& table = helpLabelTable();
    // The exact size is pinned, so adding or removing a label key means changing this number as
    // well.
    EXPECT_EQ(table.size(), 167u);
    const auto& keys = catalogKeys();
    for (const auto& [key, message] : table) {
        // The table key and the key inside its message must agree. A label in the manual carries
        // no arguments, so a message that needs some could not be filled in.
        EXPECT_EQ(message.key, key);
        EXPECT_TRUE(message.arguments().empty()) << key;
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    EXPECT_EQ(table.at("privacy.policy.button").english, "Privacy Policy");
    EXPECT_EQ(table.at("settings.language.option.korean").english, "한국어");
    // Keys are case-sensitive: the loader accepts class.all, while Class.all is an unknown label.
    EXPECT_FALSE(table.contains("Class.all"));
}

TEST(HelpFoldingTest, IgnoresCaseAccentsAndWidth) {
    EXPECT_EQ(foldedHelpText("CAFÉ"), "cafe");
    EXPECT_EQ(foldedHelpText("ＡＢＣ"), "abc");
    // Folding must leave Korean syllables whole, and it keeps the space between words.
    EXPECT_EQ(foldedHelpText("한국어 되돌리기"), "한국어 되돌리기");
    EXPECT_EQ(foldedHelpText("ｶﾀｶﾅ"), foldedHelpText("カタカナ"));
    // The ideographic space U+3000 separates words like a tab or a newline does, and white space
    // at the ends gives no empty words.
    EXPECT_EQ(helpSearchWords(" a\u3000b\tc\n"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(HelpSearchIndexTest, TitleMatchesComeBeforeKeywordAndBodyMatches) {
    HelpCatalog catalog;
    catalog.groups = {{"g", HelpText{HelpText::Verbatim{"G"}}}};
    const auto topic = [](std::string id, std::string title, std::vector<std::string> keywords) {
        return HelpCatalog::Topic{id, "g", HelpText{HelpText::Verbatim{std::move(title)}}, "HelpCommon/x.json",
                                  std::move(keywords)};
    };
    // The catalog order is body, keyword, title, the reverse of the order expected for "cache"
    // below, so the ranking cannot come from catalog order by chance. Three of the five topics
    // have no article, and the index has to accept that.
    catalog.topics = {topic("body", "Remove things", {}), topic("keyword", "Other", {"cache"}),
                      topic("title", "Remove the Cache", {}), topic("cafe", "Cafe", {}), topic("contact", "Write", {})};
    // The link names a topic that is not in the catalog and has no text of its own. Building the
    // index must get past it.
    catalog.articles["body"] = {"body",
                                {{HelpBlock::Paragraph{HelpText{HelpText::Verbatim{"Old caches"}}}},
                                 {HelpBlock::Link{"nowhere", std::nullopt}}}};
    catalog.articles["contact"] = {"contact", {{HelpBlock::Contact{}}}};
    // This resolver accepts verbatim text only, and std::get would throw for a label or a list of
    // runs, so the texts above are all verbatim.
    const HelpSearchIndex index(catalog, "en",
                                [](const HelpText& text) { return std::get<HelpText::Verbatim>(text.value).text; });
    // Every word must be found, though not in one place: the topic body has "Remove" in its title
    // and "caches" in its article. It comes after the topic that has both words in its title.
    EXPECT_EQ(index.search("remove cache"), (std::vector<std::string>{"title", "body"}));
    EXPECT_EQ(index.search("cache"), (std::vector<std::string>{"title", "keyword", "body"}));
    EXPECT_EQ(index.search("CAFÉ"), (std::vector<std::string>{"cafe"}));
    // Neither the title nor the keywords of this topic contain these words. The contact block
    // itself makes the topic findable by them.
    EXPECT_EQ(index.search("Email Support"), (std::vector<std::string>{"contact"}));
    EXPECT_EQ(index.search("things old"), (std::vector<std::string>{"body"}));
    // Title and body are kept apart: "Remove things" followed by "Old caches" must not match
    // across the join.
    EXPECT_EQ(index.search("thingsold"), (std::vector<std::string>{}));
    EXPECT_TRUE(index.search("  \n").empty());
    EXPECT_TRUE(index.search("").empty());
}

TEST(HelpControllerTest, TheShippedManualFindsEveryScreensTopic) {
    HelpController controller(shippedManual());
    ASSERT_TRUE(loads(controller));
    // The message is only read when the assertion fails. After a successful load the state does
    // not hold Failed, and std::get would throw.
    ASSERT_NE(controller.catalog(), nullptr) << std::get<HelpController::Failed>(controller.state()).message;
    const std::vector<std::pair<std::string, std::string>> searches{
        {"scan", "scan-and-review"}, {"plan", "plan-and-run"},
        {"put back", "put-back"},    {"always keep", "protection"},
        {"scope", "scope"},          {"reports", "reports"},
        {"spotlight", "spotlight"},  {"plug-ins", "plugin-cleaner"},
        {"language", "language"},    {"Email Support", "contact"},
    };
    for (const auto& [query, topic] : searches) {
        controller.setQuery(query);
        const auto& results = controller.results();
        // Only membership is checked, not rank, so other topics may match the same query.
        EXPECT_NE(std::find(results.begin(), results.end(), topic), results.end()) << query;
    }
}

// The manual's files are read on a worker: load returns to the event loop before the catalog is
// in, and a second request while it is read starts no other read.
TEST(HelpControllerTest, TheManualIsReadOffTheGuiThread) {
    HelpController controller(shippedManual());
    QSignalSpy changed(&controller, &HelpController::stateChanged);
    controller.load();
    EXPECT_TRUE(controller.isLoading());
    // Being busy is kept apart from the state: while reading goes on the state is still NotLoaded,
    // and no change has been signalled.
    EXPECT_EQ(controller.state(), HelpController::LoadState{HelpController::NotLoaded{}});
    EXPECT_EQ(changed.count(), 0);
    controller.load();
    // The helper calls load again, which makes three requests in all. They must end in the single
    // state change counted below.
    ASSERT_TRUE(loads(controller));
    ASSERT_NE(controller.catalog(), nullptr);
    EXPECT_TRUE(controller.index().has_value());
    EXPECT_EQ(changed.count(), 1);

    // An empty folder is a valid root without a catalog, so the failure comes from reading and
    // arrives as a state.
    testing::FixtureTree empty;
    HelpController::Setup setup;
    setup.resourceRoot = empty.path().string();
    HelpController broken(setup);
    ASSERT_TRUE(loads(broken));
    const auto* failed = std::get_if<HelpController::Failed>(&broken.state());
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->message.find("is missing"), std::string::npos) << failed->message;
}

// A topic asked for while the manual is still read (the sidebar's Contact button shows at once)
// opens once it is in; a topic the manual does not have is still told missing.
TEST(HelpControllerTest, ATopicAskedForWhileTheManualIsReadOpensOnceItIsIn) {
    for (const auto& [asked, shown] : {std::pair{"contact", HelpDestination::topic("contact")},
                                       {"no-such-topic", HelpDestination::missing("no-such-topic")}}) {
        SCOPED_TRACE(asked);
        HelpController controller(shippedManual());
        controller.load();
        controller.openTopic(asked);
        // Waits without the helper, because reading has already been started above and the topic
        // was asked for in between.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }, 30'000));
        ASSERT_NE(controller.catalog(), nullptr);
        EXPECT_EQ(controller.destination(), shown);
    }
}

TEST(HelpControllerTest, HistoryKeepsEveryVisitAndForwardEmptiesOnANewPage) {
    HelpController controller(shippedManual());
    ASSERT_TRUE(loads(controller));
    const auto a = HelpDestination::topic("scope");
    const auto b = HelpDestination::topic("reports");
    controller.openTopic("scope");
    controller.openTopic("reports");
    controller.openTopic("scope");
    EXPECT_EQ(controller.destination(), a);
    // The visits were index, scope, reports, scope. The page now shown is not on the stack, and
    // the earlier visit to scope stays although scope is open again.
    EXPECT_EQ(controller.backStack(), (std::vector<HelpDestination>{HelpDestination::index(), a, b}));
    controller.goBack();
    EXPECT_EQ(controller.destination(), b);
    EXPECT_EQ(controller.forwardStack(), (std::vector<HelpDestination>{a}));
    controller.goForward();
    EXPECT_EQ(controller.destination(), a);
    controller.goBack();
    // Going back left scope on the forward stack. Opening a new page drops it, even when that page
    // is a missing topic.
    controller.openTopic("nothing-here");
    EXPECT_EQ(controller.destination(), HelpDestination::missing("nothing-here"));
    EXPECT_TRUE(controller.forwardStack().empty());
    const auto back = controller.backStack();
    // Asking for the page already shown adds no visit, so Back does not have to be pressed twice
    // to leave it.
    controller.openTopic("nothing-here");
    EXPECT_EQ(controller.backStack(), back);

    // No copy action was set up, which is reported as a failed copy. Reopening the current page
    // leaves that outcome in place.
    controller.copySupportAddress();
    EXPECT_EQ(controller.lastOutcome(), HelpActionOutcome::copyFailed);
    controller.open(controller.destination());
    EXPECT_EQ(controller.lastOutcome(), HelpActionOutcome::copyFailed);
    controller.openPrivacyPolicy();  // only the App Store edition has a privacy page
    EXPECT_EQ(controller.lastOutcome(), HelpActionOutcome::copyFailed);
    controller.setQuery("scan");
    // Returning to the index starts over: history, query, results and last outcome are all
    // emptied.
    controller.showIndex();
    EXPECT_EQ(controller.destination(), HelpDestination::index());
    EXPECT_TRUE(controller.backStack().empty());
    EXPECT_EQ(controller.query(), "");
    EXPECT_TRUE(controller.results().empty());
    EXPECT_FALSE(controller.lastOutcome());
}

TEST(HelpControllerTest, ATopicAskedForBeforeLoadingIsMissingAndAFailureStays) {
    HelpController::Setup setup;
    HelpController controller(setup);
    // No reading is under way, so the topic is told missing at once. During a read the same
    // request would be held until the catalog is in.
    controller.openTopic("scope");
    EXPECT_EQ(controller.destination(), HelpDestination::missing("scope"));
    // Without a resource folder the failure is set before load returns, so no event loop is needed
    // here.
    controller.load();
    EXPECT_EQ(controller.state(),
              (HelpController::LoadState{HelpController::Failed{"The app's resources could not be found."}}));
    // A query counts as searching even when there is no manual to search, and simply finds
    // nothing.
    controller.setQuery("scope");
    EXPECT_TRUE(controller.isSearching());
    EXPECT_TRUE(controller.results().empty());
    // Blank covers Unicode spaces too: the ideographic, no-break and thin space.
    for (const std::string blank : {"   ", "\u3000", "\u00a0\n", " \u2009\t"}) {
        controller.setQuery(blank);
        EXPECT_FALSE(controller.isSearching()) << blank;
    }
}

TEST(HelpControllerTest, ActionsReportWhatTheSystemAnswered) {
    HelpController::Setup setup = shippedManual();
    std::vector<std::string> opened;
    // Succeeds for the exact support address alone, so the copied outcome also proves which text
    // was handed over.
    setup.actions.copy = [](const std::string& text) { return text == helpSupportAddress; };
    setup.actions.open = [&](const std::string& url) {
        opened.push_back(url);
        // Refusing the address makes the mail attempt fail, while the recorded list shows that it
        // was tried once.
        return false;
    };
    HelpController controller(setup);
    controller.copySupportAddress();
    EXPECT_EQ(controller.lastOutcome(), HelpActionOutcome::copied);
    controller.composeSupportMail();
    EXPECT_EQ(controller.lastOutcome(), HelpActionOutcome::composeFailed);
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:" + std::string(helpSupportAddress)}));
}

TEST(HelpControllerTest, AQuotedLabelRendersInTheAppsLanguage) {
    std::map<std::string, StringTable> tables;
    tables.emplace("ko", StringTable::fromEntries({{"sidebar.putBack", "되돌리기"}}));
    Localizer localizer({"en"}, std::move(tables), std::nullopt);
    HelpController::Setup setup = shippedManual();
    // The localizer is captured by reference, so it is declared before the controller and outlives
    // it.
    setup.resolveLabel = [&](const LocalizedMessage& message) { return localizer.text(message); };
    HelpController controller(setup);
    ASSERT_TRUE(loads(controller));
    EXPECT_EQ(controller.topicTitle("put-back"), "Bring items back with Put Back");
    localizer.setChoice(LanguageChoice::korean);
    // The title follows the new choice without another load, because the catalog keeps the label
    // as a key. The words around it stay in the manual's own English.
    EXPECT_EQ(controller.topicTitle("put-back"), "Bring items back with 되돌리기");
    controller.setLanguage("ko");
    // The index was built while the label read "Put Back". It is rebuilt before the search so that
    // the Korean word can be found.
    controller.rebuildIndex();
    controller.setQuery("되돌리기");
    EXPECT_EQ(controller.results().front(), "put-back");
}

}  // namespace
}  // namespace qm
