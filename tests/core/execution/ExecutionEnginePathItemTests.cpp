/*
 * Drives single plan items through ExecutionEngine::executeItem and compares the outcome, and
 * usually the disk, with what a case expects. The tables share one path: a fresh EngineFixture, an
 * item reviewed or put together by hand, one change to the item, options, rules or processes, then
 * an engine built from services() and a run whose outcome reasonOf turns into text. The change has
 * to come after the review and before services() is called, since the engine gets its protection
 * rules at that call. The last test runs the same path in an unprivileged child on a small volume
 * that has been filled up.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/catalog/L.h"
#include "core/fs/DatalessTestMark.h"
#include "core/plugins/PluginAssessment.h"
#include "core/removal/RemovalRecord.h"
#include "support/DeletionMethods.h"
#include "support/FileContents.h"
#include "support/PluginBundleFixture.h"
#include "support/PrivateMount.h"
#include "support/UnprivilegedChild.h"
#include "support/VolumeFilling.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/execution/PlanRulesFakes.h"
#include "tests/core/scan/FakeRuleChecking.h"

namespace qm {
namespace {

using testing::permanent;
using testing::trash;

using testing::EngineFixture;
using testing::present;
using testing::UnprivilegedChild;
using testing::kibibyte;
using testing::mebibyte;
namespace fs = std::filesystem;

// Flattens an outcome into one string so a table can hold a single expected value. A skip gives
// its bare reason, while a failure or a partial removal gets a prefix, so the same wording reached
// through another kind of outcome does not match.
std::string reasonOf(const ItemOutcome& outcome) {
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value)) return skipped->reason.english;
    if (const auto* failed = std::get_if<ItemOutcome::Failed>(&outcome.value))
        return "failed: " + failed->reason.english;
    if (const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&outcome.value)) {
        return "partial: " + partial->reason.english;
    }
    if (outcome.is<ItemOutcome::Removed>()) return "removed";
    if (outcome.is<ItemOutcome::MovedToTrash>()) return "trashed";
    // Reached by whatever none of the tests above matched, so a kind of outcome added later would
    // also read as "cancelled" until it gets its own branch.
    return "cancelled";
}

// Each case reviews "home/cache" (three files), then changes the world, then removes the item.
// `kept` says whether the folder must still be there afterwards.
TEST(ExecutionEnginePathItem, ChecksRefuseInOrderAndTheFirstRefusalWins) {
    // The first case changes nothing and must end in a removal. It shows that the reviewed item
    // passes on its own, so a refusal in a later case comes from that case's change.
    const struct Case {
        std::string name;
        // Receives the fixture, the item and the options by reference, after the review and before
        // the engine exists, so a case can alter the disk, the plan or the run.
        std::function<void(EngineFixture&, PlanItem&, ExecutionOptions&)> change;
        std::string expected;  // the reason's English text, or the outcome's form
        bool kept;
    } cases[] = {
        {"unchanged", [](EngineFixture&, PlanItem&, ExecutionOptions&) {}, "removed", false},
        {"no identity", [](EngineFixture&, PlanItem& item, ExecutionOptions&) { item.identity.reset(); },
         "No recorded identity.", true},
        {"no reviewed contents", [](EngineFixture&, PlanItem& item, ExecutionOptions&) { item.reviewed.reset(); },
         "The reviewed contents were not recorded. Review the item again.", true},
        {"trailing slash",
         [](EngineFixture&, PlanItem& item, ExecutionOptions&) {
             // Changes just the path in the item's kind. The location and the recorded identity
             // still describe the plain folder, so the spelling of the path is what gets refused.
             item.kind = CandidateKind{CandidateKind::Path{*item.kind.pathValue() + "/"}};
         },
         "Invalid path.", true},
        {"protected now",
         [](EngineFixture& f, PlanItem&, ExecutionOptions&) {
             // The review was made while the rule list was empty. services() builds its protection
             // from the list afterwards, so the engine knows a rule that the review did not.
             f.rules.push_back(ProtectionRule{"c", ProtectionCategory::musicProduction,
                                              ProtectionMatcher{ProtectionMatcher::PathPrefix{f.home + "/cache"}},
                                              LocalizedMessage::verbatim("Cache kept")});
         },
         "Now protected: Cache kept", true},
        {"protected inside",
         [](EngineFixture& f, PlanItem&, ExecutionOptions&) {
             // Names f1, one of the files f0 to f2, and not the folder. The item's own path
             // therefore matches no rule, and the refusal has to come from looking at what lies
             // below it.
             f.rules.push_back(ProtectionRule{"c", ProtectionCategory::musicProduction,
                                              ProtectionMatcher{ProtectionMatcher::ExactPath{f.home + "/cache/f1"}},
                                              LocalizedMessage::verbatim("One file kept")});
         },
         "Contains a protected or 'Always keep' location.", true},
        {"outside the allowed roots",
         [](EngineFixture& f, PlanItem&, ExecutionOptions& options) {
             // options() leaves the allowed roots unset. Setting them to a sibling folder puts the
             // item outside the list although it lies in the user's home.
             options.allowedRoots = std::vector<std::string>{f.home + "/other"};
         },
         "Outside the locations this app may modify without administrator access.", true},
        {"parent swapped for a link",
         [](EngineFixture& f, PlanItem& item, ExecutionOptions&) {
             // Review first, swap second. The link leads to the very folder that was reviewed, so
             // home/link/cache still resolves to the same inode and comparing identities would
             // find no difference. The refusal has to come from checking the parent folders of the
             // path for links.
             f.folder("link/cache");
             item = f.reviewedItem("link/cache");
             std::filesystem::rename(f.home + "/link", f.home + "/moved");
             f.tree.symlink("home/link", "moved");
         },
         "A symbolic link appeared in the path (LINK).", true},
        {"folder swapped for a link",
         [](EngineFixture& f, PlanItem&, ExecutionOptions&) {
             // Here the last part of the path becomes the link. The review recorded the folder's
             // identity with lstat, and a link has an inode of its own, so this shows up as a
             // changed item and not as a link in the path.
             std::filesystem::rename(f.home + "/cache", f.home + "/elsewhere");
             f.tree.symlink("home/cache", "elsewhere");
         },
         "The item changed since it was scanned (renamed, replaced or modified).", true},
        {"replaced at the same path",
         [](EngineFixture& f, PlanItem&, ExecutionOptions&) {
             // The old folder is renamed and not deleted, so its inode stays in use and the new
             // folder cannot be given the same one. The new folder gets the same file names and
             // sizes, which leaves the identity to tell the two apart.
             std::filesystem::rename(f.home + "/cache", f.home + "/old");
             f.folder("cache");
         },
         "The item changed since it was scanned (renamed, replaced or modified).", true},
        {"gone", [](EngineFixture& f, PlanItem&, ExecutionOptions&) { std::filesystem::remove_all(f.home + "/cache"); },
         "No longer there: it was moved, renamed or deleted after the review.", false},
        {"changed after review",
         [](EngineFixture& f, PlanItem&, ExecutionOptions&) { f.tree.file("home/cache/f1", 500); },
         "The contents changed after review (4 items then, 4 now). Nothing was removed; review it again.", true},
        {"running from inside",
         [](EngineFixture& f, PlanItem&, ExecutionOptions&) {
             // The executable's path lies below the cache folder, and that is what ties the
             // process to the item. The reason names it by its name and pid.
             f.processes->processes = {RunningProcess{42, 1, 0, "tool", f.home + "/cache/bin/tool"}};
         },
         "tool (pid 42) is running from inside it now. Stop it, then review it again.", true},
        {"started from inside after the owners' look",
         [](EngineFixture& f, PlanItem& item, ExecutionOptions&) {
             // An owner that matches no process makes the engine look at the table once for owners
             // and pass. The second look, for processes running from inside, is then the one that
             // must find the newcomer.
             ProcessOwner owner;
             owner.processNames = {"not running"};
             item.owners = std::vector<ProcessOwner>{owner};
             f.processes->beforeLook = [&f](int look, std::vector<RunningProcess>& processes) {
                 // The list is the inspector's own, passed by reference, so the process put in at
                 // look 2 is still there at later looks.
                 if (look == 2) processes = {RunningProcess{43, 1, 0, "late", f.home + "/cache/late"}};
             };
         },
         "late (pid 43) is running from inside it now. Stop it, then review it again.", true},
        {"brake in force",
         [](EngineFixture&, PlanItem&, ExecutionOptions& options) {
             // This brake is in the options from the start, unlike the next case, where it appears
             // during the run.
             options.policy.cleanupBrake = CleanupBrake{LocalizedMessage::verbatim("Paused."), {}};
         },
         "Paused. Nothing was removed.", true},
        {"brake in force only when about to remove",
         [](EngineFixture&, PlanItem&, ExecutionOptions& options) {
             // The counter is held by a shared pointer because a std::function may be copied. The
             // copies then share one count, and it outlives this lambda's return.
             auto calls = std::make_shared<int>(0);
             options.livePolicy = [calls] {
                 // Call 1 returns a policy without a brake, so the early check passes; call 2 and
                 // later ones return the brake. The item stays only if the engine asks again right
                 // before it removes.
                 return ++*calls == 1 ? RemovalPolicy{}
                                      : RemovalPolicy{CleanupBrake{LocalizedMessage::verbatim("Paused now."), {}}};
             };
         },
         "Paused now. Nothing was removed.", true},
        {"a new file inside after the checks",
         [](EngineFixture& f, PlanItem&, ExecutionOptions& options) {
             auto calls = std::make_shared<int>(0);
             // Uses the policy question as a hook. The second call comes after the contents were
             // compared with the review, so the file written here was never reviewed. The three
             // known files go, the late one is kept, and the folder has to stay to hold it, which
             // makes the result partial with a count of 1.
             options.livePolicy = [&f, calls] {
                 if (++*calls == 2) f.tree.file("home/cache/late", 5);
                 return RemovalPolicy{};
             };
         },
         "partial: 1 item appeared or changed during removal and was kept.", true},
        {"an entry its source found missing now out of sight behind a loop of links",
         [](EngineFixture& f, PlanItem& item, ExecutionOptions&) {
             // The empty state stands for an entry that was missing at review time. With
             // home/project linking to itself, looking up the marker fails because of the loop and
             // not because the name is absent, so it cannot count as still missing.
             item.preconditions = {{ExecutionPrecondition::EntriesUnchanged{{{f.home + "/project/marker", {}}}}}};
             f.tree.symlink("home/project", "project");
         },
         "What its rule checked changed after the review. Nothing was removed; review it again.", true},
        {"a method of another kind",
         [](EngineFixture&, PlanItem& item, ExecutionOptions&) {
             // A Docker volume method on an item whose kind is a path. The pair must be refused by
             // name, not carried out in some nearest fitting way.
             item.method = DeletionMethod{DeletionMethod::DockerRemoveVolume{"v"}};
         },
         "Method Remove volume does not apply to a path.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps rules, processes and leftover files of one case from
        // reaching the next.
        EngineFixture fixture;
        fixture.folder("cache");
        auto item = fixture.reviewedItem("cache", permanent);
        auto options = fixture.options();
        // Must stay between the review above and services() below: earlier, the review would
        // already include the change; later, added protection rules would no longer reach the
        // engine.
        c.change(fixture, item, options);
        ExecutionEngine engine(fixture.services());
        const auto outcome = engine.executeItem(item, options);
        auto expected = c.expected;
        // The fixture's home is known only at run time, so the table writes LINK, and it is
        // replaced here by the full path of the swapped parent, such as home/link below the
        // fixture's folder.
        if (const auto at = expected.find("LINK"); at != std::string::npos)
            expected.replace(at, 4, fixture.home + "/link");
        EXPECT_EQ(reasonOf(outcome), expected);
        // Takes the path from the item and not from "cache", because a case may have put another
        // item in its place.
        EXPECT_EQ(present(*item.kind.pathValue()), c.kept);
    }
}

// The file itself is not altered after the review, so the mark is the one thing that can cause the
// refusal.
TEST(ExecutionEnginePathItem, ADatalessItemIsRefusedBeforeItsContentsAreRead) {
    EngineFixture fixture;
    fixture.tree.file("home/movie.mov", 100);
    const auto item = fixture.reviewedItem("movie.mov");
    // Set after the review, which therefore measured an ordinary file. It is a named object so
    // that it lives until the test ends; an unnamed one would be destroyed before the engine ran.
    const DatalessTestMark mark(fixture.home + "/movie.mov");
    ExecutionEngine engine(fixture.services());
    EXPECT_EQ(reasonOf(engine.executeItem(item, fixture.options())), "Cloud placeholder; not downloaded, not removed.");
    EXPECT_TRUE(present(fixture.home + "/movie.mov"));
}

TEST(ExecutionEnginePathItem, TrashMoveGoesToTheUsersTrash) {
    EngineFixture fixture;
    fixture.folder("cache");
    // The Trash starts out empty, so no name is taken and the folder must arrive there as plain
    // "cache".
    fixture.tree.folder("home/.Trash");
    const auto item = fixture.reviewedItem("cache", DeletionMethod{DeletionMethod::MoveToTrash{}});
    ExecutionEngine engine(fixture.services());
    const auto outcome = engine.executeItem(item, fixture.options());
    ASSERT_TRUE(outcome.is<ItemOutcome::MovedToTrash>()) << reasonOf(outcome);
    EXPECT_EQ(std::get<ItemOutcome::MovedToTrash>(outcome.value).location, fixture.home + "/.Trash/cache");
    // f2 is the last of the three files, so finding it shows that the contents moved along with
    // the folder.
    EXPECT_TRUE(present(fixture.home + "/.Trash/cache/f2"));
}

// A unit of a cleanup rule ("home/.hs/a1", rule HS1) reviewed by its own source into the Trash;
// each case changes the item, the rule's fresh assessment or the run before it is removed.
TEST(ExecutionEnginePathItem, ARuleUnitGoesOnlyWhenItsRuleStillVouchesForIt) {
    // A case can break either side of the comparison: the item holds what was recorded at review,
    // the assessment is what the rule answers now.
    const struct Case {
        std::string name;
        std::function<void(PlanItem&, RuleAssessment&)> change;
        bool cancelled;  // Cancel was pressed before the item ran
        std::string expected;
    } cases[] = {
        {"the same evidence", [](PlanItem&, RuleAssessment&) {}, false, "trashed"},
        {"listed by another source", [](PlanItem& item, RuleAssessment&) { item.providerID = "developmentCaches"; },
         false, "Listed by another source; only Hidden-folder caches removes it. Nothing was removed."},
        {"removed permanently", [](PlanItem& item, RuleAssessment&) { item.method = permanent; }, false,
         "Hidden-folder caches are only moved to the Trash. Nothing was removed."},
        {"no evidence recorded", [](PlanItem& item, RuleAssessment&) { item.cleanupRule.reset(); }, false,
         "The checks its rule requires were not recorded. Rescan to review it. Nothing was removed."},
        {"inspected in another role",
         [](PlanItem& item, RuleAssessment&) { item.reviewed->role = ContentRole::generic; }, false,
         "It was not inspected the way its rule requires. Review it again. Nothing was removed."},
        {"a blocker now",
         [](PlanItem&, RuleAssessment& answer) {
             // Evidence is dropped together with the blocker, as in the case after it that has no
             // blocker. The expected texts show that the blocker is reported first when both
             // apply.
             answer.blockerMessages = {LocalizedMessage::verbatim("node runs from inside it.")};
             answer.evidence.reset();
         },
         false, "Excluded now — node runs from inside it. Nothing was removed."},
        {"no evidence now", [](PlanItem&, RuleAssessment& answer) { answer.evidence.reset(); }, false,
         "What its rule checked changed after the review. Nothing was removed; review it again."},
        {"another fingerprint now", [](PlanItem&, RuleAssessment& answer) { answer.evidence->fingerprint = "other"; },
         false, "What its rule checked changed after the review. Nothing was removed; review it again."},
        {"a blocker while cancelling",
         [](PlanItem&, RuleAssessment& answer) {
             // The same shape as an ordinary blocker, but with Cancel pressed the result must be a
             // cancelled item and not one excluded by its rule. The last case is the counterpart:
             // with Cancel pressed and no blocker, an item handed to executeItem is still moved.
             answer.blockerMessages = {LocalizedMessage::verbatim("Cancelled.")};
             answer.evidence.reset();
         },
         true, "cancelled"},
        {"cancelling without a blocker", [](PlanItem&, RuleAssessment&) {}, true, "trashed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture fixture;
        fixture.folder(".hs/a1");
        fixture.tree.folder("home/.Trash");
        auto item = fixture.reviewedItem(".hs/a1", trash, "hiddenHomeCleanup", ContentRole::dependencyTree);
        CleanupRuleEvidence evidence;
        evidence.fingerprint = "reviewed";
        // The item and the fake rule below each get their own copy of the evidence. A case that
        // changes the fingerprint in the answer leaves the recorded one at "reviewed", which is
        // how the two come to differ.
        item.cleanupRule = evidence;
        auto rules = std::make_shared<testing::FakeCleanupRules>();
        rules->answer.evidence = evidence;
        c.change(item, rules->answer);
        auto services = fixture.services();
        services.cleanupRules = std::make_shared<testing::FakePlanCleanupRules>(fixture.home + "/.hs");
        services.ruleChecks = rules;
        ExecutionEngine engine(std::move(services));
        // Cancel is pressed on the engine before the call, so this also shows that executeItem
        // does not clear an earlier cancel.
        if (c.cancelled) engine.cancel();
        EXPECT_EQ(reasonOf(engine.executeItem(item, fixture.options())), c.expected);
        // A refused or cancelled unit must still be in its place; "trashed" is the one expected
        // text after which it is gone.
        EXPECT_EQ(present(fixture.home + "/.hs/a1"), c.expected != "trashed");
    }
}

// A bundle under the fake plug-in folders, reviewed by the Plugin Cleaner for the Trash under the
// host choices withHostChoices gives.
PlanItem reviewedBundle(const std::string& bundle) {
    // Built by hand because the bundle is not on disk and reviewedItem would have nothing to
    // measure.
    PlanItem item{CandidateID{"synth"},
                  ProviderID("pluginCleaner"),
                  CandidateKind{CandidateKind::Path{bundle}},
                  LocalizedMessage::verbatim("Synth"),
                  bundle,
                  DeletionMethod{DeletionMethod::MoveToTrash{}}};
    // An empty identity and a made-up digest are enough for checks made before the disk is read.
    // An item that passes them finds nothing at its path, so these values are not compared with a
    // real bundle.
    item.identity = FileIdentity{};
    item.reviewed = ReviewedContent{"digest", 3, Timestamp{}, ContentRole::pluginBundle, {}};
    item.pluginBundle = PluginBundleEvidence{};
    // Has to equal the text withHostChoices puts into the context. When the two differ, the engine
    // takes the host choices as changed since the review.
    item.pluginKeepContext = std::string(64, 'a');
    return item;
}

// Works on its own copy of the options and returns it. The empty second member means no format is
// kept, so a bundle from reviewedBundle passes the host checks until a case replaces the function.
ExecutionOptions withHostChoices(ExecutionOptions options) {
    options.pluginContext = [] { return PlanKeepContext{std::string(64, 'a'), {}}; };
    return options;
}

// A bundle under the plug-in folders the fake plug-in rules know, reviewed by the Plugin Cleaner
// for the Trash; each case changes it so that one of the plug-in checks refuses it before the disk
// is read.
TEST(ExecutionEnginePathItem, PlugInChecksComeFirstAndHoldEverythingButAReviewedBundle) {
    const std::string bundle = std::string(testing::FakePlanPluginRules::root) + "VST3/Synth.vst3";
    const struct Case {
        std::string name;
        std::function<void(PlanItem&, ExecutionOptions&)> change;
        std::string expected;
    } cases[] = {
        {"listed by another source", [](PlanItem& item, ExecutionOptions&) { item.providerID = "developmentCaches"; },
         "Plug-ins are removed only by Plugin Cleaner, after its review. Nothing was removed."},
        {"removed permanently", [](PlanItem& item, ExecutionOptions&) { item.method = permanent; },
         "Plug-ins are only moved to the Trash. Nothing was removed."},
        {"no checks recorded", [](PlanItem& item, ExecutionOptions&) { item.pluginBundle = std::nullopt; },
         "Its checks were not recorded. Scan plug-ins again to review it. Nothing was removed."},
        {"inspected as a plain folder",
         [](PlanItem& item, ExecutionOptions&) { item.reviewed->role = ContentRole::generic; },
         "It was not inspected as a plug-in bundle. Review it again. Nothing was removed."},
        {"no host choices", [](PlanItem&, ExecutionOptions& options) { options.pluginContext = {}; },
         "Its review in Plugin Cleaner is no longer current. Review it again. Nothing was removed."},
        {"other host choices",
         [](PlanItem&, ExecutionOptions& options) {
             // Sixty-four times 'b' against the item's 'a': the review was made under other
             // choices, which refuses the item even though no format is kept.
             options.pluginContext = [] { return PlanKeepContext{std::string(64, 'b'), {}}; };
         },
         "Your DAW choices changed after the review. Review it again. Nothing was removed."},
        {"choices that keep the format",
         [](PlanItem&, ExecutionOptions& options) {
             // The text still matches the item's, so the check for changed choices passes and the
             // refusal comes from the entry that keeps VST3.
             options.pluginContext = [] {
                 return PlanKeepContext{std::string(64, 'a'),
                                        {{PluginFormat::vst3, LocalizedMessage::verbatim("Your host loads VST3")}}};
             };
         },
         "Kept: Your host loads VST3. Nothing was removed."},
        {"inside a bundle",
         [&](PlanItem& item, ExecutionOptions&) {
             // The item's location still names the whole bundle. Just the kind's path points
             // inside it, and the refusal shows that the engine goes by the kind's path.
             item.kind = CandidateKind{CandidateKind::Path{bundle + "/Contents"}};
         },
         "Only whole VST3 plug-in bundles are removed from this plug-in folder, by Plugin Cleaner after its review; "
         "everything else there stays. Nothing was removed."},
        {"a Plugin Cleaner item outside the plug-in folders",
         [](PlanItem& item, ExecutionOptions&) {
             // The reverse of the first case: the right source, but a path that the plug-in rules
             // do not place in a plug-in folder. Being listed by Plugin Cleaner is not enough by
             // itself.
             item.kind = CandidateKind{CandidateKind::Path{"/Users/a/Music/x.vst3"}};
         },
         "It is not a plug-in bundle Plugin Cleaner recognises at this location. Nothing was removed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture fixture;
        auto item = reviewedBundle(bundle);
        // The matching choices go in before the change, so that a case can replace or clear them.
        auto options = withHostChoices(fixture.options());
        c.change(item, options);
        auto services = fixture.services();
        services.pluginRules = std::make_shared<testing::FakePlanPluginRules>();
        ExecutionEngine engine(std::move(services));
        EXPECT_EQ(reasonOf(engine.executeItem(item, options)), c.expected);
    }
}

// A bundle in the fixture home's VST3 folder, reviewed by the Plugin Cleaner with the real plug-in
// rules, goes to the Trash only while no host that may load it runs: at the first look, and at
// the last one after its contents were walked again.
TEST(ExecutionEnginePathItem, AReviewedBundleStaysWhileAHostRuns) {
    const std::string vst3 = "Library/Audio/Plug-Ins/VST3/";
    // Runs under the same user id as the fixture's user. Its name and pid 7 return in the expected
    // message below.
    const RunningProcess host{7, 1, static_cast<std::uint32_t>(::geteuid()), "REAPER",
                              "/Applications/REAPER.app/Contents/MacOS/REAPER"};
    const std::string hostRunning =
        "REAPER is running (pid 7). Quit it, then check again: a host may have plug-ins loaded, and a scanner or "
        "installer may be using this folder. Nothing was removed.";
    // Look 1 comes before the contents are walked and look 2 after. The last case passes the first
    // look with an empty table, so it fails if the later look is ever dropped.
    const struct Case {
        const char* name;
        int hostFromLook;  // the look at the process table from which the host runs; 0: never
        std::string expected;
    } cases[] = {
        {"no host", 0, "trashed"},
        {"a host running", 1, hostRunning},
        {"a host started while the contents were walked", 2, hostRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture fixture;
        testing::PluginBundleFixture{}.write(fixture.tree, "home/" + vst3 + "Synth.vst3");
        fixture.tree.folder("home/.Trash");
        // The role has to be the plug-in one already at review, because an item inspected in
        // another role is refused before hosts are considered.
        auto item = fixture.reviewedItem(vst3 + "Synth.vst3", trash, "pluginCleaner", ContentRole::pluginBundle);
        // Finds the bundle the same way the rules would, from the item's location and the
        // fixture's home, so that the evidence below comes from a real assessment and not from
        // made-up values.
        const auto target = VerifiedPlanPluginRules{}.zone(item.location, PluginLocations{fixture.home, "/"});
        // Has to stop the test, since the next line dereferences the result.
        ASSERT_TRUE(target);
        // Assessed with the identity recorded at review, so item and evidence speak of the same
        // folder. The dereference requires that the assessment yields evidence, which it does for
        // a bundle without blockers.
        item.pluginBundle = *PluginRules::assess(target->bundle, item.identity, Timestamp{}).evidence;
        item.pluginKeepContext = std::string(64, 'a');
        // Holds references to the case and the host, both of which outlive the engine made in this
        // pass of the loop.
        fixture.processes->beforeLook = [&c, &host](int look, std::vector<RunningProcess>& processes) {
            if (c.hostFromLook != 0 && look >= c.hostFromLook) processes = {host};
        };
        ExecutionEngine engine(fixture.services());
        const auto reason = reasonOf(engine.executeItem(item, withHostChoices(fixture.options())));
        EXPECT_EQ(reason, c.expected);
        EXPECT_EQ(present(item.location), c.expected != "trashed");
    }
}

// A reviewed bundle that passes every check before the allowed roots; it is not on disk, so an
// item let through them ends as gone. Without plug-in allowed roots, the plug-in folders the
// allowed roots (or the home folder) cover are the ones tested.
TEST(ExecutionEnginePathItem, PlugInFoldersCoveredByTheAllowedRootsAreAllowed) {
    const std::string bundle = std::string(testing::FakePlanPluginRules::root) + "VST3/Synth.vst3";
    using Roots = std::optional<std::vector<std::string>>;
    // Stands for "allowed" in this table: the item got past the roots and then was not found on
    // disk.
    const std::string gone = "No longer there: it was moved, renamed or deleted after the review.";
    const std::string notAllowed =
        "Plug-ins in this folder are not removed by this build, or Tide Well has no access to it. Nothing was removed.";
    const struct Case {
        std::string name;
        // Roots are compared by whole folder names, so /Users/ab does not cover /Users/a. A root
        // must also contain the plug-in folder: the bundle's own path as a root lies too deep to
        // allow it.
        Roots allowedRoots;
        // When set, this list decides and the allowed roots no longer do: "/" allows everything,
        // yet a list naming just the Components folder still refuses a VST3 bundle. Unset and
        // empty differ too, since unset falls back to the allowed roots and empty allows nothing.
        Roots pluginAllowedRoots;
        std::string expected;
    } cases[] = {
        {"the home folder as allowed root", Roots{{"/Users/a"}}, std::nullopt, gone},
        {"the root folder as allowed root", Roots{{"/"}}, std::nullopt, gone},
        {"the home folder on the data volume", Roots{{"/System/Volumes/Data/Users/a"}}, std::nullopt, gone},
        {"the plug-in folder itself", Roots{{"/Users/a/Library/Audio/Plug-Ins/VST3"}}, std::nullopt, gone},
        {"no allowed roots: the fixture home covers no plug-in folder", std::nullopt, std::nullopt, notAllowed},
        {"a root inside the plug-in folder", Roots{{bundle}}, std::nullopt, notAllowed},
        {"another home", Roots{{"/Users/ab"}}, std::nullopt, notAllowed},
        {"plug-in roots holding the bundle", Roots{{"/"}}, Roots{{"/Users/a/Library/Audio/Plug-Ins/VST3"}}, gone},
        {"plug-in roots of another format", Roots{{"/"}}, Roots{{"/Users/a/Library/Audio/Plug-Ins/Components"}},
         notAllowed},
        {"empty plug-in roots", Roots{{"/"}}, Roots{std::vector<std::string>{}}, notAllowed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture fixture;
        auto item = reviewedBundle(bundle);
        auto options = withHostChoices(fixture.options());
        // Puts the plug-in folders below /Users/a and not below the fixture's home. That is why
        // the case without any roots, which falls back to the fixture's home, is refused.
        options.pluginLocations = PluginLocations{"/Users/a", "/"};
        options.allowedRoots = c.allowedRoots;
        options.pluginAllowedRoots = c.pluginAllowedRoots;
        auto services = fixture.services();
        services.pluginRules = std::make_shared<testing::FakePlanPluginRules>();
        ExecutionEngine engine(std::move(services));
        EXPECT_EQ(reasonOf(engine.executeItem(item, options)), c.expected);
    }
}

// Entries kept under another name during removal are named in the item's reason, and so in its
// journal line and the report; the item counts as partially removed.
TEST(ExecutionEnginePathItem, EntriesKeptUnderAnotherNameAreNamedInThePartialResult) {
    // Nothing was kept in this first round, so the outcome is a full removal that carries the 8192
    // bytes.
    RemovalStats stats;
    stats.filesRemoved = 4;
    stats.bytesRemoved = 8192;
    EXPECT_EQ(ExecutionEngine::outcomeOfRemoval(stats), (ItemOutcome{ItemOutcome::Removed{ByteCount{8192}}}));

    // Three entries were kept and two of them now have another name. The second list adds names to
    // the reason, not numbers to the count, so the result says 3 and not 5.
    stats.keptUnreviewed = 3;
    stats.keptAside = {"/h/cache/notes 2.txt", "/h/.qm-staging-1/draft"};
    const auto outcome = ExecutionEngine::outcomeOfRemoval(stats);
    ASSERT_TRUE(outcome.is<ItemOutcome::PartiallyRemoved>());
    const auto& partial = std::get<ItemOutcome::PartiallyRemoved>(outcome.value);
    // The bytes already freed are still reported when the removal is only partial.
    EXPECT_EQ(partial.bytes, ByteCount{8192});
    EXPECT_EQ(partial.kept, 3);
    EXPECT_EQ(partial.reason.english,
              "3 items appeared or changed during removal and were kept. Kept under another name: "
              "/h/cache/notes 2.txt, /h/.qm-staging-1/draft.");

    const ItemResult result{CandidateID{"cache"},
                            LocalizedMessage::verbatim("cache"),
                            "/h/cache",
                            DeletionMethod{DeletionMethod::PermanentDelete{}},
                            outcome,
                            Timestamp{},
                            Timestamp{}};
    ExecutionReport report;
    report.results = {result};
    EXPECT_EQ(report.partiallyRemoved(), 1);
    // A partial removal must not count as a success as well, or the report would count the item
    // twice.
    EXPECT_EQ(report.succeeded(), 0);
    testing::FixtureTree tree;
    ExecutionJournal journal(tree.path("journal.jsonl").string());
    ASSERT_TRUE(journal.appendResult(result));
    // The journal is searched as raw text, where JSON writes each slash as \/, so the path is
    // spelled that way here.
    EXPECT_NE(
        testing::contentsOf(tree.path("journal.jsonl")).find("Kept under another name: \\/h\\/cache\\/notes 2.txt"),
        std::string::npos);
}

TEST(ExecutionEnginePathItem, InformationItemsAreSkipped) {
    EngineFixture fixture;
    // Has no identity and no reviewed contents. The expected reason is about the kind, so the kind
    // must be looked at before those two, which would otherwise refuse with their own messages.
    PlanItem item{CandidateID{"i"},
                  ProviderID("x"),
                  CandidateKind{CandidateKind::Information{"t"}},
                  LocalizedMessage::verbatim("i"),
                  "",
                  DeletionMethod{DeletionMethod::MoveToTrash{}}};
    ExecutionEngine engine(fixture.services());
    EXPECT_EQ(reasonOf(engine.executeItem(item, fixture.options())), "Information-only item.");
}

// The home on a small ext4 volume that its user has filled, the removal records kept in the
// app's data folder on it as the app keeps them: a permanent removal still frees the space.
TEST(ExecutionEngineFullVolume, APermanentRemovalFreesTheSpaceWithRecordsOnTheFullHome) {
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "filling a volume as a regular user needs root to mount";
    testing::EngineFixture fixture;
    // The volume is mounted over the fixture's home, while its image lies beside the home in the
    // fixture's folder. Filling the home therefore uses up the 8 MiB of the small volume and not
    // the machine's disk.
    const testing::PrivateMount mount =
        testing::PrivateMount::ext4Image(fixture.tree.path("home.img"), 8 * mebibyte, fixture.home);
    if (!mount.mounted()) GTEST_SKIP() << "this machine does not allow mounting a small volume";
    ::chown(fixture.home.c_str(), UnprivilegedChild::kNobody, UnprivilegedChild::kNobody);
    ::chmod(fixture.home.c_str(), 0755);
    struct Case {
        const char* name;
        // Gets the path the item should have and creates it there: a folder with 300 and 100 KiB
        // files, or a single file of 1 MiB.
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"folder",
         [](const fs::path& item) {
             fs::create_directories(item / "sub");
             testing::build(item / "big", 300 * kibibyte);
             testing::build(item / "sub/more", 100 * kibibyte);
         }},
        {"file", [](const fs::path& item) { testing::build(item, mebibyte); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The work runs as a regular user, and its result comes back as one string for the
        // comparison below.
        const auto outcome = UnprivilegedChild().run([&] {
            // Puts the records on the volume that is about to be full, so the removal has to
            // manage without free space for them.
            RemovalRecord::useFolder(fixture.home + "/data/removal-records");
            each.make(fs::path(fixture.home) / each.name);
            const PlanItem item = fixture.reviewedItem(each.name, testing::permanent);
            // Must follow the creation and the review: on a volume already full, the item could
            // not be written at all. A fill that fails ends the case with its own text, so it
            // cannot pass on a volume with room left.
            if (!testing::fill(fixture.home)) return std::string("volume not full");
            ExecutionEngine engine(fixture.services());
            const ItemOutcome done = engine.executeItem(item, fixture.options());
            const auto* removed = std::get_if<ItemOutcome::Removed>(&done.value);
            // Any other outcome is returned whole as JSON, so the failed comparison shows what
            // happened.
            if (removed == nullptr) return json::Encoder::shared().text(done);
            // The comparison prints as 1 or 0. Both items hold at least 300 KiB, the folder 400
            // and the file 1024, so one limit fits both; an unknown size counts as 0 and fails.
            return "removed " + std::to_string(removed->bytes.value_or(ByteCount{}).bytes >= 300 * kibibyte) + ", " +
                   (fs::exists(fs::path(fixture.home) / each.name) ? "still there" : "gone");
        });
        ASSERT_TRUE(outcome.succeeded) << outcome.failure;
        EXPECT_EQ(outcome.value, "removed 1, gone");
        // Deletes the filler files so that the next case has room to create its item.
        for (const auto& entry : fs::directory_iterator(fixture.home)) {
            if (entry.path().filename().string().starts_with("filler")) fs::remove(entry.path());
        }
    }
}

}  // namespace
}  // namespace qm
