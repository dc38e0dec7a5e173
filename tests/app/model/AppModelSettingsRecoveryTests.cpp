/*
 * Checks recovery from a settings file that cannot be read, and what switching a protection rule
 * does to results already shown. The recovery tests change the file on disk, call retrySettings or
 * resetSettings, and wait for the callback through finishes before they look at the model. The
 * model and its store each hold settings: a rule change shows in the model at once and reaches the
 * store later, so the last test polls for it.
 */
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "support/FileContents.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelFlowTest.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class AppModelSettingsRecoveryTest : public testing::ModelFlowTest {
protected:
    // Must stay declared before the reference below, which is bound from it during construction.
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;

    std::string settingsFile() const { return model.settingsStore()->fileURL(); }
    // The names come in no particular order, since directory iteration promises none.
    std::vector<std::string> dataFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(model.settingsStore()->directory())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(AppModelSettingsRecoveryTest, ResettingSetsTheUnreadableFileAsideAndNamesIt) {
    // The file is damaged behind the model's back, so the problem is known only once a retry has
    // read it.
    writeText(settingsFile(), "{ damaged");
    ASSERT_TRUE(finishes([&](auto done) { model.retrySettings(done); }));
    ASSERT_TRUE(model.settingsProblem());
    EXPECT_EQ(model.alert(), L::alert::settingsStillUnreadable(*model.settingsProblem()));
    EXPECT_EQ(model.pausedNotice(), L::model::settingsUnreadable());

    ASSERT_TRUE(finishes([&](auto done) { model.resetSettings(done); }));
    EXPECT_FALSE(model.settingsProblem());
    EXPECT_FALSE(model.pausedNotice());
    // The set-aside name cannot be known beforehand, so it is found by its pattern and then used
    // to build the expected alert.
    const std::regex setAsideName("settings-unreadable-[0-9]{8}-[0-9]{6}-[0-9A-Fa-f]{8}\\.json");
    std::string setAside;
    for (const std::string& name : dataFolderNames()) {
        if (std::regex_match(name, setAsideName)) setAside = name;
    }
    ASSERT_FALSE(setAside.empty());
    EXPECT_EQ(model.alert(), L::alert::settingsResetToDefaults(setAside));
    // The damaged text survives under the new name, while a new regular file takes the old one.
    EXPECT_EQ(testing::contentsOf(fs::path(settingsFile()).parent_path() / setAside), "{ damaged");
    EXPECT_TRUE(fs::is_regular_file(settingsFile()));

    // A second reset meets a readable file and must refuse, so that good settings are not set
    // aside.
    ASSERT_TRUE(finishes([&](auto done) { model.resetSettings(done); }));
    EXPECT_EQ(model.alertText(), "The settings were not reset: settings.json can be read, so it was not set aside.");
}

TEST_F(AppModelSettingsRecoveryTest, RetryingAFileThatBecameReadableTakesItWithoutAnAlert) {
    writeText(settingsFile(), "{ damaged");
    ASSERT_TRUE(finishes([&](auto done) { model.retrySettings(done); }));
    // Clears the alert of the failed retry, which the check for no alert below would otherwise
    // find.
    model.setAlert(std::nullopt);
    AppSettings stored = AppSettings::defaults(model.realHomeDirectory());
    stored.autoScanOnLaunch = false;
    writeText(settingsFile(), json::Encoder::shared().text(stored));

    ASSERT_TRUE(finishes([&](auto done) { model.retrySettings(done); }));
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.settingsProblem());
    EXPECT_EQ(model.settings(), stored);

    // A file deleted meanwhile clears nothing but the problem.
    fs::remove(settingsFile());
    // With no file to read, the retry still ends without a problem, and the model keeps the values
    // it took before instead of returning to defaults.
    ASSERT_TRUE(finishes([&](auto done) { model.retrySettings(done); }));
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.settings(), stored);
}

TEST_F(AppModelSettingsRecoveryTest, TurningARuleOnProtectsAtOnceAndTurningItOffWaitsForARescan) {
    const std::string archive = model.realHomeDirectory() + "/Downloads/Presets.zip";
    Candidate candidate = testing::reviewCandidate({.name = "Presets.zip"});
    // Location and kind both name the archive, so the candidate describes one path throughout.
    candidate.location = archive;
    candidate.kind = CandidateKind{CandidateKind::Path{archive}};
    model.updateResults([&](ScanResults& results) { results.update(candidate); });
    testAccess(model).setSelection(SelectionModel{{candidate.id}});
    int settingsSignals = 0;
    QObject::connect(&model, &AppModel::settingsChanged, [&] { ++settingsSignals; });

    model.setProtectionRule("MP-archive-hints", true);
    EXPECT_EQ(settingsSignals, 1);
    EXPECT_EQ(model.settings().protectionRuleOverrides.at("MP-archive-hints"), true);
    // No scan has run: the model reclassifies the results it holds, and the newly protected item
    // leaves the selection in the same call.
    EXPECT_EQ(model.results().candidates.at(candidate.id).itemClass, ItemClass::protected_);
    EXPECT_TRUE(model.selection().selected.empty());
    EXPECT_FALSE(model.alert());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.settingsStore()->settings().protectionRuleOverrides.contains("MP-archive-hints"); },
        30'000));

    // Setting a rule to the value it already has still raises settingsChanged.
    model.setProtectionRule("MP-archive-hints", true);
    EXPECT_EQ(settingsSignals, 2);

    // Turning the rule off does not lift the protection from results already shown; the alert goes
    // with that.
    model.setProtectionRule("MP-archive-hints", false);
    EXPECT_EQ(model.alert(), L::alert::protectionRuleTurnedOff());
    EXPECT_EQ(model.results().candidates.at(candidate.id).itemClass, ItemClass::protected_);
    // The override is kept with the value false, not erased; at() would throw if the key were
    // gone.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model.settingsStore()->settings().protectionRuleOverrides.at("MP-archive-hints"); }, 30'000));
    EXPECT_TRUE(testing::contentsOf(settingsFile()).find("MP-archive-hints") != std::string::npos);
}

}  // namespace
}  // namespace qm
