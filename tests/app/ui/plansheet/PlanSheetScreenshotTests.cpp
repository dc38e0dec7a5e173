/*
 * Drives the plan sheet through its stages by setting the model's flow by hand, and saves a
 * picture at each stop, so no cleanup has to run. One sample plan feeds the review, progress and
 * results pictures, and the results built for it refer to its items by position. The second test
 * opens the password dialog over the same review and also checks its texts and keyboard access.
 * Both repeat everything in English and Korean with a fresh shell per language.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/DialogPasswordPrompter.h"
#include "app/ui/plansheet/PasswordDialog.h"
#include "app/ui/plansheet/ResultsView.h"
#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "support/qt/Screenshot.h"
#include "tests/app/model/PlanTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/PlanSheetSupport.h"

namespace qm {
namespace {

using testing::ShellFixture;

// A plan of three folders of the home, one of them held by a running app, with refused items.
DeletionPlan pictureReviewPlan(ShellFixture& shell) {
    const std::string home = shell.model().user().homeDirectory;
    std::vector<PlanItem> items;
    const struct {
        const char* name;
        const char* folder;
        DeletionMethod method;
        std::uint64_t bytes;
    } rows[] = {
        {"Chrome cache", "Library/Caches/Google/Chrome", testing::trash, 412'000'000},
        {"npm cache", ".npm/_cacache", testing::permanent, 1'250'000'000},
        {"Xcode DerivedData", "Library/Developer/Xcode/DerivedData", testing::permanent, 3'400'000'000},
    };
    for (const auto& row : rows) {
        Candidate candidate = testing::inspectedPathCandidate(home + "/" + row.folder, "browserCaches",
                                                              {testing::trash, testing::permanent});
        // The model's results get the same candidate the plan item is made from, so the sheet
        // shows a plan whose items the model also holds.
        shell.model().updateResults([&candidate](ScanResults& results) { results.update(candidate); });
        PlanItem item = testing::planItemOf(candidate, row.method);
        item.name = LocalizedMessage::verbatim(row.name);
        item.estimatedBytes = ByteCount{row.bytes};
        items.push_back(std::move(item));
    }
    // Has to come before the items are moved into the plan below, which leaves this vector without
    // them.
    items[0].softRestrictions = {Restriction{Restriction::RunningApplication{"com.google.Chrome", "Google Chrome"}}};
    DeletionPlan plan = testing::planOf(std::move(items));
    // The totals are written by hand and must follow the rows: 412 + 1,250 + 3,400 MB make 5,062
    // MB. The immediately reclaimable part leaves out the trashed row, so it is 1,250 + 3,400 =
    // 4,650 MB.
    plan.estimatedBytes = ByteCount{5'062'000'000};
    plan.estimatedImmediatelyReclaimableBytes = ByteCount{4'650'000'000};
    plan.protectionProfileName = "Music Production";
    plan.rejected = {
        {CandidateID{"path:/a"}, LocalizedMessage::verbatim("Ableton cache"), L::planner::reasonSystemLocation()}};
    // The reason names the plan's first row as the folder that already contains this one, so the
    // two names have to stay in step.
    plan.droppedAsContained = {{CandidateID{"path:/b"}, LocalizedMessage::verbatim("Chrome code cache"),
                                L::planner::reasonContainedInSelected(LocalizedMessage::verbatim("Chrome cache"))}};
    return plan;
}

// Copies the id and name from the plan item, so that a result can be matched to its row in the
// plan.
ItemResult pictureResult(const PlanItem& item, ItemOutcome outcome) {
    ItemResult result{};
    result.id = item.id;
    result.name = item.name;
    result.outcome = std::move(outcome);
    return result;
}

TEST(PlanSheetScreenshotTest, EveryStageInEnglishAndKorean) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        testing::addToResults(shell.model(), {{.name = "Chrome cache", .bytes = 412'000'000, .recommended = true},
                                              {.name = "npm cache", .bytes = 1'250'000'000}});
        testing::showFlow(shell, PlanFlow{PlanFlow::Preparing{3}});
        testing::saveSheetScreenshot(shell, "plan-checking");

        const DeletionPlan plan = pictureReviewPlan(shell);
        testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
        testing::saveSheetScreenshot(shell, "plan-review");
        // A plan without items, together with the message for a cancelled authorization, puts both
        // cases in one picture.
        testing::showFlow(shell, PlanFlow{PlanFlow::Review{testing::planOf({}), L::model::authCancelled()}});
        testing::saveSheetScreenshot(shell, "plan-review-empty");
        shell.brake->setBrake(
            CleanupBrake{std::nullopt, {{ProviderID("browserCaches"), L::cleanupBrake::sourceReason()}}});
        testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
        testing::saveSheetScreenshot(shell, "plan-review-brake");
        // The brake is set on the shell, not on the flow, so it would stay in force for the stages
        // that follow if it were not lifted here.
        shell.brake->setBrake(std::nullopt);

        ExecutionProgress progress{std::make_shared<const DeletionPlan>(plan)};
        // One item is done, the second is current and the third has no result yet, so the picture
        // shows all three situations at once.
        progress.results = {pictureResult(plan.items[0], {ItemOutcome::MovedToTrash{"/t"}})};
        progress.current = plan.items[1];
        testing::showFlow(shell, PlanFlow{PlanFlow::Running{progress}});
        testing::saveSheetScreenshot(shell, "plan-progress");
        progress.cancelRequested = true;
        testing::showFlow(shell, PlanFlow{PlanFlow::Running{progress}});
        testing::saveSheetScreenshot(shell, "plan-progress-stopping");

        ExecutionReport report;
        // The outcomes follow the methods chosen in the plan: the first row was to be trashed, the
        // second removed for good. The third is skipped with the brake's reason, which makes this
        // the brake picture.
        report.results = {
            pictureResult(plan.items[0], {ItemOutcome::MovedToTrash{"/t"}}),
            pictureResult(plan.items[1], {ItemOutcome::Removed{ByteCount{1'250'000'000}}}),
            pictureResult(plan.items[2],
                          ItemOutcome::skipped(L::exec::reasonNothingRemovedSuffix(L::cleanupBrake::wholeReason())))};
        report.estimatedRemovedBytes = ByteCount{1'250'000'000};
        report.estimatedTrashedBytes = ByteCount{412'000'000};
        // Free space grows by 1.24 GB, close to the 1.25 GB removed; the 412 MB moved to the trash
        // are still on the disk and add nothing.
        report.freeSpaceBefore = testing::freeSpaceOf(80'000'000'000);
        report.freeSpaceAfter = testing::freeSpaceOf(81'240'000'000);
        testing::showFlow(
            shell, PlanFlow{PlanFlow::Done{report, std::make_shared<const DeletionPlan>(plan), "/tmp/report.json"}});
        testing::saveSheetScreenshot(shell, "plan-results-brake");
        // Drops the skipped item, and the brake's reason with it. The byte totals still hold,
        // because that item added nothing to them.
        report.results.pop_back();
        testing::showFlow(
            shell, PlanFlow{PlanFlow::Done{report, std::make_shared<const DeletionPlan>(plan), "/tmp/report.json"}});
        testing::saveSheetScreenshot(shell, "plan-results");
        // A report that could not be written: said plainly, and nothing to show in the file manager.
        testing::showFlow(shell, PlanFlow{PlanFlow::Done{
                                     report, std::make_shared<const DeletionPlan>(plan), std::nullopt,
                                     L::plan::resultReportNotWritten(LocalizedMessage::verbatim("No space left."))}});
        ResultsView* results = testing::mainWindowOf(shell).planSheet()->resultsView();
        // Stops the test here if there is no results view, since the next lines dereference it.
        ASSERT_NE(results, nullptr);
        EXPECT_TRUE(results->showsReportProblem());
        EXPECT_TRUE(results->reportProblem().text().contains("No space left."));
        EXPECT_FALSE(results->showReportButton().isVisible());
        testing::saveSheetScreenshot(shell, "plan-results-report-not-written");
        // Ending the flow closes the sheet, and the wait lets that finish before the shell is
        // destroyed at the end of this pass.
        testAccess(shell.model()).setFlow(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing::mainWindowOf(shell).planSheet() == nullptr; }, 30'000));
    }
}

// The password asked over the review, in each language: its texts fit and Tab reaches each of
// its controls, named.
TEST(PlanSheetScreenshotTest, ThePasswordDialogOverTheReview) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{pictureReviewPlan(shell)}});
        QTest::qWait(50);
        // The prompter is a temporary that is gone after this statement, while the dialog is
        // looked up and used further down. The answer is ignored, as the test is about the
        // dialog's looks and access.
        DialogPasswordPrompter(*shell.localizer)
            .askPassword(shell.localizer->text(L::model::authReason(3)), shell.localizer->text(L::common::cancel()),
                         [](const std::optional<std::string>&) {});
        PasswordDialog* dialog = nullptr;
        // The condition assigns as it polls, so once the wait succeeds the pointer holds the
        // dialog found among the sheet's children.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = sheet.findChild<PasswordDialog*>()) != nullptr; }, 30'000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        testing::saveScreenshot(*dialog, language, "plan-password");
        // Comparing with an empty list, rather than checking for emptiness, makes a failure print
        // the offending texts, with the language beside them.
        EXPECT_EQ(testing::clippedTexts(*dialog), std::vector<std::string>{}) << language;
        EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*dialog), std::vector<std::string>{}) << language;
        dialog->reject();
    }
}

}  // namespace
}  // namespace qm
