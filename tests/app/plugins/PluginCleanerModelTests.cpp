/*
 * Tests a PluginCleanerModel on a fixture home, in two ways. Some tests run whole scans over
 * bundles written to disk and wait for the end with the event loop running; others pass scan
 * events straight to handle(), which needs no worker and lets a test pick the generation an event
 * claims. The generation ties both together: it starts at 0, each scan that starts raises it by
 * one, and an event counts only while its number is the current one. The checks then read what the
 * events left behind: state, bundles, ticks, detected families, keep context and status text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <QSignalSpy>
#include <QTest>

#include "app/model/AppModel.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/plugins/PluginKeepRules.h"
#include "core/scan/PluginInventoryService.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/plugins/PluginTestHome.h"

namespace qm {
namespace {

using ScanState = PluginCleanerModel::ScanState;

// Only the hosts are filled in; the rest of the detection keeps its default values.
PluginScanEvent hostsEvent(std::vector<DetectedHost> hosts) {
    HostDetection detection;
    detection.hosts = std::move(hosts);
    return PluginScanEvent{PluginScanEvent::Hosts{std::move(detection)}};
}

// A made-up detection, so the tests that use it do not depend on which hosts the machine running
// them has installed.
DetectedHost ableton() {
    DetectedHost host;
    host.family = DAWFamily::abletonLive;
    host.name = "Ableton Live 12 Suite";
    host.appPath = "/Applications/Ableton Live 12 Suite.app";
    return host;
}

TEST(PluginCleanerModel, AScanOfTheHomeFindsItsBundlesByFormatAndEnds) {
    testing::PluginTestHome home;
    home.addBundle(PluginFormat::vst3, "Synth 2");
    home.addBundle(PluginFormat::vst3, "Synth 10");
    home.addBundle(PluginFormat::au, "Delay");
    PluginCleanerModel& cleaner = *home.cleaner;
    // Read before the scan because the same button offers a rescan once one has ended.
    EXPECT_EQ(cleaner.scanButtonHelp(), L::plugins::toolbarScanHelpScan().english);

    ASSERT_TRUE(home.scanAndWait());
    EXPECT_EQ(cleaner.state(), ScanState::finished);
    EXPECT_EQ(cleaner.generation(), 1);
    EXPECT_TRUE(cleaner.scannedAt());
    EXPECT_TRUE(cleaner.hosts());
    EXPECT_EQ(cleaner.scanButtonHelp(), L::plugins::toolbarScanHelpRescan().english);
    const std::vector<Candidate> vst3 = cleaner.visibleBundles(PluginFormat::vst3);
    // An assertion that stops the test, since the next lines index into the list.
    ASSERT_EQ(vst3.size(), 2U);
    // Numbers inside names compare by their value.
    EXPECT_EQ(vst3[0].name.english, "Synth 2");
    // A plain text comparison would put this one first, as the character 1 sorts before 2.
    EXPECT_EQ(vst3[1].name.english, "Synth 10");
    EXPECT_EQ(cleaner.allBundles(PluginFormat::au).size(), 1U);
    EXPECT_EQ(cleaner.rootsOfFormat(PluginFormat::vst3).size(), 2U);  // the machine's and the home's
    EXPECT_EQ(cleaner.machineLine(), "Apple silicon · macOS 14.4.1");
}

TEST(PluginCleanerModel, AnOlderGenerationsEventChangesNothing) {
    testing::PluginTestHome home;
    home.addBundle(PluginFormat::vst3, "Synth");
    PluginCleanerModel& cleaner = *home.cleaner;
    ASSERT_TRUE(home.scanAndWait());
    // The second scan makes generation 1 an old one, so the events below can arrive late.
    ASSERT_TRUE(home.scanAndWait());
    ASSERT_EQ(cleaner.generation(), 2);
    // These are copies, not references, so they still hold the earlier values when compared after
    // the late events.
    const auto hosts = cleaner.hosts();
    const auto roots = cleaner.roots();
    const auto bundles = cleaner.bundles();
    const auto scannedAt = cleaner.scannedAt();

    // Each event would leave a trace if it were let through: another host, another root, a
    // third-format bundle, and a state turned from finished to cancelled.
    const std::vector<PluginScanEvent> late{
        hostsEvent({ableton()}),
        PluginScanEvent{PluginScanEvent::Root{PluginRootCoverage{}}},
        PluginScanEvent{PluginScanEvent::Bundle{home.bundleCandidate(PluginFormat::clap, "Late")}},
        PluginScanEvent{PluginScanEvent::Finished{.cancelled = true}},
    };
    for (const PluginScanEvent& event : late) cleaner.handle(event, 1);
    EXPECT_EQ(cleaner.hosts(), hosts);
    EXPECT_EQ(cleaner.roots(), roots);
    EXPECT_EQ(cleaner.bundles(), bundles);
    EXPECT_EQ(cleaner.state(), ScanState::finished);
    EXPECT_EQ(cleaner.scannedAt(), scannedAt);
}

TEST(PluginCleanerModel, ACancelledScanKeepsWhatItReportedAndSetsScannedAt) {
    testing::PluginTestHome home;
    PluginCleanerModel& cleaner = *home.cleaner;
    const Candidate bundle = home.bundleCandidate(PluginFormat::vst3, "Synth");
    // No scan has started, so the current generation is still 0 and events carrying it are
    // accepted.
    cleaner.handle(PluginScanEvent{PluginScanEvent::Bundle{bundle}}, cleaner.generation());
    cleaner.handle(PluginScanEvent{PluginScanEvent::Finished{.cancelled = true}}, cleaner.generation());

    EXPECT_EQ(cleaner.state(), ScanState::cancelled);
    EXPECT_TRUE(cleaner.scannedAt());
    ASSERT_EQ(cleaner.bundles().size(), 1U);
    EXPECT_EQ(cleaner.bundles().begin()->second, bundle);
}

TEST(PluginCleanerModel, ADetectedFamilyToggledIsDeclinedAndToggledAgainChecked) {
    testing::PluginTestHome home;
    PluginCleanerModel& cleaner = *home.cleaner;
    cleaner.handle(hostsEvent({ableton()}), cleaner.generation());
    // Detection alone puts the family in effect; no choice has been made for it yet.
    ASSERT_TRUE(PluginKeepRules::effectiveFamilies(cleaner.choices(), cleaner.detectedFamilies())
                    .contains(DAWFamily::abletonLive));

    // Leaving the family out of the chosen ones would not be enough, because detection would bring
    // it back; the refusal is therefore recorded in the declined set.
    cleaner.toggleFamily(DAWFamily::abletonLive);
    EXPECT_TRUE(cleaner.choices().declined.contains(DAWFamily::abletonLive));
    EXPECT_FALSE(cleaner.choices().families.contains(DAWFamily::abletonLive));
    EXPECT_FALSE(cleaner.keepContext().families.contains(DAWFamily::abletonLive));

    // Toggling back does more than lift the refusal: the family is now also an explicit choice,
    // which is why it appears in the expected families below.
    cleaner.toggleFamily(DAWFamily::abletonLive);
    EXPECT_FALSE(cleaner.choices().declined.contains(DAWFamily::abletonLive));
    EXPECT_TRUE(cleaner.choices().families.contains(DAWFamily::abletonLive));

    // The mode changes alone; the edits reach the settings file.
    cleaner.setOtherHost(true);
    cleaner.setMode(PluginChoiceMode::manual);
    // The family comes from the second toggle and the other host from its setter; switching the
    // mode must leave both as they were.
    const PluginChoices expected{
        .mode = PluginChoiceMode::manual, .families = {DAWFamily::abletonLive}, .otherHost = true, .declined = {}};
    EXPECT_EQ(cleaner.choices(), expected);
    // The stored settings are polled with the event loop running, as the edit need not have
    // reached them when the setter returns.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return home.model().settingsStore()->settings().pluginChoices == expected; }, 30'000));
    // The run's keep context follows, readable off the GUI thread.
    EXPECT_EQ(cleaner.livePluginContext(cleaner.generation())(), PlanKeepContext::from(cleaner.keepContext()));
}

TEST(PluginCleanerModel, UnreadableSettingsStopTheScanAndSaySoButAnUnreadableListDoesNot) {
    testing::PluginTestHome home;
    PluginCleanerModel& cleaner = *home.cleaner;
    // Set first and on its own, to show that this problem does not block scanning before the
    // settings problem is added.
    testAccess(home.model()).setExclusionProblem(LocalizedMessage::verbatim("list"));
    EXPECT_TRUE(cleaner.canScan());
    testAccess(home.model()).setSettingsProblem(LocalizedMessage::verbatim("settings"));
    EXPECT_FALSE(cleaner.canScan());
    EXPECT_EQ(cleaner.scanButtonHelp(), L::plugins::toolbarScanHelpSettingsUnreadable().english);
    // Called although canScan() is false: scan() itself has to refuse, and a generation still at 0
    // shows that nothing was started.
    cleaner.scan();
    EXPECT_EQ(cleaner.state(), ScanState::idle);
    EXPECT_EQ(cleaner.generation(), 0);
}

TEST(PluginCleanerModel, TheFirstVisitScansAndALaterOneDoesNot) {
    testing::PluginTestHome home;
    home.model().setSidebar(SidebarItem::pluginCleaner);
    EXPECT_EQ(home.cleaner->generation(), 1);
    // The first scan must be over before the page is visited again; otherwise a second one could
    // be missing merely because the first was still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.cleaner->isScanning(); }, 60'000));
    home.model().setSidebar(SidebarItem::overview);
    home.model().setSidebar(SidebarItem::pluginCleaner);
    EXPECT_EQ(home.cleaner->generation(), 1);
}

TEST(PluginCleanerModel, ARescanKeepsTheTicksOfBundlesItFindsAgain) {
    testing::PluginTestHome home;
    home.releaseEveryFormat();
    home.addBundle(PluginFormat::vst3, "Kept");
    const auto gone = home.addBundle(PluginFormat::vst3, "Gone");
    PluginCleanerModel& cleaner = *home.cleaner;
    ASSERT_TRUE(home.scanAndWait());
    cleaner.setAllSelected(PluginFormat::vst3, true);
    ASSERT_EQ(cleaner.selectedIds().size(), 2U);

    std::filesystem::remove_all(gone);
    // Started without waiting, so that the ticks can be checked before the event loop delivers any
    // result.
    cleaner.scan();
    EXPECT_EQ(cleaner.selectedIds().size(), 2U);  // untouched while scanning
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cleaner.isScanning(); }, 60'000));
    // Must hold before the next line, which dereferences the first selected id.
    ASSERT_EQ(cleaner.selectedIds().size(), 1U);
    EXPECT_EQ(cleaner.bundles().at(*cleaner.selectedIds().begin()).name.english, "Kept");
}

// A scan whose worker throws ends as a cancelled one, with what it reported so far and the failure
// told in the status capsule; the app lives on and the next scan runs to its end.
TEST(PluginCleanerModel, AScanThatThrowsEndsWithWhatItFoundAndTheNextOneRuns) {
    // While `fault` is set, the inventory reports its hosts and `partial`, then calls it; otherwise
    // it scans the home. Set between scans only.
    struct Faulty {
        std::function<void()> fault;
        std::optional<Candidate> partial;
    };
    // Shared between the test and the scan function, so the fault can be changed after the home
    // has been built with that function.
    auto faulty = std::make_shared<Faulty>();
    testing::PluginTestHome home(nullptr, nullptr,
                                 [faulty](const ScanContext& context, const PluginInventoryService::Emit& report) {
                                     if (!faulty->fault) return PluginInventoryService::scan(context, report);
                                     // Both reports go out before the fault is called, so the
                                     // failed scan has a host and a bundle to keep.
                                     report(hostsEvent({ableton()}));
                                     report(PluginScanEvent{PluginScanEvent::Bundle{*faulty->partial}});
                                     faulty->fault();
                                 });
    // Filled in only now because making the candidate needs the home; it must be set before the
    // first faulty scan, which dereferences it.
    faulty->partial = home.bundleCandidate(PluginFormat::vst3, "Partial");
    home.addBundle(PluginFormat::vst3, "Synth");
    PluginCleanerModel& cleaner = *home.cleaner;
    const struct Case {
        const char* name;
        std::function<void()> fault;
        // The failure the model should report: the exception's own text, a general message when
        // the thrown value carries none, and nothing for a cancellation, which is not a failure.
        std::optional<LocalizedMessage> told;
    } cases[] = {
        {"an error", [] { throw std::runtime_error("disk gone"); }, LocalizedMessage::verbatim("disk gone")},
        {"no std::exception", [] { throw 7; }, L::model::unexpectedError()},
        {"a cancellation", [] { throw CancellationError(); }, std::nullopt},
    };
    for (const Case& failing : cases) {
        SCOPED_TRACE(failing.name);
        faulty->fault = failing.fault;
        ASSERT_TRUE(home.scanAndWait());
        EXPECT_EQ(cleaner.state(), ScanState::cancelled);
        EXPECT_EQ(cleaner.scanFailure(), failing.told);
        EXPECT_TRUE(cleaner.scannedAt());
        // The one bundle is the reported partial one. The bundle on disk is missing because the
        // faulty scan never reaches the real inventory, and from the second case on this also
        // shows that the previous scan's result was dropped.
        ASSERT_EQ(cleaner.bundles().size(), 1U);
        EXPECT_EQ(cleaner.bundles().begin()->second.name.english, "Partial");
        EXPECT_EQ(cleaner.detectedFamilies(), std::set{DAWFamily::abletonLive});
        EXPECT_EQ(PluginPageText::scanStatus(cleaner),
                  failing.told ? L::plugins::statusFailed(1, *failing.told) : L::plugins::statusCancelled(1));
        EXPECT_TRUE(cleaner.canScan());

        // With no fault set the same function scans the home, so the partial bundle gives way to
        // the one on disk and the earlier failure is cleared.
        faulty->fault = nullptr;
        ASSERT_TRUE(home.scanAndWait());
        EXPECT_EQ(cleaner.state(), ScanState::finished);
        EXPECT_EQ(cleaner.scanFailure(), std::nullopt);
        ASSERT_EQ(cleaner.bundles().size(), 1U);
        EXPECT_EQ(cleaner.bundles().begin()->second.name.english, "Synth");
        EXPECT_EQ(PluginPageText::scanStatus(cleaner), L::plugins::statusFinished(1));
    }
}

}  // namespace
}  // namespace qm
