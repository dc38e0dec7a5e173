/*
 * Asks the four places that judge a path before removal, namely the scan, the planner, the
 * execution engine and the helper's validator, about the same dangerous paths and expects them to
 * agree. The fixture lays out a home folder and wraps each asker in a method that returns its
 * refusal, the scan as a kind and the others as text. wordsFor() translates a kind into the
 * wording expected from each of those three. The single test walks a table of paths through all
 * four, with an exception for paths the helper turns down by location before it consults the
 * rules.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/execution/ExecutionEngine.h"
#include "core/fs/ProtectionPaths.h"
#include "core/model/Exclusion.h"
#include "core/privileged/HelperRequestValidator.h"
#include "core/privileged/HelperValidationError.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/rules/ZoneRestriction.h"
#include "core/scan/CandidateFactorySteps.h"
#include "core/scan/VerifiedPluginRules.h"
#include "core/system/StaticProcessInspector.h"
#include "core/system/ToolRunner.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Kind = RemovalRefusal::Kind;
// The planner, the candidate and the plan item all use this method, so plan and run judge the same
// kind of removal.
const DeletionMethod permanentRemoval{DeletionMethod::PermanentDelete{}};
// Neither the source that owns plug-in bundles nor the one that owns cleanup-rule units, which is
// why the table expects the "Elsewhere" kinds for those two paths.
const ProviderID ordinarySource{"developmentCaches"};
constexpr std::uint32_t regularUID = 1000;

// A fixture home with an Always keep entry (noted as the helper notes the app's entries, so the
// reason reads the same everywhere), a plug-in bundle and a cleanup-rule unit, and the four places
// that ask whether a path may be removed, all with the real rules.
struct GateFixture {
    // Must stay the first member: the initializers below call it, and members are initialized in
    // the order they are declared.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    std::string keep = tree.folder("home/Projects/keep").string();
    std::string bundle = tree.folder("home/Library/Audio/Plug-Ins/VST3/Synth.vst3").string();
    std::string unit = tree.folder("home/.cache/selenium/manager/0.4.15").string();
    std::string cache = tree.folder("home/Library/Caches/app").string();

    // Built anew for each asker from the same entry. The entry's note ends up in the refusal text,
    // so another note here would break the wording shared with the helper, which receives the bare
    // path instead.
    ProtectionEngine protection() const {
        const Exclusion entry{Uuid::random(), keep, L::helper::validationAlwaysKeepNote().english, {}};
        return ProtectionEngine(MusicProductionProfile::profile(home), {entry}, home);
    }

    // The one asker that exposes the kind itself; the others can only be compared by their text.
    std::optional<RemovalRefusal> scanRefusal(const std::string& path) const {
        auto fields = testing::contextFields(home);
        fields.protection = protection();
        const ScanContext context(std::move(fields));
        const auto places = CandidateFactory::Steps::scanPlaces(context, false);
        return CandidateFactory::Steps::scanRefusal(places, path, ordinarySource, context);
    }

    std::string planReason(const std::string& path) const {
        CandidateFields fields;
        fields.providerID = ordinarySource;
        fields.kind = CandidateKind{CandidateKind::Path{path}};
        fields.location = path;
        fields.itemClass = ItemClass::recreatable;
        // The candidate offers the very method the planner is set to, leaving the path as the
        // thing to object to.
        fields.availableMethods = {permanentRemoval};
        const Candidate candidate(std::move(fields));
        const auto plan = DeletionPlanner{protection(), permanentRemoval}.makePlan({candidate.id}, {candidate}, {});
        // An empty string stands for "not refused" here and in the two methods below. It cannot
        // match the words of any row in the table, so an accepted path shows up as a mismatch.
        return plan.rejected.empty() ? "" : plan.rejected.front().reason.english.str();
    }

    // This is a real engine set to permanent deletion, and the table hands it paths such as "/"
    // and "/etc". A row added there must therefore be a path that the rules refuse.
    std::string runReason(const std::string& path) const {
        ExecutionEngine engine(ExecutionEngine::Services{
            .user = UserIdentity{static_cast<std::uint32_t>(::geteuid()), 0, "a", home, false},
            .protection = protection(),
            .processes = std::make_shared<StaticProcessInspector>(std::vector<RunningProcess>{}),
            .freeSpace = nullptr,
            .journal = nullptr,
            .tools = std::make_shared<ToolRunner>(),
            .checkPrecondition = {},
            .clock = [] { return Timestamp{}; },
            .sleep = [](std::chrono::milliseconds) {},
        });
        PlanItem item{CandidateID{path},
                      ordinarySource,
                      CandidateKind{CandidateKind::Path{path}},
                      LocalizedMessage::verbatim(path),
                      path,
                      permanentRemoval};
        // Default values, not read from the disk. The words expected are all about the path, so
        // the refusal has to come before identity or content could matter.
        item.identity = FileIdentity{};
        item.reviewed = ReviewedContent{};
        const ExecutionOptions options{
            "/", std::nullopt,    nullptr, nullptr, "/",          std::nullopt, MeasureOptions::standard(),
            {},  RemovalPolicy{}, 5.0,     {},      std::nullopt, std::nullopt, {}};
        const auto outcome = engine.removePathItem(item, path, options);
        const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value);
        // Any outcome other than Skipped gives an empty string, so a failed item does not pass for
        // a refused one.
        return skipped ? skipped->reason.english.str() : "";
    }

    std::string helperReason(const std::string& path) const {
        // The home lookup gives the fixture's home for whatever uid it is asked about. It captures
        // `this`, which is fine while the validator stays local to this method.
        const HelperRequestValidator validator([] { return std::vector<std::string>{"/"}; },
                                               [this](std::uint32_t) { return home; },
                                               std::make_shared<VerifiedPluginRules>());
        PrivilegedRequest::RemovePath removal;
        removal.path = path;
        // The same uid goes into the request and into validate(), so the two do not disagree about
        // who is asking.
        removal.requestingUID = regularUID;
        // The helper learns of the Always keep entry through this list, as it has no engine from
        // the app to consult.
        removal.additionalProtectedPaths = {keep};
        try {
            validator.validate({removal}, regularUID);
            return "";
        } catch (const HelperValidationError& error) {
            return error.description();
        }
    }
};

// Each asker's words for a refusal of the path; `reason` is the rules' own message where the kind
// carries one.
struct Words {
    std::string plan;
    std::string run;
    std::string helper;
};

// The three texts differ on purpose. For protectedInside, plan and run give general sentences with
// the two terms in opposite order, while the helper quotes the rule's reason. Where `kept` is
// added, the run also says that nothing was removed.
Words wordsFor(Kind kind, const std::string& path, const std::string& reason) {
    const std::string kept = " Nothing was removed.";
    switch (kind) {
        case Kind::invalidPath:
            return {"Invalid path.", "Invalid path.", "Invalid path: " + path};
        case Kind::systemLocation:
            return {"macOS system location.", "macOS system location.", "macOS system location: " + path};
        case Kind::pluginBundleElsewhere: {
            const std::string only = "Plug-ins are removed only by Plugin Cleaner, after its review.";
            return {only, only + kept,
                    "Protected: Plug-ins are only moved to the Trash by the app, never removed through the helper."};
        }
        case Kind::protectedNow:
            return {"Now protected: " + reason, "Now protected: " + reason, "Protected: " + reason};
        case Kind::protectedInside:
            return {"Contains an 'Always keep' or protected location.",
                    "Contains a protected or 'Always keep' location.", "Protected: " + reason};
        case Kind::pluginZone:
        case Kind::ruleZone:
            return {reason, reason + kept, "Protected: " + reason};
        case Kind::ruleUnitElsewhere: {
            const std::string only = "Listed by another source; only Hidden-folder caches removes it.";
            return {only, only + kept,
                    "Protected: Hidden-folder caches are only moved to the Trash by the app, never removed through "
                    "the helper."};
        }
        // No row of the table has these kinds, so they fall through to empty words. A row that
        // used one would need its wording added here first, as empty words mean "accepted".
        case Kind::pluginBundleNotToTrash:
        case Kind::notPluginBundleHere:
        case Kind::ruleUnitNotToTrash:
            break;
    }
    return {};
}

TEST(RemovalGateTable, EveryAskerRefusesADangerousPathWithTheSameFirstReason) {
    const GateFixture fixture;
    const std::string& home = fixture.home;
    const std::string alwaysKeep = "Always keep: Always keep (from the app)";
    const std::string holdsPluginFolders =
        "It holds audio plug-in folders; only whole plug-in bundles are removed "
        "from them, by Plugin Cleaner after its review.";
    // Taken from the rules instead of being written out, so the row follows their wording. The
    // assertion guards the dereference in the table.
    const auto ruleZone = CleanupRules::zoneRestriction(home + "/.cache/selenium", home);
    ASSERT_TRUE(ruleZone);
    struct Case {
        std::string name;
        std::string path;
        Kind kind;
        std::string reason{};
        // The helper refuses a path outside its own places before it asks the rules, which would
        // look at the disk as root.
        bool outsideHelperPlaces = false;
    };
    // Some rows differ by little. The keep folder itself is protectedNow, while its parent
    // "Projects" is protectedInside because it holds it. The ".Spotlight-V100" folder is not
    // created by the fixture, so its name alone has to be enough. "app/../app" leads back to the
    // ordinary cache folder, yet is refused for its form and not resolved, and the trailing slash
    // is treated likewise.
    const std::vector<Case> cases{
        {"the root", "/", Kind::systemLocation},
        {"a system folder", "/etc", Kind::systemLocation},
        {"a name reserved anywhere", fixture.cache + "/.Spotlight-V100", Kind::systemLocation},
        {"the home folder", home, Kind::pluginZone, holdsPluginFolders, true},
        {"an Always keep path", fixture.keep, Kind::protectedNow, alwaysKeep, true},
        {"a folder holding one", home + "/Projects", Kind::protectedInside, alwaysKeep, true},
        {"a plug-in bundle", fixture.bundle, Kind::pluginBundleElsewhere, "", true},
        {"a folder of cleanup-rule units", home + "/.cache/selenium", Kind::ruleZone, ruleZone->english},
        {"a cleanup-rule unit", fixture.unit, Kind::ruleUnitElsewhere},
        {"an Always keep path on the data volume", "/System/Volumes/Data" + fixture.keep, Kind::protectedNow,
         alwaysKeep, true},
        {"a trailing slash", fixture.cache + "/", Kind::invalidPath},
        {"a climb", fixture.cache + "/../app", Kind::invalidPath},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto scanned = fixture.scanRefusal(test.path);
        // Ends the test at the first path the scan lets through, since the kind is read from the
        // result next.
        ASSERT_TRUE(scanned);
        EXPECT_EQ(scanned->kind, test.kind);
        const bool namesFolded = test.kind == Kind::systemLocation;
        // System-location messages name the path after data-volume folding, whereas an invalid
        // path is quoted just as it was given.
        const Words words = wordsFor(test.kind, namesFolded ? foldingDataVolume(test.path) : test.path, test.reason);
        EXPECT_EQ(fixture.planReason(test.path), words.plan);
        EXPECT_EQ(fixture.runReason(test.path), words.run);
        // For rows marked as outside the helper's places the location message replaces the rule's
        // words, and it names the folded path. The cleanup-rule rows lie under the home too but
        // are not marked: there the helper answers with the rule's reason.
        EXPECT_EQ(fixture.helperReason(test.path),
                  test.outsideHelperPlaces
                      ? "Not inside a location the helper may modify: " + foldingDataVolume(test.path)
                      : words.helper);
    }
}

}  // namespace
}  // namespace qm
