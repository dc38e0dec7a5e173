/*
 * Runs a TrashProvider over a fixture home and a root Trash path in the same fixture tree, then
 * checks the candidates and coverage it emits. TrashFixture makes the ScanContext from its current
 * helper and Always keep list, runs the scan and collects the events by kind. The user's Trash is
 * reported before the root's, so tests read the front of the coverage list for one and the back
 * for the other. FakeHelper plays the privileged side; its listing and answers decide whether root
 * items appear one by one or as a single row. Files, helper and kept paths must be arranged before
 * the scan, since the context is built then.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/fs/FileSystemError.h"
#include "core/providers/DefaultProviders.h"
#include "core/providers/trash/TrashProvider.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

// The helper as the scan reaches it: a set listing (none: refused) or an unreachable helper, and
// per path an answer to the inspection (none: the call throws).
class FakeHelper final : public PrivilegedInspecting {
public:
    // A list that is set but empty means a Trash with nothing in it, which is not the same as no
    // list at all.
    std::optional<std::vector<TrashEntry>> listing;
    // Wins over the listing: the call throws before the listing is looked at.
    bool unreachable = false;
    // A path that is absent and a path mapped to no answer behave alike: inspect throws for both.
    std::map<std::string, std::optional<Answer>> answers;
    // Filled before the answer is looked up, so a call that ends in an exception is recorded too.
    std::vector<std::string> inspected;

    std::optional<std::vector<TrashEntry>> listRootTrash() override {
        if (unreachable) throw std::runtime_error("no connection");
        return listing;
    }
    Answer inspect(const std::string& path) override {
        inspected.push_back(path);
        const auto answer = answers.find(path);
        if (answer == answers.end() || !answer->second) throw std::runtime_error("no answer in time");
        return *answer->second;
    }
};

// What one scan emitted, split by kind with the order of arrival kept in each list; events of
// other kinds are dropped.
struct Events {
    std::vector<Candidate> candidates;
    std::vector<LocationCoverage> coverage;
    std::vector<std::string> order;  // "candidate <location>" or "coverage <path>"
};

// A fixture home with a Trash, and a root Trash path inside the fixture.
struct TrashFixture {
    // Must stay the first member: members are initialized in the order they are declared, home and
    // rootTrash call tree, and userTrash is built from home.
    testing::FixtureTree tree;
    std::string home = tree.path("home").string();
    std::string userTrash = home + "/.Trash";
    std::string rootTrash = tree.path("root/.Trash").string();
    // Null unless a test sets it, and then the scan runs with no helper to ask.
    std::shared_ptr<FakeHelper> helper;
    std::vector<Exclusion> alwaysKeep;

    // Reads helper and alwaysKeep at the time of the call, so a change made to either afterwards
    // does not reach a context already built. The helper is shared rather than copied, which lets
    // a test look at what the fake recorded once the scan is over.
    ScanContext context() const {
        ScanContextFields fields = testing::contextFields(home);
        fields.privileged = helper;
        fields.protection = ProtectionEngine(MusicProductionProfile::profile(home), alwaysKeep, home);
        return ScanContext(std::move(fields));
    }

    // Collects through the callback and hands the events over only when the provider returns; an
    // exception from the provider passes straight to the caller.
    Events scan(const TrashProvider& provider, const ScanContext& context) const {
        Events events;
        provider.scan(context, [&](ScanEvent event) {
            // The pointer leads into the event, which ends with this callback, so the candidate is
            // copied out.
            if (auto* found = std::get_if<ScanEvent::Candidate>(&event.value)) {
                events.order.push_back("candidate " + found->candidate.location);
                events.candidates.push_back(found->candidate);
            } else if (auto* covered = std::get_if<ScanEvent::Coverage>(&event.value)) {
                events.order.push_back("coverage " + covered->coverage.path);
                events.coverage.push_back(covered->coverage);
            }
        });
        return events;
    }
    // The usual way to scan: a new provider aimed at the fixture's root path and a new context.
    // Tests swap the factory to make building a candidate fail.
    Events scan(CandidateFactory::MakeCandidate makeCandidate = CandidateFactory::makePathCandidate) const {
        return scan(TrashProvider(std::move(makeCandidate), rootTrash), context());
    }
};

// The expected status of a folder that was listed; the bytes stay zero where nothing in it gave a
// size.
LocationStatus scanned(std::int64_t items, ByteCount bytes = ByteCount::zero) {
    return {LocationStatus::Scanned{items, bytes}};
}

// A listing entry with a blank identity. The default uid 0 is the one shown as owner "root".
TrashEntry rootEntry(const std::string& path, std::uint32_t uid = 0) { return TrashEntry{path, FileIdentity{}, uid}; }

TEST(TrashProviderTest, UserTrashItemsInPathOrderSkippingFolderMetadata) {
    TrashFixture fixture;
    fixture.tree.file("home/.Trash/b.txt", 300);
    fixture.tree.file("home/.Trash/.DS_Store", 10);
    fixture.tree.file("home/.Trash/a folder/inner.mov", 2000);
    const Events events = fixture.scan();

    // At least two, because the row for the missing root Trash follows the user's items.
    ASSERT_GE(events.candidates.size(), 2u);
    const Candidate& folder = events.candidates[0];
    EXPECT_EQ(folder.location, fixture.userTrash + "/a folder");
    EXPECT_EQ(events.candidates[1].location, fixture.userTrash + "/b.txt");
    EXPECT_EQ(folder.group, "Your Trash");
    EXPECT_EQ(folder.name.english, "a folder");
    EXPECT_EQ(folder.owner()->english, "Trash");
    EXPECT_EQ(folder.itemClass, ItemClass::personalData);
    EXPECT_EQ(folder.priority, Priority::keepByDefault);
    EXPECT_EQ(folder.availableMethods, std::vector<DeletionMethod>{{DeletionMethod::PermanentDelete{}}});
    EXPECT_EQ(folder.evidence.front().title.english, "In the current user's Trash");
    EXPECT_EQ(folder.evidence.front().ruleID, RuleID("J1"));
    // Only inner.mov counts; the folder around it is not a file.
    EXPECT_EQ(folder.size.fileCount, 1);
    // .DS_Store is counted as listed, but never offered; the bytes are those the items measured.
    ByteCount measured{};
    for (const Candidate& item : events.candidates) {
        // The prefix leaves out the root Trash row, and an item without a known size adds nothing.
        if (item.location.starts_with(fixture.userTrash)) measured += item.size.preferredBytes().value_or(ByteCount{});
    }
    // The two items were written with 300 + 2000 bytes. A lower bound is used because a measure in
    // whole disk blocks would come out higher.
    EXPECT_GE(measured, ByteCount{2300});
    // Three items were listed: "a folder", "b.txt" and ".DS_Store". The bytes must equal the sum
    // over the two that were offered.
    EXPECT_EQ(events.coverage.front(), (LocationCoverage{fixture.userTrash, "trash", scanned(3, measured), 0}));
}

// Makes the factory throw partway through a Trash of three items and checks which coverage each
// kind of exception turns into.
TEST(TrashProviderTest, UserTrashCoverageByWhatHappened) {
    // Lets the first call through and fails from the second on: the counter reads 0, then 1. It
    // sits behind a shared_ptr because the lambda's call operator is const and std::function may
    // copy the lambda; all copies then share one count. Each use of failingAfterFirst starts a new
    // counter, so the cases do not affect each other.
    const auto failingAfterFirst = [](std::function<void()> fail) {
        return [fail, calls = std::make_shared<int>(0)](const CandidateFactory::PathDescription& description,
                                                        const ScanContext& context) -> std::optional<Candidate> {
            // Each fail in the table throws, so the line below is reached only by the first call.
            if ((*calls)++ > 0) fail();
            return CandidateFactory::makePathCandidate(description, context);
        };
    };
    const auto isNotScanned = [](const LocationStatus& status) {
        return std::holds_alternative<LocationStatus::NotScanned>(status.value);
    };
    const auto fullDiskAccess = [](const LocationStatus& status) {
        return status == LocationStatus{LocationStatus::AccessRequired{Permission::fullDiskAccess}};
    };
    struct FactoryCase {
        const char* name;
        std::function<void()> fail;
        std::function<bool(const LocationStatus&)> expected;
    };
    // A failing factory never reads as "not present": only a missing folder does.
    const std::vector<FactoryCase> factoryCases{
        {"access denied", [] { throw FileSystemError::accessDenied("/x"); }, fullDiskAccess},
        {"a vanished path", [] { throw FileSystemError::notFound("/x"); }, isNotScanned},
        {"an I/O error", [] { throw FileSystemError::posix("/x", 5); }, isNotScanned},
        {"any other error", [] { throw std::runtime_error("broken"); }, isNotScanned},
    };
    for (const FactoryCase& test : factoryCases) {
        SCOPED_TRACE(test.name);
        TrashFixture fixture;
        fixture.tree.file("home/.Trash/a", 10);
        fixture.tree.file("home/.Trash/b", 10);
        fixture.tree.file("home/.Trash/c", 10);
        const Events events = fixture.scan(failingAfterFirst(test.fail));
        // What was emitted before the failure stands, and the failure does not stop the root
        // stage. The root row cannot depend on this factory, which throws on every call after the
        // first.
        ASSERT_EQ(events.candidates.size(), 2u);  // the first item, then the root Trash row
        EXPECT_EQ(events.candidates.front().location, fixture.userTrash + "/a");
        ASSERT_EQ(events.coverage.size(), 2u);
        EXPECT_EQ(events.coverage.front().path, fixture.userTrash);
        EXPECT_TRUE(test.expected(events.coverage.front().status));
        EXPECT_EQ(events.coverage.back().path, fixture.rootTrash);
    }
}

// Tells apart three Trashes that offer no item: one that is missing is not present, an empty one
// is scanned with 0 items, and one holding only .DS_Store is scanned with 1.
TEST(TrashProviderTest, MissingEmptyOrUnlistableUserTrash) {
    struct Case {
        const char* name;
        std::function<void(testing::FixtureTree&)> arrange;
        LocationStatus expected;
    };
    const std::vector<Case> cases{
        {"missing", [](testing::FixtureTree& tree) { tree.folder("home"); }, {LocationStatus::NotPresent{}}},
        {"empty", [](testing::FixtureTree& tree) { tree.folder("home/.Trash"); }, scanned(0)},
        {"only folder metadata", [](testing::FixtureTree& tree) { tree.file("home/.Trash/.DS_Store", 4); }, scanned(1)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TrashFixture fixture;
        test.arrange(fixture.tree);
        const Events events = fixture.scan();
        // One entry for each of the two Trashes, even when the user's does not exist.
        ASSERT_EQ(events.coverage.size(), 2u);
        EXPECT_EQ(events.coverage.front(), (LocationCoverage{fixture.userTrash, "trash", test.expected, 0}));
        ASSERT_EQ(events.candidates.size(), 1u);  // only the root Trash row
        EXPECT_EQ(events.candidates.front().location, fixture.rootTrash);
    }
    // A link in place of the Trash is not followed, and is no empty Trash either.
    TrashFixture linked;
    linked.tree.folder("elsewhere");
    // The target resolves from home to the "elsewhere" folder made above, so the link is not
    // dangling and the result comes from its being a link.
    linked.tree.symlink("home/.Trash", "../elsewhere");
    const Events events = linked.scan();
    EXPECT_TRUE(std::holds_alternative<LocationStatus::NotScanned>(events.coverage.front().status.value));
}

// A Trash inside a place the user chose not to scan is never entered, the user's nor the root's.
TEST(TrashProviderTest, ExcludedTrashesAreNotEntered) {
    TrashFixture fixture;
    fixture.tree.file("home/.Trash/a", 10);
    fixture.helper = std::make_shared<FakeHelper>();
    // If the provider asked this helper anyway, the call would throw and the fallback row would
    // show up among the candidates, which must be empty.
    fixture.helper->unreachable = true;
    ScanContextFields fields = testing::contextFields(fixture.home);
    fields.privileged = fixture.helper;
    // Excluding the file system root covers both Trash paths at once.
    fields.scope.excludedPaths = {"/"};
    const Events events = fixture.scan(TrashProvider(CandidateFactory::makePathCandidate, fixture.rootTrash),
                                       ScanContext(std::move(fields)));
    const LocationStatus excluded{LocationStatus::NotScanned{L::core::scan::coverageExcluded()}};
    // Compares the whole list, so it fixes the order as well: the user's Trash, then the root's,
    // each with the exclusion as its reason.
    EXPECT_EQ(events.coverage, (std::vector<LocationCoverage>{{fixture.userTrash, "trash", excluded, 0},
                                                              {fixture.rootTrash, "trash", excluded, 0}}));
    EXPECT_TRUE(events.candidates.empty());
}

// Cancels while the first of two items is being built. Unlike the exceptions a factory throws in
// the test above, a cancellation must leave the scan as CancellationError and not become coverage.
TEST(TrashProviderTest, CancellationEndsTheScanWithoutCoverageOrRootStage) {
    TrashFixture fixture;
    fixture.tree.file("home/.Trash/a", 10);
    fixture.tree.file("home/.Trash/b", 10);
    const ScanContext context = fixture.context();
    Events events;
    const TrashProvider provider(
        [&](const CandidateFactory::PathDescription& description, const ScanContext& scanContext) {
            // The factory still returns a normal candidate after cancelling, so it is the provider
            // that has to notice the cancelled control. This must be the same context the scan
            // below runs with.
            context.control->cancel();
            return CandidateFactory::makePathCandidate(description, scanContext);
        },
        fixture.rootTrash);
    testing::thrown<CancellationError>([&] { events = fixture.scan(provider, context); });
    EXPECT_TRUE(events.coverage.empty());
}

TEST(TrashProviderTest, RootTrashWithoutTheHelper) {
    struct Case {
        const char* name;
        std::function<void(testing::FixtureTree&)> arrange;
        // True where the administrator row is expected; false where the folder is only reported as
        // not scanned.
        bool row;
    };
    // The link leads to the fixture's home, which this process can open, yet it is treated like a
    // missing folder: the link itself is judged, not its target.
    const std::vector<Case> cases{
        {"missing", [](testing::FixtureTree&) {}, true},
        {"a file in its place", [](testing::FixtureTree& tree) { tree.file("root/.Trash", 1); }, true},
        {"a link to a folder", [](testing::FixtureTree& tree) { tree.symlink("root/.Trash", "../home"); }, true},
        {"a folder this process can open", [](testing::FixtureTree& tree) { tree.file("root/.Trash/x", 1); }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TrashFixture fixture;
        // An empty user Trash adds no candidates, so any that appear come from the root stage.
        fixture.tree.folder("home/.Trash");
        test.arrange(fixture.tree);
        const Events events = fixture.scan();
        ASSERT_EQ(events.coverage.size(), 2u);
        const LocationCoverage& root = events.coverage.back();
        EXPECT_EQ(root.path, fixture.rootTrash);
        if (!test.row) {
            // Never silently absent: the folder is reported, and nothing in it is listed here.
            EXPECT_TRUE(events.candidates.empty());
            const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&root.status.value);
            ASSERT_NE(notScanned, nullptr);
            EXPECT_EQ(notScanned->reason.english,
                      "Readable by this app, but listed only through the privileged helper");
            continue;
        }
        EXPECT_EQ(root.status, LocationStatus{LocationStatus::AccessRequired{Permission::administrator}});
        ASSERT_EQ(events.candidates.size(), 1u);
        const Candidate& row = events.candidates.front();
        EXPECT_EQ(row.id, CandidateID{"path:" + fixture.rootTrash});
        EXPECT_EQ(row.name.english, "Root user's Trash");
        EXPECT_EQ(row.group, "Administrator Trash");
        EXPECT_EQ(row.owner()->english, "root");
        EXPECT_EQ(row.itemClass, ItemClass::notInspected);
        // The row only tells that the place exists behind a permission: with no deletion method
        // and an access restriction, it must not be selectable either, as checked below.
        EXPECT_TRUE(row.availableMethods.empty());
        EXPECT_EQ(row.restrictions(),
                  std::vector<Restriction>{{Restriction::AccessRequired{Permission::administrator}}});
        EXPECT_EQ(row.evidence.front().title.english, "Not readable as a normal user");
        // The support code's fixed time, so a provider that read the system clock would fail here.
        EXPECT_EQ(row.discoveredAt, testing::fixedNow);
        EXPECT_FALSE(row.isSelectable());
    }
    // The fixed path, where this system has no such folder.
    TrashFixture fixture;
    // A default-constructed provider ignores the fixture's root path. Only the path is checked, as
    // the status depends on the machine the test runs on.
    const Events events = fixture.scan(TrashProvider(), fixture.context());
    EXPECT_EQ(events.coverage.back().path, "/private/var/root/.Trash");
}

TEST(TrashProviderTest, AHelperThatDoesNotListFallsBackToTheRow) {
    // False leaves the listing unset, so the helper refuses; true makes the call throw. Both must
    // end in the same row as having no helper.
    for (const bool unreachable : {false, true}) {
        TrashFixture fixture;
        fixture.helper = std::make_shared<FakeHelper>();
        fixture.helper->unreachable = unreachable;
        const Events events = fixture.scan();
        ASSERT_EQ(events.candidates.size(), 1u);
        EXPECT_EQ(events.candidates.front().name.english, "Root user's Trash");
        EXPECT_EQ(events.coverage.back().status,
                  LocationStatus{LocationStatus::AccessRequired{Permission::administrator}});
    }
}

TEST(TrashProviderTest, HelperListingsCountEveryEntry) {
    // Zero entries checks that an empty listing is a real answer: it gives no row and no access
    // restriction, unlike a refusal.
    for (const std::size_t entries : {0u, 1u}) {
        TrashFixture fixture;
        fixture.tree.folder("home/.Trash");
        fixture.helper = std::make_shared<FakeHelper>();
        // With 0 this is still a set optional, holding an empty vector; with 1 it holds a single
        // .DS_Store.
        fixture.helper->listing = std::vector<TrashEntry>(entries, rootEntry(fixture.rootTrash + "/.DS_Store"));
        const Events events = fixture.scan();
        EXPECT_TRUE(events.candidates.empty());
        // Folder metadata is dropped before the helper is asked about it, though the coverage
        // below still counts it: one entry gives scanned(1).
        EXPECT_TRUE(fixture.helper->inspected.empty());
        EXPECT_EQ(events.coverage.back(),
                  (LocationCoverage{fixture.rootTrash, "trash", scanned(static_cast<std::int64_t>(entries)), 0}));
    }
}

TEST(TrashProviderTest, RootTrashItemsAsTheHelperInspectsThem) {
    TrashFixture fixture;
    fixture.tree.folder("home/.Trash");
    const std::string kept = fixture.rootTrash + "/kept";
    const std::string refused = fixture.rootTrash + "/refused";
    const std::string silent = fixture.rootTrash + "/silent";
    const std::string review = fixture.rootTrash + "/review";
    // Has to be set before the scan, which builds the protection engine from it.
    fixture.alwaysKeep = {Exclusion{Uuid{}, kept, std::nullopt, Timestamp{}}};
    fixture.helper = std::make_shared<FakeHelper>();
    // 4,000,000,000 fits an unsigned 32-bit uid but not a signed one, where it would turn into
    // -294967296; the owner's name is checked for this further down.
    fixture.helper->listing = {rootEntry(kept), rootEntry(refused, 4'000'000'000u), rootEntry(silent),
                               rootEntry(review)};
    ContentInspection twoProtected;
    twoProtected.protectedCount = 2;
    ContentInspection fiveToReview;
    fiveToReview.reviewCount = 5;
    // Five examples, more than the three names the restriction's detail is expected to show.
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) {
        fiveToReview.reviewExamples.push_back({review + "/in/" + name, "R", LocalizedMessage::verbatim("reason")});
    }
    // Only the file count is set, which is enough to tell this measurement from the plain
    // unavailable one expected for items the helper did not inspect.
    SizeMeasurement measured = SizeMeasurement::unavailable();
    measured.fileCount = 5;
    fixture.helper->answers = {
        {kept, PrivilegedInspecting::Answer{PrivilegedInspecting::Inspected{measured, twoProtected}}},
        {refused, PrivilegedInspecting::Answer{PrivilegedInspecting::Refused{LocalizedMessage::verbatim("no")}}},
        {silent, std::nullopt},
        {review, PrivilegedInspecting::Answer{PrivilegedInspecting::Inspected{measured, fiveToReview}}},
    };
    const Events events = fixture.scan();
    // Four items and no fallback row. They keep the order of the listing, not path order: "silent"
    // comes before "review", and the indexes below rely on that.
    ASSERT_EQ(events.candidates.size(), 4u);
    // All four listed entries count, including the two without an inspection. No bytes are added,
    // since the measurement gives only a file count.
    EXPECT_EQ(events.coverage.back(), (LocationCoverage{fixture.rootTrash, "trash", scanned(4), 0}));

    // Protected by the Always keep list: no priority, no methods, the helper's evidence first.
    const Candidate& protectedItem = events.candidates[0];
    EXPECT_EQ(protectedItem.itemClass, ItemClass::protected_);
    EXPECT_FALSE(protectedItem.priority.has_value());
    EXPECT_TRUE(protectedItem.availableMethods.empty());
    // In order: the helper's listing, the protected content it found, and the protection profile's
    // own reason.
    ASSERT_EQ(protectedItem.evidence.size(), 3u);
    EXPECT_EQ(protectedItem.evidence[0].title.english, "Listed and inspected by the privileged helper (read-only)");
    EXPECT_EQ(protectedItem.evidence[0].source, EvidenceSource{EvidenceSource::Tool{"helper"}});
    EXPECT_EQ(protectedItem.evidence[1].title.english, "Contains protected content");
    EXPECT_FALSE(protectedItem.evidence[1].detail.has_value());
    EXPECT_EQ(protectedItem.evidence[2].source, EvidenceSource{EvidenceSource::ProtectionProfile{}});
    // The count is the helper's protectedCount, carried through unchanged.
    EXPECT_EQ(protectedItem.restrictions(), std::vector<Restriction>{{Restriction::ContainsProtectedItems{2}}});
    EXPECT_EQ(protectedItem.size.fileCount, 5);
    EXPECT_EQ(protectedItem.owner()->english, "root");

    // Refused, and not answered at all: shown, but never as inspected.
    for (const Candidate* item : {&events.candidates[1], &events.candidates[2]}) {
        ASSERT_EQ(item->restrictions().size(), 1u);
        const auto* incomplete = std::get_if<Restriction::InspectionIncomplete>(&item->restrictions().front().value);
        ASSERT_NE(incomplete, nullptr);
        EXPECT_EQ(incomplete->reason.english, "the helper could not inspect it");
        // The size falls back to unavailable rather than zero, so an item nobody measured does not
        // look empty.
        EXPECT_EQ(item->size, SizeMeasurement::unavailable());
        EXPECT_FALSE(item->inspection().has_value());
        EXPECT_EQ(item->itemClass, ItemClass::personalData);
        // A failed inspection does not take the item away from the user: it can still be deleted,
        // but only through the helper and with administrator permission.
        EXPECT_EQ(item->availableMethods, std::vector<DeletionMethod>{{DeletionMethod::PrivilegedDelete{}}});
        EXPECT_EQ(item->requiredPermission, Permission::administrator);
    }
    EXPECT_EQ(events.candidates[1].owner()->english, "uid 4000000000");

    const auto* toReview =
        std::get_if<Restriction::ContainsItemsToReview>(&events.candidates[3].restrictions().at(0).value);
    ASSERT_NE(toReview, nullptr);
    EXPECT_EQ(toReview->count, 5);
    // The first three of the five examples, by file name alone: "/in/" and what precedes it are
    // cut off.
    EXPECT_EQ(toReview->detail.english, "a.wav, b.wav, c.wav");
    // Content to review is a warning and does not block selection.
    EXPECT_TRUE(events.candidates[3].isSelectable());
}

TEST(TrashProviderTest, AFixtureHomeThroughTheRegisteredSources) {
    TrashFixture fixture;
    fixture.tree.file("home/.Trash/old report.pdf", 1200);
    // Goes through the full set of registered providers instead of one built for the fixture, and
    // without a helper. The registered Trash provider therefore looks at the fixed root path, not
    // the fixture's.
    const ScanResults results = testing::scanResults(ProviderRegistry::defaultProviders(), fixture.context());

    ASSERT_TRUE(results.summary.has_value());
    EXPECT_TRUE(results.summary->failures.empty());
    std::set<std::string> trashNames;
    // Other providers may add candidates of their own, so only those from the Trash provider are
    // compared.
    for (const auto& [id, candidate] : results.candidates) {
        if (candidate.providerID == ProviderID("trash")) trashNames.insert(candidate.name.english);
    }
    // The second name is the fallback row, which is expected where the fixed root Trash is missing
    // or closed to this process.
    EXPECT_EQ(trashNames, (std::set<std::string>{"old report.pdf", "Root user's Trash"}));
}

}  // namespace
}  // namespace qm
