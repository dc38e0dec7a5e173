/*
 * Starts the app on production services rooted in a fixture home and checks both outcomes, a ready
 * model or a Failure with its message, summary and advice. A test first prepares the files or
 * options in StartupRun, because start is what reads them, and then takes the model out of the
 * outcome with readyModel. The outcome owns that model, so it has to stay in scope while the model
 * is used. Start-up also sets the process-wide folder for removal records, which outlives a single
 * run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <variant>

#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/AppStartup.h"
#include "app/model/LanguageFile.h"
#include "core/catalog/L.h"
#include "core/privileged/HelperClientError.h"
#include "core/privileged/PrivilegedRequest.h"
#include "core/removal/RemovalRecord.h"
#include "core/system/UserEnvironmentError.h"
#include "support/DeletionMethods.h"
#include "support/FixtureTree.h"
#include "support/InfoPlist.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Starts the app on the production services of the fixture's home, as the entry does.
struct StartupRun {
    // Members are initialised in this order: home lies in the tree, and options is built from
    // home, localizer and log, so it comes last.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    std::unique_ptr<Localizer> localizer = testing::englishLocalizer();
    std::shared_ptr<testing::RecordingLogSink> log = std::make_shared<testing::RecordingLogSink>();
    AppServices::Options options = testing::fixtureOptions(home, *localizer, log);

    AppStartup::Outcome start() {
        // The services are built inside make, so an exception thrown while building them comes
        // back as a Failure. The lambda reads options at that moment, which lets a test change
        // them after constructing the run.
        return AppStartup::make([this] { return AppServices::production(std::nullopt, options); }, *log);
    }
    std::string dataFolder() const { return home + "/Library/Application Support/Quillmoor"; }
};

// Borrows the model from the outcome. ADD_FAILURE records a failure without stopping, and the
// ASSERT macros cannot be used in a function that returns a value, so the throw is what ends the
// test.
AppModel& readyModel(AppStartup::Outcome& outcome) {
    if (auto* failure = std::get_if<AppStartup::Failure>(&outcome)) {
        ADD_FAILURE() << "start-up failed: " << failure->summary;
        throw std::runtime_error("no model");
    }
    return *std::get<std::unique_ptr<AppModel>>(outcome);
}

TEST(AppStartupTest, AFixtureHomeGivesAReadyModelThatKeepsToIt) {
    StartupRun run;
    AppStartup::Outcome outcome = run.start();
    AppModel& model = readyModel(outcome);

    // The whole log is compared, so an extra line, such as a warning during start-up, fails the
    // test too.
    EXPECT_EQ(run.log->lines,
              (std::vector<testing::RecordingLogSink::Line>{{LogSink::Level::standard, "Model ready."}}));
    EXPECT_EQ(model.services().dataFolder, run.dataFolder());
    EXPECT_TRUE(fs::is_directory(run.dataFolder()));
    EXPECT_EQ(model.realHomeDirectory(), run.home);
    EXPECT_EQ(model.allowedRoots(), std::vector<std::string>{run.home});
    EXPECT_EQ(model.pluginLocations(), (PluginLocations{.home = run.home, .systemRoot = "/"}));
    EXPECT_EQ(model.settings(), AppSettings::defaults(run.home));
    EXPECT_FALSE(model.settingsProblem());
    EXPECT_FALSE(model.pausedNotice());
    EXPECT_EQ(model.providers().size(), 15U);
    EXPECT_EQ(model.coordinator()->maxConcurrentProviders(), 2);
    EXPECT_EQ(model.ioBudget()->available(), 2);
    EXPECT_EQ(model.helperStatus(), L::model::helperStatusUnknown());
    EXPECT_EQ(model.access().size(), 6U);
    EXPECT_EQ(model.scanState(), ModelScanState::idle);
    EXPECT_EQ(model.sidebar(), SidebarItem::overview);
    EXPECT_TRUE(model.showInspector());
    EXPECT_TRUE(model.putBackGate()->isOpen());
    // No language file: the choice follows the platform and nothing is written.
    EXPECT_EQ(run.localizer->choice(), LanguageChoice::automatic);
    EXPECT_FALSE(fs::exists(run.dataFolder() + "/language-settings.json"));
    // Removals keep their records in the data folder, owner-only, for a later run to recover.
    const std::string records = run.dataFolder() + "/removal-records";
    EXPECT_EQ(RemovalRecord::folder(), records);
    EXPECT_TRUE(fs::is_directory(records));
    // Compares all the mode bits with 0700: a folder at 0755 would fail because of its group and
    // other bits.
    EXPECT_EQ(fs::status(records).permissions() & fs::perms::all, fs::perms::owner_all);
    // The records folder belongs to the process, not to the model, so it is reset here to keep
    // later tests from inheriting a path in this tree.
    RemovalRecord::useFolder("");
    // A model for a given home never reaches the root helper, nor registers it.
    EXPECT_THROW(model.helper()->perform(PrivilegedRequest{PrivilegedRequest::Ping{}}), HelperClientError);
    EXPECT_THROW(model.helper()->registerDaemon(), HelperClientError);
}

TEST(AppStartupTest, TheOlderDataFolderIsCarriedOverAndRead) {
    StartupRun run;
    const std::string legacy = run.home + "/Library/Application Support/Brimfolio";
    // The older files are written by the app's own classes, so their format is one that start-up
    // can read.
    ExclusionStore(legacy, run.home).add(run.home + "/Music", std::string("mixes"));
    LanguageFile::write(legacy + "/language-settings.json", LanguageChoice::korean);
    {
        // The entry is saved explicitly and the writer is gone at the end of the block, before
        // start-up opens the file.
        HashCache cache(legacy + "/duplicate-hashes.json");
        cache.store(std::string(64, 'a'), FileIdentity{.device = 1, .inode = 2});
        cache.save();
    }

    AppStartup::Outcome outcome = run.start();
    AppModel& model = readyModel(outcome);

    EXPECT_TRUE(fs::is_regular_file(run.dataFolder() + "/exclusions.json"));
    ASSERT_EQ(model.exclusionStore()->exclusions().size(), 1U);
    EXPECT_EQ(model.exclusionStore()->exclusions()[0].path, run.home + "/Music");
    EXPECT_EQ(run.localizer->choice(), LanguageChoice::korean);
    EXPECT_EQ(model.hashCache().get()->count(), 1U);
    // Carrying the data over leaves the older folder in place.
    EXPECT_TRUE(fs::is_directory(legacy));
}

// Making the cache can fail where reading its file never does: the app then goes on without one.
TEST(AppStartupTest, AHashCacheThatCannotBeMadeLeavesNone) {
    // The maker throws the error the standard library gives when a thread cannot be started.
    // loadHashCache turns it into a null cache instead of passing the exception on.
    const auto cache = AppServices::loadHashCache([]() -> std::shared_ptr<HashCache> {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_EQ(cache.get(), nullptr);
}

TEST(AppStartupTest, AnUnreadableStoreFileStartsTheModelWithItsProblem) {
    struct Case {
        const char* name;
        bool settingsDamaged;
        bool exclusionsDamaged;
        // The one notice shown, even when both files are damaged; the two problems are still
        // recorded separately.
        std::optional<LocalizedMessage> notice;
    };
    const Case cases[] = {
        {"settings", true, false, L::model::settingsUnreadable()},
        {"Always keep list", false, true, L::model::exclusionsUnreadable()},
        {"both: the settings come first", true, true, L::model::settingsUnreadable()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRun run;
        // A lone opening brace is cut-off JSON, so the file exists but cannot be parsed. It has to
        // be there before start, which reads the stores.
        if (c.settingsDamaged) run.tree.file("home/Library/Application Support/Quillmoor/settings.json", "{");
        if (c.exclusionsDamaged) run.tree.file("home/Library/Application Support/Quillmoor/exclusions.json", "{");

        AppStartup::Outcome outcome = run.start();
        AppModel& model = readyModel(outcome);

        EXPECT_EQ(model.settingsProblem().has_value(), c.settingsDamaged);
        EXPECT_EQ(model.exclusionProblem().has_value(), c.exclusionsDamaged);
        // Holds in all three cases: a damaged settings file falls back to the defaults, and in the
        // exclusions case there is no settings file.
        EXPECT_EQ(model.settings(), AppSettings::defaults(run.home));
        EXPECT_EQ(model.pausedNotice(), c.notice);
        // The store still points at the usual path, whether or not the file there could be read.
        EXPECT_EQ(run.tree.path("home/Library/Application Support/Quillmoor/settings.json").string(),
                  model.settingsStore()->fileURL());
    }
}

TEST(AppStartupTest, EachFailureShowsItsTextAndLogsOnlyItsSummary) {
    struct Case {
        const char* name;
        // Runs between constructing the run and starting it, and so may change either the tree or
        // the options.
        std::function<void(StartupRun&)> prepare;
        std::string message;
        std::string summary;
        // The folder the advice names, within the home; none: no advice.
        std::optional<std::string> folderInTheWay;
    };
    const Case cases[] = {
        {"a file where the data folder's parent goes",
         [](StartupRun& run) { run.tree.file("home/Library/Application Support", "not a folder"); },
         "Tide Well could not open its data folder. See Console for details.",
         "FileSystemError.notADirectory (errno 20)", "/Library/Application Support"},
        {"a user id without a user record",
         [](StartupRun& run) {
             // Replaces the user lookup with one that throws. The id 4242 is part of the error but
             // not of the expected summary, so the log comparison below would catch it leaking.
             run.options.currentUser = []() -> UserIdentity {
                 throw UserEnvironmentError(UserEnvironmentError::UnknownUser{4242});
             };
         },
         "Tide Well could not determine the current user. See Console for details.", "UserEnvironmentError.unknownUser",
         std::nullopt},
        {"a home that is not a full path", [](StartupRun& run) { run.options.home = "relative/home"; },
         "Tide Well could not determine the current user. See Console for details.",
         "UserEnvironmentError.invalidHomeDirectory", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRun run;
        c.prepare(run);

        AppStartup::Outcome outcome = run.start();

        // Stops here if a model was made after all, since std::get on the wrong alternative would
        // throw.
        ASSERT_TRUE(std::holds_alternative<AppStartup::Failure>(outcome));
        const auto& failure = std::get<AppStartup::Failure>(outcome);
        EXPECT_EQ(failure.message.english, c.message);
        EXPECT_EQ(failure.summary, c.summary);
        if (c.folderInTheWay) {
            // The home differs from run to run, so the table holds just the part after it. In the
            // first case the advice names the file standing at Application Support, not the data
            // folder below it.
            EXPECT_EQ(failure.advice, L::app::dataFolderAdvice(run.home + *c.folderInTheWay));
        } else {
            EXPECT_EQ(failure.advice, std::nullopt);
        }
        // The detail (paths, the user id) is private: the log gets the summary alone.
        EXPECT_EQ(run.log->lines,
                  (std::vector<testing::RecordingLogSink::Line>{
                      {LogSink::Level::error, "Model could not start: " + c.summary + ". Detail: <private>"}}));
    }
}

// A file where the records of removals in progress go: the app starts all the same, and only a
// plan that removes something permanently is refused, saying why.
TEST(AppStartupTest, ARecordsFolderThatCannotBeMadeRefusesOnlyPermanentRemovals) {
    StartupRun run;
    const std::string records = run.dataFolder() + "/removal-records";
    // A plain file takes the place of the folder, so the folder cannot be created while the rest
    // of the data folder stays usable.
    run.tree.file("home/Library/Application Support/Quillmoor/removal-records", "not a folder");

    AppStartup::Outcome outcome = run.start();
    AppModel& model = readyModel(outcome);

    ASSERT_TRUE(model.services().removalRecordsProblem);
    // The problem has to name the path in the way, so that the user can find it.
    EXPECT_NE(model.services().removalRecordsProblem->english.find(records), std::string::npos)
        << model.services().removalRecordsProblem->english;
    EXPECT_EQ(RemovalRecord::folder(), "");
    for (const DeletionMethod& method : {testing::trash, testing::permanent}) {
        const bool permanent = method == testing::permanent;
        SCOPED_TRACE(permanent ? "permanent" : "Trash");
        const std::string path = run.tree.folder("home/Downloads/old").string();
        const DeletionPlan plan = testing::planOf(
            {testing::planItemOf(testing::inspectedPathCandidate(path, "browserCaches", {method}), method)});
        // The plan is put under review first, because a refusal appears as a note on the open
        // review.
        testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
        EXPECT_EQ(model.refusePlan(plan), permanent);
        // With Trash the review stays as it was, without a note; with permanent removal the same
        // review carries the records problem.
        EXPECT_EQ(
            model.flow(),
            (PlanFlow{PlanFlow::Review{plan, permanent ? model.services().removalRecordsProblem : std::nullopt}}));
    }
}

TEST(AppStartupTest, TheLogIsNamedAfterTheBundleOrTheApp) {
    testing::FixtureTree tree;
    tree.file("Named.app/Contents/Info.plist", testing::infoPlist({{"CFBundleIdentifier", "dev.example.Named"}}));
    // This bundle has a readable Info.plist without an identifier, so it tests the missing key and
    // not a missing file.
    tree.file("Anonymous.app/Contents/Info.plist", testing::infoPlist({{"CFBundleShortVersionString", "1.0"}}));

    EXPECT_EQ(AppServices::logSubsystem(MainBundle::at(tree.path("Named.app/Contents"))), "dev.example.Named");
    EXPECT_EQ(AppServices::logSubsystem(MainBundle::at(tree.path("Anonymous.app/Contents"))), "dev.norvale.Quillmoor");
    // With no bundle at all the name is the same fallback as for a bundle without an identifier.
    EXPECT_EQ(AppServices::logSubsystem(std::nullopt), "dev.norvale.Quillmoor");
}

}  // namespace
}  // namespace qm
