/*
 * Checks which bundles the Plugin Cleaner lets the user tick, and how ticks, search, format counts
 * and protection act on one another. Most tests leave the disk alone: they build a candidate with
 * the fixture home and hand it to the model as a scan event, so each starts from a known bundle.
 * The hard link test and the last one write real bundles and run a scan, because they need
 * measured sizes or the timing of a scan. Tests that tick release every format first, since the
 * host choices can keep a whole format out of reach.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/catalog/L.h"
#include "core/model/ProviderIDs.h"
#include "core/plugins/PluginKeepRules.h"
#include "core/plugins/PluginProcessRules.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/plugins/PluginTestHome.h"

namespace qm {
namespace {

// The key comes from the rules' own set, so the restriction counts as a running host whatever its
// English text says. The set must not be empty, as its first key is read unchecked.
Restriction hostRunning() {
    const std::string key = *PluginRules::hostRunningKeys().begin();
    return Restriction{Restriction::Excluded{LocalizedMessage(key, "Ableton Live is running", {})}};
}

// Takes the path a scan event takes, under the model's current generation, though no scan has run.
// Calling it again with a changed candidate of the same id is how a test reports a new state of a
// bundle.
void add(PluginCleanerModel& cleaner, const Candidate& bundle) {
    cleaner.handle(PluginScanEvent{PluginScanEvent::Bundle{bundle}}, cleaner.generation());
}

// Each row starts with one free, ticked bundle, makes one change and compares three answers: the
// reason shown, whether the bundle can be ticked now, and whether the earlier tick is still there.
TEST(PluginSelection, EachKeptBundleSaysWhyAndTicksFollowTheRules) {
    struct Case {
        std::string name;
        std::function<void(Candidate&, testing::PluginTestHome&)> change;
        std::optional<std::string> reason;  // none: selectable
        // Kept apart from the reason because the two can differ: a running host alone blocks the
        // bundle but leaves its tick, while the other blockers in the table take the tick away.
        bool staysTicked;
    };
    // Lives outside the table because two rows capture it by reference and run later, in the loop
    // below. It is keyed by provider, and its message is the reason the braked row expects.
    const CleanupBrake brake{.sources = {{ProviderIDs::pluginCleaner, LocalizedMessage::verbatim("Braked")}}};
    const std::vector<Case> cases{
        {"free", [](Candidate&, auto&) {}, std::nullopt, true},
        {"a host running alone", [](Candidate& bundle, auto&) { bundle.editRare().restrictions = {hostRunning()}; },
         L::plugins::keptHostRunning().english, true},
        {"a host running and another blocker",
         [](Candidate& bundle, auto&) {
             // The second restriction changes both answers. With the host alone the tick stays;
             // with a cloud placeholder beside it the tick goes, and the reason shown is the
             // placeholder's, though the host comes first in the list.
             bundle.editRare().restrictions = {hostRunning(), Restriction{Restriction::CloudPlaceholder{}}};
         },
         Restriction{Restriction::CloudPlaceholder{}}.message().english, false},
        {"a brake on the Plugin Cleaner",
         [&brake](Candidate&, testing::PluginTestHome& home) { home.fixture.brake->replaceBrake(brake); }, "Braked",
         false},
        {"protected without a reason", [](Candidate& bundle, auto&) { bundle.itemClass = ItemClass::protected_; },
         "Protected", false},
        {"protected under a brake",
         [&brake](Candidate& bundle, testing::PluginTestHome& home) {
             // Both blockers hold at once here. Expecting "Kept" and not "Braked" pins the order:
             // a protection's own reason goes before the brake's message.
             home.fixture.brake->replaceBrake(brake);
             bundle.editRare().protection =
                 ProtectionDecision{.isProtected = true, .reasons = {LocalizedMessage::verbatim("Kept")}};
         },
         "Kept", false},
        {"outside the app's plug-in folders",
         [](Candidate& bundle, auto&) { bundle.editRare().pluginBundle.edit().root = "/Library/Audio/Plug-Ins/VST3"; },
         L::plugins::keptSystemFolder().english, false},
        {"protected items inside",
         [](Candidate& bundle, auto&) { bundle.editRare().inspection = ContentInspection{.protectedCount = 2}; },
         std::nullopt, true},
        {"a format the host choices keep",
         [](Candidate&, testing::PluginTestHome& home) {
             // Undoes what releaseEveryFormat() set up, and leaves the bundle itself as it was.
             // The expected text comes from the keep rules under a default context, which must
             // give a decision for CLAP, as the result is dereferenced.
             AppSettings settings = home.model().settings();
             settings.pluginChoices = PluginChoices{};  // DAW mode, no host chosen
             testAccess(home.model()).setSettings(settings);
         },
         PluginKeepRules::decide(PluginFormat::clap, PluginKeepContext{})->message().english, false},
        {"removals paused",
         [](Candidate&, testing::PluginTestHome& home) {
             // Touches only the model: the bundle is as free as in the first row, yet the pause
             // alone blocks it and clears its tick.
             testAccess(home.model()).setExclusionProblem(LocalizedMessage::verbatim("unreadable"));
         },
         L::plugins::keptPaused().english, false},
    };
    // A new home for each row, so that a brake, a setting or an exclusion problem from one row
    // cannot reach the next.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        testing::PluginTestHome home;
        home.releaseEveryFormat();
        PluginCleanerModel& cleaner = *home.cleaner;
        Candidate bundle = home.bundleCandidate(PluginFormat::clap, "Synth");
        add(cleaner, bundle);
        cleaner.toggleSelection(bundle);
        // Without a tick to begin with, a row that expects the tick to go would pass without
        // testing anything.
        ASSERT_TRUE(cleaner.selectedIds().contains(bundle.id));

        // A change may touch the local candidate, the home or both. The candidate is therefore
        // handed over again, and only then are the ticks weighed again against what can still be
        // selected.
        row.change(bundle, home);
        add(cleaner, bundle);
        cleaner.refreshSelectable();
        const auto reason = cleaner.unavailableReason(bundle);
        // Only the English text is compared, so a catalogue message and a verbatim one are checked
        // in the same way.
        EXPECT_EQ(reason ? std::optional(reason->english) : std::nullopt, row.reason);
        EXPECT_EQ(cleaner.isSelectable(bundle), !row.reason);
        EXPECT_EQ(cleaner.selectedIds().contains(bundle.id), row.staysTicked);
    }
}

// Three CLAP bundles cover the cases: one matches and is free, one matches but is protected, one
// is free but does not match. The search finds two whatever the letter case and the blanks around
// the word, and only the first gets a tick.
TEST(PluginSelection, SelectAllWithASearchTicksOnlyTheMatchingSelectableBundles) {
    testing::PluginTestHome home;
    home.releaseEveryFormat();
    PluginCleanerModel& cleaner = *home.cleaner;
    // CLAP: no "vst" in the folder's path.
    const Candidate match = home.bundleCandidate(PluginFormat::clap, "Big VST Synth");
    Candidate keptMatch = home.bundleCandidate(PluginFormat::clap, "Old vst Piano");
    keptMatch.itemClass = ItemClass::protected_;
    const Candidate other = home.bundleCandidate(PluginFormat::clap, "Drums");
    for (const Candidate& bundle : {match, keptMatch, other}) add(cleaner, bundle);

    cleaner.setSearch("  vst ");
    EXPECT_EQ(cleaner.visibleBundles(PluginFormat::clap).size(), 2U);
    cleaner.setAllSelected(PluginFormat::clap, true);
    EXPECT_EQ(cleaner.selectedIds(), std::set<CandidateID>{match.id});
    // The mark looks at what the search shows and can be ticked: one bundle, and it is ticked. The
    // protected match does not hold it back. Once the search is cleared, "Drums" is free and
    // unticked too, and the mark turns to mixed.
    EXPECT_EQ(cleaner.selectAllMark(PluginFormat::clap), CheckboxMark::on);
    // The counts take every bundle of the format, whatever the search shows.
    const PluginFormatSummary summary = cleaner.formatSummary(PluginFormat::clap);
    EXPECT_EQ(summary.total, 3);
    EXPECT_EQ(summary.selectable, 2);
    EXPECT_EQ(summary.kept, 1);
    // bundleCandidate() fills in no architecture, so all three count as unknown, the protected one
    // included.
    EXPECT_EQ(summary.unknownArchitecture, 3);

    // White space alone shows all; a line break is kept and matches nothing; the path matches
    // whatever the name and letter case.
    cleaner.setSearch(" \t ");
    EXPECT_EQ(cleaner.visibleBundles(PluginFormat::clap).size(), 3U);
    cleaner.setSearch("vst\n");
    EXPECT_TRUE(cleaner.visibleBundles(PluginFormat::clap).empty());
    cleaner.setSearch("PLUG-INS/CLAP/DRUMS");
    EXPECT_EQ(cleaner.visibleBundles(PluginFormat::clap).size(), 1U);

    cleaner.setSearch("");
    EXPECT_EQ(cleaner.selectAllMark(PluginFormat::clap), CheckboxMark::mixed);
    cleaner.setAllSelected(PluginFormat::clap, false);
    EXPECT_EQ(cleaner.selectAllMark(PluginFormat::clap), CheckboxMark::off);
    // A format without bundles has no mark at all, which is not the same as an empty one.
    EXPECT_EQ(cleaner.selectAllMark(PluginFormat::vst3), std::nullopt);
}

// Both bundles hold the same file of 400,000 bytes, and each bundle's own size includes it. Adding
// the sizes counts it twice; the format's summary must count it once.
TEST(PluginSelection, AFileHardLinkedBetweenTwoBundlesCountsOnce) {
    testing::PluginTestHome home;
    home.addBundle(PluginFormat::clap, "One");
    const auto second = home.addBundle(PluginFormat::clap, "Two");
    const auto first =
        home.tree().file(home.folder(PluginFormat::clap) / "One.clap/Contents/Resources/samples", 400'000);
    std::filesystem::create_directories(second / "Contents/Resources");
    std::filesystem::create_hard_link(first, second / "Contents/Resources/samples");
    ASSERT_TRUE(home.scanAndWait());

    const std::vector<Candidate> bundles = home.cleaner->allBundles(PluginFormat::clap);
    ASSERT_EQ(bundles.size(), 2U);
    std::uint64_t separately = 0;
    for (const Candidate& bundle : bundles) separately += bundle.size.allocated->bytes;
    const std::uint64_t counted = home.cleaner->formatSummary(PluginFormat::clap).bytes.bytes;
    // The saving is the file's allocated size, which may be rounded up to whole blocks. With
    // blocks of 4,096 bytes it takes 98 of them, 401,408 bytes, so the summary would be the sum
    // less 401,408: between the two bounds, which allow up to 8,192 bytes of rounding.
    EXPECT_GT(counted, separately - 400'000 - 8192);
    EXPECT_LE(counted, separately - 400'000);
}

// The place to keep lies inside "Holder", yet the whole bundle becomes protected and loses its
// tick. "Plain" must come through unchanged.
TEST(PluginSelection, ProtectionAppliedAgainOnlyAddsProtection) {
    testing::PluginTestHome home;
    home.releaseEveryFormat();
    PluginCleanerModel& cleaner = *home.cleaner;
    const Candidate plain = home.bundleCandidate(PluginFormat::clap, "Plain");
    const Candidate holder = home.bundleCandidate(PluginFormat::clap, "Holder");
    for (const Candidate& bundle : {plain, holder}) {
        add(cleaner, bundle);
        cleaner.toggleSelection(bundle);
    }
    const Exclusion inside{.path = holder.location + "/Contents/Presets"};
    // Takes the profile and home from the model and adds one exclusion. It goes straight to the
    // cleaner, so the test covers applying protection to bundles already listed, without a scan.
    const ProtectionEngine engine(home.model().protection().profile(), {inside}, home.model().realHomeDirectory());
    cleaner.applyProtection(engine, home.model().pluginLocations());

    const Candidate& marked = cleaner.bundles().at(holder.id);
    EXPECT_EQ(marked.itemClass, ItemClass::protected_);
    // The Trash was the candidate's one method; protection has to take it away as well as change
    // the class.
    EXPECT_TRUE(marked.availableMethods.empty());
    EXPECT_EQ(cleaner.unavailableReason(marked), L::plugins::keptProtected());
    // Compares the whole candidate, so a side effect on any compared field of an unprotected
    // bundle shows up here.
    EXPECT_EQ(cleaner.bundles().at(plain.id), plain);
    EXPECT_EQ(cleaner.selectedIds(), std::set<CandidateID>{plain.id});
}

// The scan judges its bundles by the protection it started with; a change while it runs must
// still reach every bundle by its end.
TEST(PluginSelection, AScannedBundleHoldingAnAlwaysKeepPlaceIsKept) {
    for (const bool duringScan : {false, true}) {
        SCOPED_TRACE(duringScan ? "added during the scan" : "added before the scan");
        testing::PluginTestHome home;
        home.releaseEveryFormat();
        home.addBundle(PluginFormat::clap, "Plain");
        home.addBundle(PluginFormat::clap, "Holder");
        const std::string holder = home.bundleCandidate(PluginFormat::clap, "Holder").location;
        const std::vector<Exclusion> keep{{.path = holder + "/Contents/Presets"}};
        if (!duringScan) testAccess(home.model()).setExclusions(keep);
        home.cleaner->scan();
        // The scan has already begun, and the test does not run the event loop between the two
        // calls. The new place must still reach the bundles that this scan reports.
        if (duringScan) testAccess(home.model()).setExclusions(keep);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !home.cleaner->isScanning(); }, 60'000));

        std::map<std::string, ItemClass> classes;
        for (const auto& [id, bundle] : home.cleaner->bundles()) classes[bundle.name.english] = bundle.itemClass;
        // at() throws on a missing name, so a scan that did not find the bundle fails here instead
        // of comparing a default value.
        EXPECT_EQ(classes.at("Holder"), ItemClass::protected_);
        // The counterpart to the check above: protecting everything would satisfy that one alone.
        EXPECT_NE(classes.at("Plain"), ItemClass::protected_);
    }
}

}  // namespace
}  // namespace qm
