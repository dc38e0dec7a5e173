/*
 * Checks how CandidateFactory turns a source's description of a path into a candidate that can be
 * shown, chosen and recommended. The path is resolved against the home and the exclusions, the
 * item is identified and walked, and then protection, restrictions, evidence and methods are put
 * together. The tests start from a description that would be recommended and change one thing in
 * it, in the scan context or on disk. Some outcomes give no candidate at all, others a candidate
 * that is shown but cannot be removed. The last tests call the static helpers directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileIdentityReading.h"
#include "core/model/Uuid.h"
#include "core/scan/CandidateFactory.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::contextFields;
using testing::makeContext;

// Describes an item that meets every condition for a recommendation: recreatable, high confidence,
// a priority that allows it, no owner and no restriction. A test that changes one field can
// therefore put a lost recommendation down to that field.
CandidateFactory::PathDescription describing(const std::string& path, ProviderID source = "developmentCaches") {
    CandidateFactory::PathDescription description;
    description.provider = std::move(source);
    description.group = "caches";
    description.path = path;
    description.name = LocalizedMessage::verbatim("item");
    description.itemClass = ItemClass::recreatable;
    description.priority = Priority::reviewFirst;
    description.recreatability = {Recreatability::Unknown{}};
    description.evidence = {
        Evidence{"known cache", std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::high, std::nullopt}};
    description.methods = {{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}};
    return description;
}

bool hasRestriction(const Candidate& candidate, const Restriction& restriction) {
    return std::ranges::find(candidate.restrictions(), restriction) != candidate.restrictions().end();
}

// Gives the first match, or null if there is none. The pointer leads into the candidate's own
// list, so it is good only while the candidate lives and its evidence is left alone.
const Evidence* evidenceTitled(const Candidate& candidate, const std::string& key) {
    const auto found =
        std::ranges::find_if(candidate.evidence, [&](const Evidence& entry) { return entry.title.key == key; });
    return found != candidate.evidence.end() ? &*found : nullptr;
}

bool hasEvidenceTitled(const Candidate& candidate, const std::string& key) {
    return evidenceTitled(candidate, key) != nullptr;
}

class CandidateFactoryTest : public ::testing::Test {
protected:
    // Two files, one of them a level deeper, so a full walk counts 2 files and 300 bytes, and a
    // walk that stays out of sub counts 1.
    void SetUp() override {
        tree.file("home/Library/Caches/x/one", 100);
        tree.file("home/Library/Caches/x/sub/two", 200);
    }
    // Reads the context at the time of the call, so a test can replace the member first and then
    // make its candidate under the new settings.
    std::optional<Candidate> make(const CandidateFactory::PathDescription& description) {
        return CandidateFactory::makePathCandidate(description, context);
    }

    testing::FixtureTree tree;
    // Only names the folder; SetUp creates it later with the first file. The context below is
    // built from this text and so must be declared after it.
    std::string home = tree.path("home").string();
    ScanContext context = makeContext(home);
};

TEST_F(CandidateFactoryTest, RecreatableCleanFolderIsRecommended) {
    // The "~" is resolved against the home of the context, so the location, the kind and the id
    // all carry the full path.
    const auto candidate = make(describing("~/Library/Caches/x"));
    ASSERT_TRUE(candidate.has_value());
    const std::string path = home + "/Library/Caches/x";
    EXPECT_EQ(candidate->location, path);
    EXPECT_EQ(candidate->kind, (CandidateKind{CandidateKind::Path{path}}));
    EXPECT_EQ(candidate->id.rawValue, "path:" + path);
    EXPECT_EQ(candidate->itemClass, ItemClass::recreatable);
    EXPECT_EQ(candidate->size.basis, SizeBasis::measured);
    EXPECT_EQ(candidate->size.fileCount, 2);
    EXPECT_TRUE(candidate->restrictions().empty());
    EXPECT_TRUE(candidate->identity.has_value());
    ASSERT_TRUE(candidate->protection().has_value());
    EXPECT_FALSE(candidate->protection()->isProtected);
    // The finding of a clean inspection follows the evidence that the source brought along.
    EXPECT_EQ(candidate->evidence.back().title.key, "core.provider.evidence.fullyInspectedClean");
    EXPECT_EQ(candidate->availableMethods.size(), 2u);
    EXPECT_EQ(candidate->discoveredAt, testing::fixedNow);
    EXPECT_TRUE(candidate->isRecommended);
}

TEST_F(CandidateFactoryTest, RecommendationNeedsEveryCondition) {
    struct Case {
        const char* name;
        // Applied to a fresh description each time, so that the changes do not add up from case to
        // case.
        std::function<void(CandidateFactory::PathDescription&)> change;
    };
    const std::vector<Case> cases{
        {"check dependencies", [](auto& description) { description.priority = Priority::checkDependencies; }},
        {"no priority", [](auto& description) { description.priority.reset(); }},
        {"medium evidence",
         [](auto& description) {
             description.evidence.push_back(
                 {"maybe", std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::medium, std::nullopt});
         }},
        {"hidden review source", [](auto& description) { description.provider = "hiddenHomeCleanup"; }},
        {"assistant source", [](auto& description) { description.provider = "assistantStorage"; }},
        {"review first class", [](auto& description) { description.itemClass = ItemClass::reviewFirst; }},
        {"running owner",
         [](auto& description) {
             // Its process name matches the one process that the loop puts into every context.
             description.owners = {
                 ProcessOwner{"Tool", {"tool"}, {}, std::nullopt, std::nullopt, std::nullopt, false, "Quit it."}};
         }},
    };
    for (const auto& entry : cases) {
        auto description = describing("~/Library/Caches/x");
        entry.change(description);
        // The process runs in all the cases, but only the last one names it as an owner, so it
        // explains the lost recommendation there and nowhere else.
        auto fields = contextFields(home, {}, {testing::process(42, "tool")});
        context = ScanContext(std::move(fields));
        const auto candidate = make(description);
        ASSERT_TRUE(candidate.has_value()) << entry.name;
        // The candidate must still exist: losing the recommendation does not hide the item.
        EXPECT_FALSE(candidate->isRecommended) << entry.name;
    }
}

TEST_F(CandidateFactoryTest, RunningOwnerGivesOneRestrictionPerName) {
    auto description = describing("~/Library/Caches/x");
    description.owners = {ProcessOwner{
        std::nullopt, {"tool", "helper"}, {}, std::nullopt, std::nullopt, std::nullopt, false, "Quit it."}};
    // Two processes are called tool. The first, pid 7, stands for both and pid 9 is dropped, so
    // the user reads one line for each name and not one for each process.
    context = ScanContext(contextFields(
        home, {}, {testing::process(7, "tool"), testing::process(9, "tool"), testing::process(8, "helper")}));
    const auto candidate = make(description);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(candidate->restrictions(),
              (std::vector<Restriction>{{Restriction::RunningProcess{"tool", 7, "Quit it."}},
                                        {Restriction::RunningProcess{"helper", 8, "Quit it."}}}));
}

// The source's look at the names the item lists takes the walk's listing, and what it finds
// follows the source's own restrictions, before those of running owners.
TEST_F(CandidateFactoryTest, RestrictionsFromNamesTakeTheWalksListingAndFollowTheSourcesOwn) {
    // A plain file, which the walk cannot list like a folder; the callback must then be given null
    // and not an empty list.
    tree.file("home/Library/Caches/note", 10);
    context = ScanContext(contextFields(home, {}, {testing::process(7, "tool")}));
    // Three restrictions that can be told apart, one for each origin, so the final comparison
    // shows their order.
    const Restriction own{Restriction::ManualReview{LocalizedMessage::verbatim("own")}};
    const Restriction fromNames{Restriction::ManualReview{LocalizedMessage::verbatim("from names")}};
    const Restriction running{Restriction::RunningProcess{"tool", 7, "Quit it."}};
    struct Case {
        const char* item;
        std::optional<std::set<std::string>> names;  // none: the walk listed nothing
    };
    for (const Case& each : {Case{"~/Library/Caches/x", std::set<std::string>{"one", "sub"}},
                             Case{"~/Library/Caches/note", std::nullopt}}) {
        auto description = describing(each.item);
        description.restrictions = {own};
        description.owners = {
            ProcessOwner{std::nullopt, {"tool"}, {}, std::nullopt, std::nullopt, std::nullopt, false, "Quit it."}};
        std::optional<std::set<std::string>> seen;
        // Needed besides seen, which stays empty both when the callback is given null and when it
        // is not called at all.
        bool asked = false;
        // The names are copied out during the call instead of keeping the pointer. A set is used
        // because the order of a folder listing is not fixed.
        description.restrictionsFromNames = [&](const std::vector<std::string>* names) {
            asked = true;
            if (names) seen = std::set<std::string>(names->begin(), names->end());
            return std::vector<Restriction>{fromNames};
        };
        const auto candidate = make(description);
        ASSERT_TRUE(candidate.has_value()) << each.item;
        EXPECT_TRUE(asked) << each.item;
        EXPECT_EQ(seen, each.names) << each.item;
        EXPECT_EQ(candidate->restrictions(), (std::vector<Restriction>{own, fromNames, running})) << each.item;
    }
}

TEST_F(CandidateFactoryTest, ExcludedMissingAndRelativePathsGiveNothing) {
    auto fields = contextFields(home);
    // The exclusion names the parent folder and covers what lies below it.
    fields.scope.excludedPaths = {"~/Library/Caches"};
    context = ScanContext(std::move(fields));
    EXPECT_FALSE(make(describing("~/Library/Caches/x")).has_value());
    // Drops the exclusion again, so that the paths below must fail for reasons of their own.
    context = makeContext(home);
    EXPECT_FALSE(make(describing("~/Library/Caches/missing")).has_value());
    EXPECT_FALSE(make(describing("Library/Caches/x")).has_value());
    // The path would lead to an item that exists, but it is refused for its ".." instead of being
    // resolved.
    EXPECT_FALSE(make(describing(home + "/Library/../Library/Caches/x")).has_value());
}

TEST_F(CandidateFactoryTest, FolderOfEmptyFoldersIsNoCandidate) {
    tree.folder("home/empty");
    // Several levels of folders without a single file are treated like an empty folder: there is
    // nothing worth offering.
    tree.folder("home/hollow/a/b");
    tree.folder("home/hollow/c");
    EXPECT_FALSE(make(describing("~/empty")).has_value());
    EXPECT_FALSE(make(describing("~/hollow")).has_value());
}

TEST_F(CandidateFactoryTest, ExcludedSubfolderIsNotEnteredAndLeavesTheInspectionIncomplete) {
    auto fields = contextFields(home);
    fields.scope.excludedPaths = {"~/Library/Caches/x/sub"};
    context = ScanContext(std::move(fields));
    const auto candidate = make(describing("~/Library/Caches/x"));
    ASSERT_TRUE(candidate.has_value());
    // Only the file "one" is counted, since sub and its 200 bytes are left out of the walk.
    EXPECT_EQ(candidate->size.fileCount, 1);
    const std::string sub = home + "/Library/Caches/x/sub";
    // What was not looked into could hold anything, so the gap is named as a restriction and the
    // recommendation is lost, although nothing bad was found in the rest.
    EXPECT_EQ(candidate->restrictions(), (std::vector<Restriction>{{Restriction::InspectionIncomplete{LocalizedMessage(
                                             "core.fs.gap.excludedLocation", sub + " is excluded from scanning",
                                             {LocalizedMessage::Argument::text(sub)})}}}));
    EXPECT_FALSE(candidate->isRecommended);
}

// Knows no rule, but removes the item while the factory asks whether it names a rule's unit:
// the moment between finding the item and measuring it.
class VanishingRules final : public CleanupRuleChecking {
public:
    explicit VanishingRules(std::filesystem::path item) : item_(std::move(item)) {}
    std::optional<CleanupUnit> unit(std::string_view, std::string_view) const override {
        // May run more than once without harm, since removing a path that is already gone does
        // nothing.
        std::filesystem::remove_all(item_);
        // Naming no unit keeps the item on the ordinary path through the factory, where it is
        // measured next.
        return std::nullopt;
    }
    std::vector<ProcessOwner> owners(const CleanupUnit&, std::uint32_t) const override { return {}; }
    std::optional<LocalizedMessage> zoneRefusal(std::string_view, std::string_view) const override {
        return std::nullopt;
    }
    RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest&, const ContentInspection&,
                          const RuleEnvironment&) const override {
        return RuleAssessment{unit, {}, {}, {}, std::nullopt};
    }

private:
    std::filesystem::path item_;
};

TEST_F(CandidateFactoryTest, ItemThatVanishesBeforeItIsMeasuredCannotBeOffered) {
    auto fields = contextFields(home);
    fields.cleanupRules = std::make_shared<VanishingRules>(tree.path("home/Library/Caches/x"));
    context = ScanContext(std::move(fields));
    const auto candidate = make(describing("~/Library/Caches/x"));
    ASSERT_TRUE(candidate.has_value());
    // The factory had already found the item, so it still gives a candidate, but one whose size is
    // marked as unavailable instead of zero.
    EXPECT_EQ(candidate->size, SizeMeasurement::unavailable());
    EXPECT_FALSE(candidate->inspection().has_value());
    EXPECT_EQ(candidate->itemClass, ItemClass::notInspected);
    // With no method and a restriction that says why, the item can be shown but not selected.
    EXPECT_TRUE(candidate->availableMethods.empty());
    EXPECT_EQ(candidate->restrictions(), (std::vector<Restriction>{{Restriction::NotDeletableHere{LocalizedMessage(
                                             "core.provider.reinspect.noLongerExists", "It no longer exists.", {})}}}));
    EXPECT_FALSE(candidate->isSelectable());
    EXPECT_FALSE(candidate->isRecommended);
}

// The identity a source's listing gave stands for the factory's own look: the same candidate,
// and none when its walk then finds nothing there, as for a path that cannot be lstat-ed.
TEST_F(CandidateFactoryTest, AnIdentityTheSourceListedStandsForTheFactorysOwnLook) {
    const std::string item = home + "/Library/Caches/x";
    auto listed = describing(item);
    // Read here, while the item is still there, just as a source would have it from its listing.
    listed.identity = lstatIdentity(item);
    const auto looked = make(describing(item));
    const auto taken = make(listed);
    ASSERT_TRUE(looked && taken);
    EXPECT_EQ(taken->identity, looked->identity);
    EXPECT_EQ(taken->size, looked->size);
    // Equal digests show that both ways walked the same content, not merely that the item has the
    // same identity and size.
    EXPECT_EQ(taken->inspection()->digest, looked->inspection()->digest);

    auto fields = contextFields(home);
    fields.cleanupRules = std::make_shared<VanishingRules>(tree.path("home/Library/Caches/x"));
    context = ScanContext(std::move(fields));
    // Differs from the test above, where the factory looked for itself and still offered an
    // unusable candidate. With a listed identity, an item found missing gives nothing.
    EXPECT_FALSE(make(listed).has_value());
    // The walk had to take a permit, and both must be available again after it ended early.
    EXPECT_EQ(context.ioBudget->available(), 2);
}

// From the folder the source opened, the item it listed there is measured, even once its path
// leads elsewhere: the way to it is not resolved again. Gone from there, or replaced there by
// another item since it was listed, it gives nothing: the finding would describe what was not listed.
TEST_F(CandidateFactoryTest, AnItemIsMeasuredInTheFolderTheSourceOpened) {
    enum class Since { kept, removed, replaced };
    for (const Since since : {Since::kept, Since::removed, Since::replaced}) {
        SCOPED_TRACE(static_cast<int>(since));
        // Each case moves and removes folders, so each gets a tree of its own.
        testing::FixtureTree fresh;
        fresh.file("home/Library/Caches/x/one", 100);
        fresh.file("home/Library/Caches/x/sub/two", 200);
        const std::string freshHome = fresh.path("home").string();
        context = makeContext(freshHome);
        const std::string caches = freshHome + "/Library/Caches";
        auto description = describing(caches + "/x");
        // Opened before the rename below. A descriptor stays with the folder itself and not with
        // its path, so it still leads to the folder after that has become Library/Moved. The
        // description shares its ownership and keeps it open while the candidate is made.
        description.folder = std::make_shared<const FileDescriptor>(::open(caches.c_str(), O_RDONLY | O_DIRECTORY));
        // A rename within one file system keeps the inode, so this identity still fits the item
        // after its parent folder has moved.
        description.identity = lstatIdentity(caches + "/x");
        std::filesystem::rename(caches, freshHome + "/Library/Moved");
        if (since == Since::removed) std::filesystem::remove_all(freshHome + "/Library/Moved/x");
        if (since == Since::replaced) {
            // The listed item lives on under another name, so its inode number cannot be given to
            // the new x, and the two identities are sure to differ.
            std::filesystem::rename(freshHome + "/Library/Moved/x", freshHome + "/Library/Moved/listed");
            fresh.file("home/Library/Moved/x/new", 7000);
        }
        // A decoy at the old path. If the path were resolved again, the result would be 1 file and
        // 5000 bytes, or a candidate where none is expected.
        fresh.file("home/Library/Caches/x/other", 5000);

        const auto candidate = make(description);
        // Only the untouched item gives a candidate; a missing one and one with another identity
        // are treated alike.
        ASSERT_EQ(candidate.has_value(), since == Since::kept);
        if (!candidate) continue;
        EXPECT_EQ(candidate->size.fileCount, 2);
        // 100 and 200 bytes from the moved folder, with nothing from the decoy.
        EXPECT_EQ(candidate->size.logical, ByteCount{300});
    }
}

TEST_F(CandidateFactoryTest, ProtectedSystemLocation) {
    // A file of the machine that runs the test, not of the fixture; it has to exist there, since a
    // missing path gives no candidate.
    const auto candidate = make(describing("/etc/hostname"));
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(candidate->itemClass, ItemClass::protected_);
    EXPECT_TRUE(hasEvidenceTitled(*candidate, "core.provider.evidence.systemLocation"));
    // A protected item keeps neither the methods nor the priority that its source proposed.
    EXPECT_TRUE(candidate->availableMethods.empty());
    EXPECT_FALSE(candidate->priority.has_value());
    EXPECT_FALSE(candidate->isRecommended);
}

TEST_F(CandidateFactoryTest, ProtectedContentInsideIsCountedWithExamples) {
    tree.file("home/Library/Caches/x/key.pem", "secret");
    const auto candidate = make(describing("~/Library/Caches/x"));
    ASSERT_TRUE(candidate.has_value());
    // Counts the one protected file inside. The folder itself stays an ordinary candidate that
    // carries a restriction.
    EXPECT_TRUE(hasRestriction(*candidate, {Restriction::ContainsProtectedItems{1}}));
    const Evidence* found = evidenceTitled(*candidate, "core.provider.evidence.containsProtectedContent");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->detail.has_value());
    // The example is shown with "~" in place of the home, followed by a dash and the reason.
    EXPECT_TRUE(found->detail->english.starts_with("~/Library/Caches/x/key.pem — ")) << found->detail->english;
    EXPECT_EQ(found->confidence, Confidence::high);
    EXPECT_FALSE(candidate->isRecommended);
}

TEST_F(CandidateFactoryTest, FilesToReviewNameTheFirstThree) {
    // More files than the text names, so that the count and the examples can be told apart.
    for (const char* name : {"a.bak", "b.bak", "c.bak", "d.bak", "e.bak"})
        tree.file(std::string("home/review/") + name, 4);
    auto description = describing("~/review");
    const auto candidate = make(description);
    ASSERT_TRUE(candidate.has_value());
    const auto found = std::ranges::find_if(candidate->restrictions(), [](const Restriction& restriction) {
        return std::holds_alternative<Restriction::ContainsItemsToReview>(restriction.value);
    });
    ASSERT_NE(found, candidate->restrictions().end());
    const auto& review = std::get<Restriction::ContainsItemsToReview>(found->value);
    EXPECT_EQ(review.count, 5);
    // Two commas mean three names, while the count above still gives all five files.
    EXPECT_EQ(std::ranges::count(review.detail.english, ','), 2);
    EXPECT_EQ(review.detail.key, "");
    const auto evidence = std::ranges::find_if(candidate->evidence, [](const Evidence& entry) {
        return entry.title.key == "core.provider.evidence.containsFilesToReview";
    });
    ASSERT_NE(evidence, candidate->evidence.end());
    // Medium confidence is by itself enough to prevent a recommendation, as the case table further
    // up shows.
    EXPECT_EQ(evidence->confidence, Confidence::medium);
    EXPECT_FALSE(candidate->isRecommended);
}

TEST_F(CandidateFactoryTest, CloudPlaceholdersAddUncertaintyAfterTheSourcesOwn) {
    const auto file = tree.file("home/cloudy/file", 10);
    // Set before the candidate is made, so that the walk meets the file as a placeholder without
    // any cloud storage being involved.
    const DatalessTestMark mark(file.string());
    auto description = describing("~/cloudy");
    description.uncertainty = {"own doubt"};
    const auto candidate = make(description);
    ASSERT_TRUE(candidate.has_value());
    // The source's own doubt comes first and the finding of the walk is added after it, not put in
    // its place.
    ASSERT_EQ(candidate->uncertainty().size(), 2u);
    EXPECT_EQ(candidate->uncertainty()[0].english, "own doubt");
    EXPECT_EQ(candidate->uncertainty()[1].english, "1 file is a cloud placeholder and was not downloaded.");
}

TEST_F(CandidateFactoryTest, RepeatedRestrictionsAppearOnce) {
    auto description = describing("~/Library/Caches/x");
    const Restriction held{Restriction::Excluded{"held back"}};
    // The two equal entries are not neighbours, so dropping adjacent repeats would not be enough.
    // The first one keeps its position.
    description.restrictions = {held, {Restriction::CloudPlaceholder{}}, held};
    const auto candidate = make(description);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(candidate->restrictions(), (std::vector<Restriction>{held, {Restriction::CloudPlaceholder{}}}));
}

TEST_F(CandidateFactoryTest, PluginCleanerItemThatIsNoRecognisedBundle) {
    auto description = describing("~/Library/Caches/x", "pluginCleaner");
    // The source claims a plug-in bundle, but the folder holds only the two plain files from
    // SetUp.
    description.contentRole = ContentRole::pluginBundle;
    const auto candidate = make(description);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_TRUE(std::ranges::any_of(candidate->restrictions(), [](const Restriction& restriction) {
        const auto* excluded = std::get_if<Restriction::Excluded>(&restriction.value);
        return excluded && excluded->reason.key == "core.provider.restriction.notRecognisedPluginBundle" &&
               excluded->reason.english == "It is not a plug-in bundle Plugin Cleaner recognises at this location.";
    }));

    // Permanent deletion is taken away and the Trash remains, so a wrongly listed folder can still
    // be brought back.
    EXPECT_EQ(candidate->availableMethods, (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}}));
    // The claimed role is not carried over: the content was inspected as an ordinary folder.
    EXPECT_EQ(candidate->inspection()->role, ContentRole::generic);
    EXPECT_FALSE(candidate->isRecommended);
}

TEST_F(CandidateFactoryTest, CancelledWalkFailsAndGivesThePermitBack) {
    // Cancelled before the walk begins, so the first check for cancellation must stop it.
    context.control->cancel();
    // Cancellation is thrown and not returned as an empty result, which would look the same as an
    // item that is not there.
    EXPECT_THROW(make(describing("~/Library/Caches/x")), CancellationError);
    // A permit kept after the exception would leave fewer for later walks, until none could start.
    EXPECT_EQ(context.ioBudget->available(), 2);
}

// Always keep entries: one on the item itself, or entries inside it.
ProtectionEngine keeping(const std::string& home, const std::vector<std::string>& paths) {
    std::vector<Exclusion> entries;
    int number = 1;
    for (const auto& path : paths) {
        // The last group of the text has eleven digits and the number adds the twelfth, so the
        // first path gets an id ending in 1. This fits up to nine paths.
        const auto id = Uuid::parse("00000000-0000-4000-8000-00000000000" + std::to_string(number++));
        entries.push_back(Exclusion{.id = *id, .path = path, .note = std::nullopt, .createdAt = {}});
    }
    // The entries are added to the usual profile for the home and do not replace it.
    return ProtectionEngine(MusicProductionProfile::profile(home), std::move(entries), home);
}

TEST_F(CandidateFactoryTest, ItemTheUserKeepsIsProtectedWithOneEvidencePerReason) {
    const std::string path = home + "/Library/Caches/x";
    auto fields = contextFields(home);
    fields.protection = keeping(home, {path});
    context = ScanContext(std::move(fields));
    const auto candidate = make(describing("~/Library/Caches/x"));
    ASSERT_TRUE(candidate.has_value());
    // Asks the same engine for the same path, so the test follows whatever reasons it gives
    // instead of repeating their wording.
    const auto decision = context.protection.evaluate(path);
    ASSERT_TRUE(decision.isProtected);
    EXPECT_EQ(candidate->protection(), decision);
    EXPECT_EQ(candidate->itemClass, ItemClass::protected_);
    // Each reason must appear as evidence of its own, with the protection profile as its source.
    for (const auto& reason : decision.reasons) {
        EXPECT_TRUE(std::ranges::find(candidate->evidence, Evidence{reason,
                                                                    std::nullopt,
                                                                    {EvidenceSource::ProtectionProfile{}},
                                                                    Confidence::high,
                                                                    std::nullopt}) != candidate->evidence.end());
    }
    EXPECT_TRUE(candidate->availableMethods.empty());
    EXPECT_FALSE(candidate->priority.has_value());
    EXPECT_FALSE(candidate->isRecommended);
    EXPECT_FALSE(candidate->isSelectable());
}

TEST_F(CandidateFactoryTest, ProtectedLocationsInsideCountOnceWhetherTheWalkMetThemOrNot) {
    tree.file("home/Library/Caches/x/key.pem", "secret");
    const std::string folder = home + "/Library/Caches/x";
    auto fields = contextFields(home);
    // One entry names a file the walk meets, the other a location that does not exist.
    fields.protection = keeping(home, {folder + "/one", folder + "/sub/kept"});
    context = ScanContext(std::move(fields));
    const auto candidate = make(describing("~/Library/Caches/x"));
    ASSERT_TRUE(candidate.has_value());
    // Three in all: key.pem, the kept file "one", and sub/kept, which no walk can meet because it
    // does not exist. An entry that is met and also listed must not count twice.
    EXPECT_TRUE(hasRestriction(*candidate, {Restriction::ContainsProtectedItems{3}}));
    const Evidence* found = evidenceTitled(*candidate, "core.provider.evidence.containsProtectedContent");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->detail->arguments().size(), 4u) << found->detail->english;
    // The location that does not exist is still named among the examples, so the user can see
    // which entry holds the folder back.
    EXPECT_NE(found->detail->english.find("~/Library/Caches/x/sub/kept — "), std::string::npos)
        << found->detail->english;
}

TEST(OwnerRestrictionsTest, BlockingOwnersGiveDependencies) {
    const LocalizedMessage action("a.key", "Quit Tool.", {});
    // The true marks an owner that blocks removal. Its running processes give a Dependency,
    // whereas the owners with false in the tests above give a RunningProcess.
    ProcessOwner owner{"Tool", {}, {}, std::nullopt, std::nullopt, std::nullopt, true, action};
    std::set<std::string> names;
    // Both processes belong to one named owner, so one restriction comes back, with the first pid,
    // 5. The names set is passed in and filled by the call.
    const auto restrictions =
        CandidateFactory::runningOwnerRestrictions({testing::process(5, "a"), testing::process(6, "b")}, owner, names);
    ASSERT_EQ(restrictions.size(), 1u);
    const auto& dependency = std::get<Restriction::Dependency>(restrictions[0].value);
    EXPECT_EQ(dependency.message.key, "core.system.process.ownerRunning");
    EXPECT_EQ(dependency.message.english, "Tool (pid 5) is running. Quit Tool.");
    EXPECT_EQ(names, std::set<std::string>{"Tool"});
    // The set already holds "Tool" from the first call, so a further process of that owner adds
    // nothing. This is how repeats are avoided across several calls.
    EXPECT_TRUE(CandidateFactory::runningOwnerRestrictions({testing::process(7, "c")}, owner, names).empty());
}

TEST(CoverageTest, StatusFollowsTheSizeBasis) {
    // No measurement at all means that the location is not there, which is told apart from one
    // that was found but could not be read.
    EXPECT_EQ(CandidateFactory::coverage("/p", "trash", std::nullopt, 1.5),
              (LocationCoverage{"/p", "trash", {LocationStatus::NotPresent{}}, 1.5}));
    MeasurementResult result;
    result.size.basis = SizeBasis::measured;
    result.size.fileCount = 4;
    EXPECT_EQ(CandidateFactory::coverage("/p", "trash", result, 0).status,
              (LocationStatus{LocationStatus::Scanned{4, ByteCount{0}}}));
    // The same result is reused, so the 4 files from above remain. Partial reports them with the 9
    // bytes and the 2 denied entries.
    result.size.basis = SizeBasis::partial;
    result.size.allocated = ByteCount{9};
    result.size.editRareCounts().deniedCount = 2;
    EXPECT_EQ(CandidateFactory::coverage("/p", "trash", result, 0).status,
              (LocationStatus{LocationStatus::Partial{4, ByteCount{9}, 2}}));
    // The earlier counts are still set but must not show: this basis asks for full disk access,
    // whatever was counted.
    result.size.basis = SizeBasis::unavailable;
    EXPECT_EQ(CandidateFactory::coverage("/p", "trash", result, 0).status,
              (LocationStatus{LocationStatus::AccessRequired{Permission::fullDiskAccess}}));
}

TEST(AppOwnerTest, QuitOwnerForTheScanningUser) {
    const auto context = makeContext("/Users/me");
    const auto owner = CandidateFactory::appOwner(context, "Xcode", {"Xcode.app/"});
    EXPECT_EQ(owner.name, "Xcode");
    EXPECT_EQ(owner.pathFragments, std::vector<std::string>{"Xcode.app/"});
    // Tied to the user who scans, so that the same app run by someone else is not taken for this
    // owner.
    EXPECT_EQ(owner.userID, context.user.uid);
    // The app only has to be quit first, as the action says, and does not rule out the removal.
    EXPECT_FALSE(owner.blocksRemoval);
    EXPECT_EQ(owner.action.english, "Quit Xcode before removal (you will be asked).");
}

TEST(ExampleNamesTest, LastComponents) {
    // Covers a plain path, a folder with a closing slash, which must give "dir" and not an empty
    // name, and a name without any slash.
    const std::vector<ProtectedMatch> matches{{"/a/b/c.pem", "r", ""}, {"/a/dir/", "r", ""}, {"plain", "r", ""}};
    EXPECT_EQ(CandidateFactory::exampleNames(matches), (std::vector<std::string>{"c.pem", "dir", "plain"}));
}

TEST(EvidenceHelpersTest, AllHighAndSettledReviews) {
    // An empty list passes, so missing evidence does not count as weak evidence here.
    EXPECT_TRUE(CandidateFactory::allEvidenceHigh({}));
    EXPECT_FALSE(CandidateFactory::allEvidenceHigh(
        {{"x", std::nullopt, {EvidenceSource::Filesystem{}}, Confidence::medium, std::nullopt}}));
    ContentInspection inspection;
    // Set lower than the number of examples on purpose: settling both takes 2 from 1, and the
    // count must stop at 0 instead of falling to -1.
    inspection.reviewCount = 1;
    inspection.reviewExamples = {{"/a", "r", ""}, {"/b", "r", ""}};
    const auto settled = CandidateFactory::withoutSettledReviews(inspection, {"/a", "/b"});
    EXPECT_TRUE(settled.reviewExamples.empty());
    EXPECT_EQ(settled.reviewCount, 0);
    // With nothing settled the inspection comes back unchanged, its count and both examples
    // included.
    EXPECT_EQ(CandidateFactory::withoutSettledReviews(inspection, {}), inspection);
}

}  // namespace
}  // namespace qm
