/*
 * Runs WebsiteCleanupBrakeStore against a scripted fetch, a clock moved by hand and a temporary
 * data folder, and checks which rules are in force, when a fetch starts and what is saved. A test
 * usually scripts an answer, starts an attempt, then moves the timeline or releases a held answer
 * before it asserts. Attempts run beside the test's thread, so it waits with waitForCalls,
 * waitUntilCompleted or eventually before reading results that settle later. A fetch call that
 * finds no scripted answer throws, which is how several tests get their failures. The last two
 * tests do without the fixture and check the setup that production() builds from bundle
 * information.
 */
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "app/brake/BrakeBase64.h"
#include "app/brake/WebsiteCleanupBrakeStore.h"
#include "app/model/MainBundle.h"
#include "core/catalog/L.h"
#include "core/model/Json.h"
#include "support/CheckoutPaths.h"
#include "support/Eventually.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "tests/app/brake/BrakeDocuments.h"
#include "tests/app/brake/FakeBrakeFetch.h"
#include "tests/app/brake/FakeBrakeTime.h"

namespace qm {
namespace {

namespace docs = brakedocs;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::eventually;
using Trigger = CleanupBrakeTrigger;

// The rule names version 2.4 and build 7, the same values makeStore gives the store, so it applies
// there. Change one place and the other must follow.
const std::string wholeBody = docs::document({docs::wholeRule(docs::exact("2.4", 7))}).dump();
const std::string sourcesBody = docs::document({docs::sourceRule({"docker"})}).dump();

class WebsiteCleanupBrakeStoreTest : public ::testing::Test {
protected:
    // Stores made in one test share the folder, the clock and the fetch script, so a second store
    // can read what the first one saved. With withFetch false the fetch function stays empty, and
    // the store has nothing to call.
    std::unique_ptr<WebsiteCleanupBrakeStore> makeStore(bool withFetch = true) {
        WebsiteCleanupBrakeStore::Setup setup;
        setup.version = "2.4";
        setup.build = 7;
        setup.dataFolder = tree.path().string();
        // FakeFetch holds a mutex and cannot be copied, so the function calls it through a shared
        // pointer, which also keeps it alive for a call that is still running.
        if (withFetch) setup.fetch = [fetch = fetch](const std::stop_token& stop) { return (*fetch)(stop); };
        setup.now = [timeline = timeline] { return timeline->now(); };
        setup.timer = std::make_unique<braketime::Timer>(timeline);
        // Keeps the store's handler so that a test can raise a trigger itself by calling signal,
        // and counts how often signals are asked for. The lambda holds the fixture by plain
        // pointer: a store must be destroyed before the fixture, as the tests' local stores are.
        setup.signals = [this](CleanupBrakeSignals::Handler handler) {
            ++signalsMade;
            signal = std::move(handler);
            return std::make_unique<CleanupBrakeSignals>();
        };
        return std::make_unique<WebsiteCleanupBrakeStore>(std::move(setup));
    }

    // Plants an answer as if an earlier run had received it: the body in Base64 beside the time it
    // came. Call it before makeStore, since the tests expect a new store to have the saved answer
    // at once.
    void save(Timestamp receivedAt, const std::string& body) {
        json::Value saved = json::Value::object();
        saved["body"] = BrakeBase64::encode(body);
        saved["receivedAt"] = json::encode(receivedAt, json::Encoder::plain());
        tree.file("cleanup-brake.json", json::Encoder::plain().serialize(saved));
    }
    std::string savedFile() const { return testing::contentsOf(tree.path("cleanup-brake.json")); }

    // Whether an attempt is in flight: its 3-second deadline is armed.
    bool inFlight() const {
        // Callers read this right after a trigger or after a flight has completed, so a finished
        // attempt must have taken its deadline off the timeline.
        const auto pending = timeline->pending();
        return std::find(pending.begin(), pending.end(), milliseconds(3000)) != pending.end();
    }

    testing::FixtureTree tree;
    std::shared_ptr<braketime::Timeline> timeline = std::make_shared<braketime::Timeline>();
    std::shared_ptr<brakefetch::FakeFetch> fetch = std::make_shared<brakefetch::FakeFetch>();
    int signalsMade = 0;
    CleanupBrakeSignals::Handler signal;
};

// Nothing is scripted, so the refresh of the 48-hour-old answer fails. The failure is counted, but
// the old rules stay in force.
TEST_F(WebsiteCleanupBrakeStoreTest, ASavedAnswerIsInForceAtOnceAndSurvivesAFailedRefresh) {
    save(timeline->now() - std::chrono::hours(48), wholeBody);
    const auto store = makeStore();
    ASSERT_TRUE(store->brake());
    EXPECT_EQ(store->brake()->wholeVersion, L::cleanupBrake::wholeReason());
    store->refreshIfStale();
    EXPECT_EQ(fetch->calls(), 1);
    EXPECT_EQ(store->failures(), 1);
    EXPECT_TRUE(store->brake());
}

TEST_F(WebsiteCleanupBrakeStoreTest, AnUnusableSavedFileIsIgnoredAndLeftAlone) {
    // A valid document padded with blanks to exactly the limit still loads; one byte more does not.
    std::string atLimit = sourcesBody;
    // Blanks after a JSON document are still valid JSON, so the length is the one thing that
    // differs between the body that loads and the one that does not.
    atLimit.resize(CleanupBrakeHTTP::maxBodyBytes, ' ');
    save(timeline->now(), atLimit);
    EXPECT_TRUE(makeStore()->brake());

    // The first body is one byte over the limit; the second is well-formed JSON with schemaVersion
    // 2. Neither gives a brake, and the file must stay byte for byte as it was.
    for (const std::string& body : {atLimit + " ", std::string("{\"schemaVersion\":2,\"rules\":[]}")}) {
        save(timeline->now(), body);
        const auto before = savedFile();
        EXPECT_FALSE(makeStore()->brake());
        EXPECT_EQ(savedFile(), before);
    }
    tree.file("cleanup-brake.json", "not json");
    EXPECT_FALSE(makeStore()->lastAnswer());
}

// The answer is dated 24 hours ahead, so a plain age would be negative and count as fresh until
// the clock caught up. The one fetch shows that such a date counts as stale, while its rules still
// hold.
TEST_F(WebsiteCleanupBrakeStoreTest, AFutureAnswerHoldsButIsStale) {
    save(timeline->now() + std::chrono::hours(24), wholeBody);
    const auto store = makeStore();
    EXPECT_TRUE(store->brake());
    store->refreshIfStale();
    EXPECT_EQ(fetch->calls(), 1);
}

TEST_F(WebsiteCleanupBrakeStoreTest, RefreshesOnlyWhenTheLastAnswerIsFifteenMinutesOld) {
    fetch->script({sourcesBody});
    fetch->script({sourcesBody});
    const auto store = makeStore();
    store->refreshIfStale();
    ASSERT_EQ(store->lastAnswer(), timeline->now());
    // At 899 s the answer is still fresh; one second more makes exactly 900 s, and that already
    // counts as stale.
    timeline->advance(seconds(899));
    store->refreshIfStale();
    EXPECT_EQ(fetch->calls(), 1);
    timeline->advance(seconds(1));
    store->refreshIfStale();
    EXPECT_EQ(fetch->calls(), 2);
}

TEST_F(WebsiteCleanupBrakeStoreTest, CallersJoinTheAttemptInFlight) {
    // Held with no body: the call blocks until it is released and then throws, so all the joined
    // callers share one failure.
    fetch->script({.body = std::nullopt, .held = true});
    const auto store = makeStore();
    const auto flight = store->fetchNow();
    ASSERT_TRUE(fetch->waitForCalls(1));
    EXPECT_EQ(store->fetchNow(), flight);
    // Each caller that joins holds the attempt until it completes: let it go only once both have.
    const auto holders = flight.use_count();
    std::jthread first([&] { store->refreshIfStale(); });
    std::jthread second([&] { store->refreshIfStale(); });
    // Each joined thread adds one owner to the flight. Without this wait, a thread arriving after
    // the release could find no attempt in flight and start a second one, and calls() would be 2.
    EXPECT_TRUE(eventually([&] { return flight.use_count() == holders + 2; }));
    fetch->release();
    first.join();
    second.join();
    EXPECT_EQ(fetch->calls(), 1);
    EXPECT_EQ(store->failures(), 1);
}

TEST_F(WebsiteCleanupBrakeStoreTest, TheFirstOfAnswerAndDeadlineDecides) {
    const auto store = makeStore();
    fetch->script({.body = sourcesBody, .held = true});
    auto flight = store->fetchNow();
    ASSERT_TRUE(fetch->waitForCalls(1));
    // 2900 ms is still inside the 3-second deadline, so the answer released now is accepted.
    timeline->advance(milliseconds(2900));
    fetch->release();
    flight->waitUntilCompleted();
    EXPECT_EQ(store->rules().size(), 1u);
    EXPECT_EQ(store->failures(), 0);

    fetch->script({.body = wholeBody, .held = true});
    flight = store->fetchNow();
    ASSERT_TRUE(fetch->waitForCalls(2));
    // 3100 ms passes the deadline while the fetch is still held, so the flight completes as a
    // failure without any answer.
    timeline->advance(milliseconds(3100));
    flight->waitUntilCompleted();
    EXPECT_EQ(store->failures(), 1);
    // The brake still comes from the first answer's source rule; the late whole-version rule was
    // not taken over.
    EXPECT_FALSE(store->brake()->wholeVersion);
    // The late transfer is stopped.
    EXPECT_TRUE(eventually([&] { return fetch->stopsSeen() == 1; }));
}

TEST_F(WebsiteCleanupBrakeStoreTest, AcceptingSavesTheAnswerAndReportsOnlyChangedRules) {
    int changes = 0;
    const auto store = makeStore();
    store->setOnRulesChange([&] { ++changes; });
    // Moves the clock 900 s before each refresh so that the previous answer is stale and the
    // scripted body is really fetched.
    const auto refreshAt = [&](const std::string& body) {
        fetch->script({body});
        timeline->advance(seconds(900));
        store->refreshIfStale();
        EXPECT_EQ(store->lastAnswer(), timeline->now());
    };
    refreshAt(sourcesBody);
    EXPECT_EQ(changes, 1);
    const auto firstFile = savedFile();
    // The same rules again: the answer and the file are renewed, nobody is told.
    refreshAt(sourcesBody);
    EXPECT_EQ(changes, 1);
    // The rules are equal, but the time of receipt has moved by 900 s, so the file's text differs.
    EXPECT_NE(savedFile(), firstFile);
    // A store without a fetch has just the file to go by, so equal rules show that the file holds
    // the accepted answer.
    EXPECT_EQ(makeStore(false)->rules(), store->rules());
    // Rules for another version leave none in force.
    refreshAt(docs::document({docs::wholeRule(docs::exact("2.5", 7))}).dump());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(store->brake());
    // A refused answer changes nothing, the file included.
    const auto lastFile = savedFile();
    // Valid JSON but no acceptable document: it counts as a failure, like a fetch that throws.
    fetch->script({std::string("{}")});
    timeline->advance(seconds(900));
    store->refreshIfStale();
    EXPECT_EQ(store->failures(), 1);
    EXPECT_EQ(savedFile(), lastFile);
}

TEST_F(WebsiteCleanupBrakeStoreTest, TheBrakeFollowsTheRules) {
    const auto rules = [](std::vector<nlohmann::json> list) {
        return CleanupBrakeSnapshot::decode(docs::document(std::move(list)).dump()).rules;
    };
    // A whole-version rule outweighs the source rule beside it: the reason is set and the list of
    // sources stays empty.
    const auto whole = WebsiteCleanupBrakeStore::evaluate(rules({docs::sourceRule({"docker"}), docs::wholeRule()}));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->wholeVersion, L::cleanupBrake::wholeReason());
    EXPECT_TRUE(whole->sources.empty());

    // "trash" stands in both rules but counts once: docker, trash and simulator make 3.
    const auto sources = WebsiteCleanupBrakeStore::evaluate(
        rules({docs::sourceRule({"docker", "trash"}), docs::sourceRule({"trash", "simulator"})}));
    ASSERT_TRUE(sources);
    EXPECT_FALSE(sources->wholeVersion);
    EXPECT_EQ(sources->sources.size(), 3u);
    EXPECT_EQ(sources->reason("simulator"), L::cleanupBrake::sourceReason());
    EXPECT_FALSE(WebsiteCleanupBrakeStore::evaluate({}));
}

TEST_F(WebsiteCleanupBrakeStoreTest, PeriodicRefreshesBackOffAfterFailures) {
    const auto store = makeStore();
    store->start();
    // The delay doubles from 300 s with each failure and is capped: after 2400 the next would be
    // 4800, but 3600 is used. The counter likewise stops at 5.
    const std::vector<int> delays{300, 600, 1200, 2400, 3600, 3600, 3600, 3600};
    for (std::size_t failure = 0; failure < delays.size(); ++failure) {
        const std::vector<milliseconds> expected{seconds(delays[failure])};
        ASSERT_TRUE(eventually([&] { return timeline->pending() == expected; })) << failure;
        EXPECT_EQ(store->failures(), std::min<int>(static_cast<int>(failure) + 1, 5));
        // Scripted before the clock moves, so that the ninth call succeeds: one call at the start
        // and one after each of the eight delays.
        if (failure + 1 == delays.size()) fetch->script({sourcesBody});
        timeline->advance(seconds(delays[failure]));
    }
    const std::vector<milliseconds> hourly{seconds(3600)};
    EXPECT_TRUE(eventually([&] { return timeline->pending() == hourly; }));
    // The delay after a success is 3600 s too, the same as the capped one, so it is the counter
    // that shows the back-off was reset.
    EXPECT_EQ(store->failures(), 0);
    EXPECT_EQ(fetch->calls(), 9);
}

TEST_F(WebsiteCleanupBrakeStoreTest, SignalsFetchUnderTheirOwnRules) {
    fetch->script({sourcesBody});
    const auto store = makeStore();
    store->start();
    // A second start must change nothing: signals are made once and one fetch is made.
    store->start();
    EXPECT_EQ(signalsMade, 1);
    ASSERT_TRUE(eventually([&] { return store->lastAnswer().has_value(); }));
    EXPECT_EQ(fetch->calls(), 1);

    // The answer is held so that the attempt is still open when inFlight looks. When no attempt is
    // expected, the scripted answer stays queued and a later call takes it, which does no harm
    // because all the bodies here are the same.
    const auto expectAttempt = [&](Trigger trigger, bool attempts, const char* name) {
        fetch->script({.body = sourcesBody, .held = true});
        signal(trigger);
        EXPECT_EQ(inFlight(), attempts) << name;
        if (!attempts) return;
        fetch->release();
        EXPECT_TRUE(eventually([&] { return store->lastAnswer() == timeline->now(); })) << name;
    };
    // The steps add up to 921 s, less than the 3600 s periodic delay, so each attempt seen comes
    // from its trigger. Ages count from the last accepted answer: a wake fetches at 20 s but not
    // at 10 s, an activation at 900 s but not at 899 s, and a returning network after 1 s.
    timeline->advance(seconds(10));
    expectAttempt(Trigger::wake, false, "wake at 10 s");
    timeline->advance(seconds(10));
    expectAttempt(Trigger::wake, true, "wake at 20 s");
    timeline->advance(seconds(899));
    expectAttempt(Trigger::activation, false, "activation at 899 s");
    timeline->advance(seconds(1));
    expectAttempt(Trigger::activation, true, "activation at 900 s");
    timeline->advance(seconds(1));
    expectAttempt(Trigger::networkReturn, true, "network at once");
}

TEST_F(WebsiteCleanupBrakeStoreTest, TheNetworkReturningDuringAnAttemptRetriesOnlyAFailure) {
    const auto store = makeStore();
    for (const bool succeeds : {false, true}) {
        fetch->script({.body = succeeds ? std::optional(sourcesBody) : std::nullopt, .held = true});
        const int callsBefore = fetch->calls();
        const auto flight = store->fetchNow();
        ASSERT_TRUE(fetch->waitForCalls(callsBefore + 1));
        // Queued once the first call has begun and so has taken its own answer; this one is left
        // for a retry.
        fetch->script({sourcesBody});
        // The store was not started, so it has handed over no handler, and the test passes the
        // trigger on directly.
        signal = [&](Trigger trigger) { store->trigger(trigger); };
        signal(Trigger::networkReturn);
        if (succeeds) {
            fetch->release();
        } else {
            // The held call is not released here: the deadline makes the attempt fail.
            timeline->advance(milliseconds(3000));
        }
        flight->waitUntilCompleted();
        if (succeeds) {
            EXPECT_FALSE(inFlight());
            EXPECT_EQ(fetch->calls(), callsBefore + 1);
        } else {
            // The retry starts at once and takes the answer scripted for it.
            EXPECT_TRUE(eventually([&] { return fetch->calls() == callsBefore + 2 && store->failures() == 0; }));
        }
    }
}

// Without a fetch, start makes no signals and arms no timer, and fetchNow returns an empty flight.
// The saved answer still holds, however old it is.
TEST_F(WebsiteCleanupBrakeStoreTest, WithoutAFetcherNothingIsEverRequested) {
    save(timeline->now() - std::chrono::hours(48), wholeBody);
    const auto store = makeStore(false);
    store->start();
    store->refreshIfStale();
    EXPECT_EQ(signalsMade, 0);
    EXPECT_TRUE(timeline->pending().empty());
    EXPECT_FALSE(store->fetchNow());
    EXPECT_TRUE(store->brake());
}

TEST(WebsiteCleanupBrakeProductionTest, ReadsTheInfoAndMakesAFetcherOnlyForAnEndpoint) {
    testing::FixtureTree tree;
    CleanupBrakeHTTP::Info info{{"CFBundleShortVersionString", "2.4"}, {"CFBundleVersion", "+7"}};
    auto setup = WebsiteCleanupBrakeStore::production(info, tree.path().string());
    EXPECT_EQ(setup.version, "2.4");
    EXPECT_EQ(setup.build, 7);
    EXPECT_FALSE(setup.fetch);

    info["QuillmoorDistributionChannel"] = "website";
    info["TideWellServiceEnvironment"] = "production";
    info["TideWellCleanupStatusURL"] = "https://a.cloudfunctions.net/cleanupStatus";
    setup = WebsiteCleanupBrakeStore::production(info, tree.path().string());
    ASSERT_TRUE(setup.fetch);
    ASSERT_TRUE(setup.http);
    EXPECT_FALSE(setup.http->hasTestTrustAnchor());

    // The whole text must be a number that fits 64 signed bits; otherwise the build is 0. So "7a"
    // does not become 7, and one above INT64_MAX gives 0 rather than the largest value.
    for (const auto& [text, build] :
         std::vector<std::pair<std::string, std::int64_t>>{{"-3", -3},
                                                           {"7a", 0},
                                                           {"", 0},
                                                           {"+", 0},
                                                           {"9223372036854775807", INT64_MAX},
                                                           {"9223372036854775808", 0}}) {
        info["CFBundleVersion"] = text;
        EXPECT_EQ(WebsiteCleanupBrakeStore::production(info, tree.path().string()).build, build) << text;
    }
}

// The bundle as the build lays it out: a rule for its own version and build, or for every
// build up to its own, pauses it.
TEST(WebsiteCleanupBrakeProductionTest, TheBuiltBundleHasAVersionAndBuildARuleMatches) {
    const auto bundle = MainBundle::at(std::filesystem::path(QM_BUNDLE_RESOURCES_DIR).parent_path().string());
    ASSERT_TRUE(bundle);
    CleanupBrakeHTTP::Info info;
    for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion"}) {
        // A key the bundle lacks is left out, and the checks on version and build below then catch
        // it.
        if (auto text = bundle->infoText(key)) info.emplace(key, std::move(*text));
    }
    testing::FixtureTree tree;
    const auto setup = WebsiteCleanupBrakeStore::production(info, tree.path().string());
    EXPECT_FALSE(setup.version.empty());
    // An unreadable build number becomes 0, so at least 1 shows that a real number was read.
    EXPECT_GE(setup.build, 1);
    // Each form of match is tried in a document of its own, so one that fails to apply cannot hide
    // behind the other.
    for (const auto& match : {docs::exact(setup.version, setup.build), docs::upToBuild(setup.build)}) {
        const auto snapshot = CleanupBrakeSnapshot::decode(docs::document({docs::wholeRule(match)}).dump());
        EXPECT_EQ(CleanupBrakeSnapshot::applicableRules(setup.version, setup.build, snapshot.rules).size(), 1u)
            << match.dump();
    }
}

}  // namespace
}  // namespace qm
