/*
 * Checks what happens when an already scanned candidate is looked at again with
 * CandidateFactory::reinspect. Most tests scan a small folder in a temporary tree, change the
 * disk, the process list or the candidate, and compare the restrictions, size and inspection that
 * come back. The order matters: the candidate must be scanned before the change, and a new process
 * list means replacing the context in between. HelperRoadTest repeats this for items that can only
 * be removed with privileges, where a fake helper supplies the answer. Separate tests cover the
 * message builders and applyInspection directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/catalog/L.h"
#include "core/privileged/PrivilegedInspector.h"
#include "core/scan/CandidateFactory.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::contextFields;
using testing::makeContext;

// Answers every request with one fixed answer, or throws.
class FakeHelper final : public PrivilegedExecuting {
public:
    // An empty optional selects the throwing behaviour; a filled one is returned for each request,
    // whatever was asked.
    explicit FakeHelper(std::optional<PrivilegedResponse> answer) : answer_(std::move(answer)) {}
    PrivilegedResponse perform(const PrivilegedRequest& request) override {
        // Recorded before the throw, so a request that ends in an exception is still listed.
        asked.push_back(request);
        if (!answer_) throw std::runtime_error("connection lost");
        return *answer_;
    }
    std::vector<PrivilegedRequest> asked;

private:
    std::optional<PrivilegedResponse> answer_;
};

// Gives the English sentence of each restriction in its original order. Tests use it where the
// shown wording matters; where the kind or the arguments matter they compare Restriction values
// instead.
std::vector<std::string> restrictionTexts(const Candidate& candidate) {
    std::vector<std::string> texts;
    for (const auto& restriction : candidate.restrictions()) texts.push_back(restriction.message().english);
    return texts;
}

// Shares one home folder, one context and one way of scanning among the tests. The context may be
// swapped after scanning to change what the second look sees.
class ReinspectionTest : public ::testing::Test {
protected:
    // Two files, one of them in a subfolder. Later counts build on this: adding one file must give
    // a fileCount of 3.
    void SetUp() override {
        tree.file("home/cache/one", 100);
        tree.file("home/cache/sub/two", 200);
    }
    // Builds the candidate through the factory, so it carries a real identity, size and inspection
    // to compare against later. It also checks that the item starts out recommended, which gives
    // the later checks for a lost recommendation their meaning.
    Candidate scanned(const std::string& path = "~/cache") {
        CandidateFactory::PathDescription description;
        description.provider = "developmentCaches";
        description.path = path;
        description.itemClass = ItemClass::recreatable;
        description.priority = Priority::reviewFirst;
        description.recreatability = {Recreatability::Unknown{}};
        description.methods = {{DeletionMethod::MoveToTrash{}}};
        auto candidate = CandidateFactory::makePathCandidate(description, context);
        EXPECT_TRUE(candidate.has_value());
        EXPECT_TRUE(candidate->isRecommended);
        return *candidate;
    }

    testing::FixtureTree tree;
    // Members are initialised in the order they are declared: home reads tree, and context reads
    // home. Reordering them would use a member before it exists.
    std::string home = tree.path("home").string();
    ScanContext context = makeContext(home);
};

// The baseline for the other tests: with nothing changed, a second look adds no restriction, keeps
// the recommendation and arrives at the same digest.
TEST_F(ReinspectionTest, UnchangedItemStaysAsItWas) {
    const auto before = scanned();
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_TRUE(after.restrictions().empty());
    EXPECT_TRUE(after.isRecommended);
    EXPECT_EQ(after.inspection()->digest, before.inspection()->digest);
}

TEST_F(ReinspectionTest, ChangedContentsGiveFreshRestrictions) {
    const auto before = scanned();
    // This file counts as a protected item, so the second look must find exactly one. It also
    // raises the file count from two to three and changes the digest.
    tree.file("home/cache/key.pem", "secret");
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(after.restrictions(), (std::vector<Restriction>{{Restriction::ContainsProtectedItems{1}}}));
    EXPECT_FALSE(after.isRecommended);
    EXPECT_NE(after.inspection()->digest, before.inspection()->digest);
    EXPECT_EQ(after.size.fileCount, 3);
}

// A missing item is still returned as a candidate, now with a single restriction that explains why
// it cannot be removed.
TEST_F(ReinspectionTest, VanishedItem) {
    const auto before = scanned();
    std::filesystem::remove_all(tree.path("home/cache"));
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(restrictionTexts(after), std::vector<std::string>{"It no longer exists."});
    EXPECT_EQ(after.restrictions()[0], (Restriction{Restriction::NotDeletableHere{LocalizedMessage(
                                           "core.provider.reinspect.noLongerExists", "It no longer exists.", {})}}));
    // An item that is gone must not carry evidence of a cleanup rule, which would speak for
    // contents that no longer exist.
    EXPECT_FALSE(after.cleanupRule().has_value());
    EXPECT_FALSE(after.isRecommended);
}

// The path exists again but leads to another folder. The result must be blocked because of the
// changed identity and still show the size of what is there now.
TEST_F(ReinspectionTest, ReplacedItemIsStillMeasured) {
    const auto before = scanned();
    // Made before the old one goes, so it cannot reuse its inode.
    tree.file("home/replacement/other", 5);
    std::filesystem::remove_all(tree.path("home/cache"));
    std::filesystem::rename(tree.path("home/replacement"), tree.path("home/cache"));
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(restrictionTexts(after),
              std::vector<std::string>{"It was replaced since the scan. Rescan to review it."});
    EXPECT_EQ(std::get<Restriction::NotDeletableHere>(after.restrictions()[0].value).message.key,
              "core.provider.reinspect.replacedSinceScan");
    // The replacement holds one file where the old folder held two, so a count of 1 shows the new
    // folder was measured and the old size not carried over.
    EXPECT_EQ(after.size.fileCount, 1);
}

// The file goes from 10 to 20 bytes between the two looks. A different size alone must not be
// reported as a replacement, or any file still being written would need a rescan.
TEST_F(ReinspectionTest, FileWhoseSizeChangedIsNotReplaced) {
    tree.file("home/file.bin", 10);
    const auto before = scanned("~/file.bin");
    tree.file("home/file.bin", 20);
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_TRUE(after.restrictions().empty());
}

TEST_F(ReinspectionTest, FailedWalkSaysWhy) {
    const auto before = scanned();
    // Cancelled only after the scan, so the first walk completes and just the second one fails.
    context.control->cancel();
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(restrictionTexts(after),
              std::vector<std::string>{"Not everything inside was inspected (it could not be inspected again "
                                       "(cancelled)), so it cannot be removed as a whole."});
    // The budget must read 2 after the failed walk has returned. A walk that ends early may not
    // hold on to what it took, or later walks would run short.
    EXPECT_EQ(context.ioBudget->available(), 2);
}

// The message depends on what is found at the path when it is asked for. An item that is there
// after all must have changed during the check, a missing one no longer exists, and another error
// is quoted with the system's own text.
TEST(UnreachableMessageTest, SaysWhyTheItemCouldNotBeReachedAgain) {
    testing::FixtureTree tree;
    const std::string file = tree.file("file", 1).string();
    struct Case {
        std::string path;
        const char* key;
        const char* english;
    };
    // The third path goes through a regular file as if it were a folder. The system reports that
    // as "Not a directory" and not as a missing file, which separates the last two messages.
    const std::vector<Case> cases{
        {file, "core.provider.reinspect.changedWhileChecking",
         "It changed while it was being checked. Rescan to review it."},
        {tree.path("missing").string(), "core.provider.reinspect.noLongerExists", "It no longer exists."},
        {file + "/inside", "core.provider.reinspect.noLongerReadable", "It can no longer be read (Not a directory)."},
    };
    for (const auto& entry : cases) {
        const auto message = CandidateFactory::unreachableMessage(entry.path);
        EXPECT_EQ(message.key, entry.key) << entry.path;
        EXPECT_EQ(message.english, entry.english) << entry.path;
    }
}

// A reason can arrive as plain text or as a message with its own key. Both must read the same in
// English while staying distinguishable in their arguments.
TEST(ReinspectionMessagesTest, ReasonsAreTextOrNestedMessages) {
    using Argument = LocalizedMessage::Argument;
    const auto asText = CandidateFactory::helperFailedMessage(std::string("busy"));
    const auto asMessage = CandidateFactory::helperFailedMessage(LocalizedMessage("helper.busy", "busy", {}));
    EXPECT_EQ(asText.english, asMessage.english);
    EXPECT_EQ(asText.english,
              "Not everything inside was inspected (the helper could not inspect it again (busy)), so it cannot be "
              "removed as a whole.");
    // Plain text stays a text argument, while a message is nested whole in the next check.
    // Flattening it to text would lose its key.
    EXPECT_EQ(asText.arguments(), std::vector<Argument>{Argument::text("busy")});
    EXPECT_EQ(asMessage.arguments(),
              std::vector<Argument>{Argument::message(LocalizedMessage("helper.busy", "busy", {}))});
    const auto failed = CandidateFactory::inspectFailedMessage("Input/output error");
    EXPECT_EQ(failed.key, "core.provider.reinspect.inspectFailedWithError");
    EXPECT_EQ(failed.english,
              "Not everything inside was inspected (it could not be inspected again (Input/output error)), so it "
              "cannot be removed as a whole.");
    EXPECT_EQ(failed.arguments(), std::vector<Argument>{Argument::text("Input/output error")});
    const auto inside = CandidateFactory::processRunningInsideMessage("node", 812);
    EXPECT_EQ(inside.key, "core.provider.reinspect.processRunningInside");
    // The process id is passed as text, so 812 becomes "812" and is not subject to number
    // formatting.
    EXPECT_EQ(inside.arguments(), (std::vector<Argument>{Argument::text("node"), Argument::text("812")}));
    // Whole sentences: a restriction shows them unchanged rather than wrapping them again.
    EXPECT_EQ(Restriction{Restriction::InspectionIncomplete{failed}}.message(), failed);
}

// Two cases in which reinspect must hand back an equal candidate: a kind it does not measure, and
// a candidate that was never inspected.
TEST_F(ReinspectionTest, OtherKindsAndUninspectedCandidatesComeBackUnchanged) {
    Candidate image = testing::candidate("docker", "/x");
    image.kind = {CandidateKind::DockerImage{"sha256:1"}};
    image.editRare().restrictions = {{Restriction::Excluded{"kept"}}};
    // An inspection is filled in on purpose, so the image is left alone because of its kind and
    // not because it was never inspected.
    image.editRare().inspection = ContentInspection{};
    EXPECT_EQ(CandidateFactory::reinspect(image, context), image);
    // Nothing exists at this path. A second look that went ahead would report the item as gone, so
    // equality shows that none took place.
    Candidate uninspected = testing::candidate("trash", home + "/gone");
    EXPECT_EQ(CandidateFactory::reinspect(uninspected, context), uninspected);
}

TEST_F(ReinspectionTest, SimulatorDeviceIsMeasuredAtItsLocation) {
    Candidate device = scanned();
    // Only the kind is changed; the location from the scan stays. The third file below must
    // therefore be counted, which shows that a device is walked like a plain path.
    device.kind = {CandidateKind::SimulatorDevice{"UDID"}};
    tree.file("home/cache/three", 1);
    const auto after = CandidateFactory::reinspect(device, context);
    EXPECT_EQ(after.size.fileCount, 3);
}

// Separates restrictions that came from the provider, which must survive, from those the factory
// works out itself, which must be dropped and worked out again. An owner's old message is a
// Dependency just like the provider's own one, so the kind alone cannot decide.
TEST_F(ReinspectionTest, ProviderExclusionsStayAndRecomputedRestrictionsAreReplaced) {
    Candidate before = scanned();
    const LocalizedMessage action("quit.key", "Quit Tool first.", {});
    const Restriction own{Restriction::Excluded{"The source holds this back."}};
    const Restriction unrelated{Restriction::Dependency{"A provider's own dependency."}};
    const Restriction oldOwner{Restriction::Dependency{CandidateFactory::ownerRunningMessage("Tool", 1, action)}};
    // The flag set to true together with a message makes a running owner appear as a Dependency.
    // The owners in the later test about repeats have it false and give a RunningProcess.
    before.editRare().owners = {
        ProcessOwner{"Tool", {"tool"}, {}, std::nullopt, std::nullopt, std::nullopt, true, action}};
    // Four restrictions go in. The first two stay, the owner message is renewed with pid 33 in
    // place of 1, and the nine protected items vanish because the folder holds none.
    before.editRare().restrictions = {own, unrelated, oldOwner, {Restriction::ContainsProtectedItems{9}}};
    context = ScanContext(contextFields(home, {}, {testing::process(33, "tool")}));
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(
        after.restrictions(),
        (std::vector<Restriction>{
            own, unrelated, {Restriction::Dependency{CandidateFactory::ownerRunningMessage("Tool", 33, action)}}}));
}

// Without an owner there is nothing from which this restriction could be worked out again. It is
// kept even though the context lists no such process, and it goes on blocking the recommendation.
TEST_F(ReinspectionTest, RunningProcessStaysWithoutOwners) {
    Candidate before = scanned();
    const Restriction running{Restriction::RunningProcess{"app", 4, "Quit app."}};
    before.editRare().restrictions = {running};
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(after.restrictions(), std::vector<Restriction>{running});
    EXPECT_FALSE(after.isRecommended);
}

TEST_F(ReinspectionTest, ProcessRunningFromInside) {
    const auto before = scanned();
    // The process has no link to the candidate through an owner. It is found only because its
    // executable lies below the folder.
    context = ScanContext(contextFields(home, {}, {testing::process(12, "daemon", home + "/cache/sub/daemon")}));
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(restrictionTexts(after),
              std::vector<std::string>{"daemon (pid 12) is running from inside this folder. Stop it first."});
}

// Covers two rules at once: an earlier mark that the item needs the helper is not cleared by a
// successful second look, and equal restrictions are listed once.
TEST_F(ReinspectionTest, EarlierUnreachableMarksStayAndRepeatsAppearOnce) {
    Candidate before = scanned();
    const Restriction needsHelper{Restriction::NotDeletableHere{L::core::provider::reinspectNeedsHelper()}};
    before.editRare().restrictions = {needsHelper};
    // Both owners show the same name but match different process names. As both processes below
    // have pid 5, each owner yields the same restriction, and only one may remain.
    before.editRare().owners = {
        ProcessOwner{"Tool", {"tool"}, {}, std::nullopt, std::nullopt, std::nullopt, false, "Quit it."},
        ProcessOwner{"Tool", {"tool-helper"}, {}, std::nullopt, std::nullopt, std::nullopt, false, "Quit it."}};
    context = ScanContext(contextFields(home, {}, {testing::process(5, "tool"), testing::process(5, "tool-helper")}));
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(after.restrictions(),
              (std::vector<Restriction>{needsHelper, {Restriction::RunningProcess{"Tool", 5, "Quit it."}}}));
    EXPECT_FALSE(after.isRecommended);
}

// Calls applyInspection directly with hand-made numbers, so no files are needed. The expected list
// also fixes the order: protected items, then gaps, then items to review.
TEST(ApplyInspectionTest, ReviewDetailNamesTheFirstThreeOfTheCount) {
    ContentInspection inspection;
    // The total is larger than the five examples given, and only three are named. The restriction
    // must report 7 and not the number of examples, and shows file names without their folder.
    inspection.reviewCount = 7;
    for (const char* name : {"/r/a.wav", "/r/b.wav", "/r/c.wav", "/r/d.wav", "/r/e.wav"}) {
        inspection.reviewExamples.push_back({name, "MP-ambiguous-ext", "why"});
    }
    inspection.protectedCount = 2;
    inspection.gaps = {{InspectionGap::Cancelled{}}};
    Candidate candidate = testing::candidate("trash", "/r");
    CandidateFactory::applyInspection(inspection, candidate);
    EXPECT_EQ(candidate.inspection(), inspection);
    EXPECT_EQ(candidate.restrictions(),
              (std::vector<Restriction>{
                  {Restriction::ContainsProtectedItems{2}},
                  {Restriction::InspectionIncomplete{L::core::fs::gapCancelled()}},
                  {Restriction::ContainsItemsToReview{7, LocalizedMessage::verbatim("a.wav, b.wav, c.wav")}}}));
}

// Covers candidates whose only removal method is the privileged one. For these the second look
// goes through the helper.
class HelperRoadTest : public ReinspectionTest {
protected:
    // The scan runs the ordinary way and the methods are replaced afterwards, so size and identity
    // are real.
    Candidate privileged() {
        Candidate candidate = scanned();
        candidate.availableMethods = {{DeletionMethod::PrivilegedDelete{}}};
        return candidate;
    }
    // Builds a fresh context around a fresh fake and keeps a pointer to it, so a test can read
    // which requests were made. An empty answer makes the helper throw.
    void useHelper(std::optional<PrivilegedResponse> answer) {
        auto fields = contextFields(home);
        helper = std::make_shared<FakeHelper>(std::move(answer));
        fields.privileged = std::make_shared<PrivilegedInspector>(helper);
        context = ScanContext(std::move(fields));
    }
    std::shared_ptr<FakeHelper> helper;
};

// The folder is really gone, yet the result must ask for the helper and not say the item no longer
// exists. The old size is kept because no new one could be obtained.
TEST_F(HelperRoadTest, WithoutTheHelper) {
    const auto before = privileged();
    std::filesystem::remove_all(tree.path("home/cache"));
    const auto after = CandidateFactory::reinspect(before, context);
    EXPECT_EQ(restrictionTexts(after),
              std::vector<std::string>{
                  "Checking it again needs the administrator helper. Install and approve it, then rescan."});
    EXPECT_EQ(after.size, before.size);
}

TEST_F(HelperRoadTest, AnswersItCannotUse) {
    const std::string failedText =
        "Not everything inside was inspected (the helper could not inspect it again), so it cannot be removed as a whole.";
    // The first answer is a valid response of the wrong kind, the second makes the helper throw.
    // Neither offers a reason to show, so both end in the same sentence, and the exception must
    // not leave reinspect.
    for (const auto& answer :
         {std::optional<PrivilegedResponse>{{PrivilegedResponse::Pong{}}}, std::optional<PrivilegedResponse>{}}) {
        useHelper(answer);
        const auto after = CandidateFactory::reinspect(privileged(), context);
        EXPECT_EQ(restrictionTexts(after), std::vector<std::string>{failedText});
    }
    useHelper(PrivilegedResponse{PrivilegedResponse::Rejected{"The path is protected."}});
    const auto after = CandidateFactory::reinspect(privileged(), context);
    EXPECT_EQ(restrictionTexts(after),
              std::vector<std::string>{"Not everything inside was inspected (the helper could not inspect it again "
                                       "(The path is protected.)), so it cannot be removed as a whole."});
    // The fake was created afresh just before, so exactly one request is expected. It must carry
    // the absolute path, not the "~" form the candidate was described with.
    EXPECT_EQ(helper->asked, std::vector<PrivilegedRequest>{{PrivilegedRequest::InspectPath{home + "/cache"}}});
    useHelper(PrivilegedResponse{PrivilegedResponse::Failed{"The disk went away."}});
    const auto failed = CandidateFactory::reinspect(privileged(), context);
    // Stops here if the count is wrong, because the next lines read the first element.
    ASSERT_EQ(failed.restrictions().size(), 1u);
    const auto& reason = std::get<Restriction::InspectionIncomplete>(failed.restrictions()[0].value).reason;
    EXPECT_EQ(reason.key, "core.provider.reinspect.helperFailedWithReason");
    // The helper's reason is nested as a message of its own, not pasted into the sentence as text.
    EXPECT_EQ(reason.arguments(), std::vector<LocalizedMessage::Argument>{LocalizedMessage::Argument::message(
                                      LocalizedMessage::verbatim("The disk went away."))});
    EXPECT_EQ(failed.restrictions()[0].message().english,
              "Not everything inside was inspected (the helper could not inspect it again (The disk went away.)), so "
              "it cannot be removed as a whole.");
}

// A usable answer is taken over as it stands, and its gaps become restrictions just as those of a
// local walk do.
TEST_F(HelperRoadTest, InspectedAnswerReplacesSizeAndInspection) {
    ContentInspection inspection;
    inspection.gaps = {{InspectionGap::AccessDenied{2}}};
    SizeMeasurement size = SizeMeasurement::unavailable();
    // The folder holds two files, so 77 can only come from the helper's answer.
    size.fileCount = 77;
    useHelper(PrivilegedResponse{PrivilegedResponse::Inspected{size, inspection}});
    const auto after = CandidateFactory::reinspect(privileged(), context);
    EXPECT_EQ(after.size.fileCount, 77);
    EXPECT_EQ(after.inspection(), inspection);
    EXPECT_EQ(
        restrictionTexts(after),
        std::vector<std::string>{
            "Not everything inside was inspected (2 locations could not be read), so it cannot be removed as a whole."});
}

// Runs reinspect on its own output. The restriction it added last time must be replaced and not
// piled up: pid 40 goes in, and only pid 41 may come out.
TEST_F(ReinspectionTest, ProcessRunningInsideIsLookedUpAgainOnEveryReinspection) {
    const Candidate before = scanned();
    // Taken from the candidate's own path so that the executable certainly lies inside the folder
    // that was scanned.
    const std::string executable = std::get<CandidateKind::Path>(before.kind.value).path + "/sub/tool";
    const auto runningInside = [&](std::int32_t pid) {
        return ScanContext(contextFields(home, {}, {testing::process(pid, "tool", executable)}));
    };
    const auto first = CandidateFactory::reinspect(before, runningInside(40));
    const auto second = CandidateFactory::reinspect(first, runningInside(41));
    EXPECT_EQ(second.restrictions(), (std::vector<Restriction>{{Restriction::Dependency{
                                         CandidateFactory::processRunningInsideMessage("tool", 41)}}}));
    EXPECT_FALSE(second.isRecommended);
    // Once it has stopped, nothing of it is left behind.
    const auto third = CandidateFactory::reinspect(second, context);
    EXPECT_TRUE(third.restrictions().empty());
}

}  // namespace
}  // namespace qm
