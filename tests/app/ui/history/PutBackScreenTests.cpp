/*
 * Tests the Put Back page on its own, without the main window around it: its summary, its cards
 * for each cleanup, its rows, and where focus and scrolling end up. The fixture replaces the
 * services that move an item and read its state, so a test chooses how long a move takes, whether
 * it is refused and what is found afterwards. Tests inject items and states through testAccess,
 * press the real buttons and wait until model.puttingBack() is empty. Moves run on a worker, while
 * the page follows the model on the window's thread. A change may rebuild cards, so widgets are
 * mostly looked up again after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "app/ui/history/CleanupCard.h"
#include "app/ui/history/PutBackRow.h"
#include "app/ui/history/PutBackScreen.h"
#include "app/ui/history/PutBackStatus.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"
#include "core/execution/AuditReportWriter.h"
#include "core/execution/PutBackError.h"
#include "core/settings/SettingsStore.h"
#include "support/IsoTime.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/GuiStallDetector.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::at;
using S = PutBackState;
using Form = PutBackStatus::Form;

const Uuid reportA = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
const Uuid reportB = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");
const Uuid reportC = *Uuid::parse("CCCCCCCC-0000-4000-8000-000000000003");

// The order of the members matters. The services given to the fixture capture this and use the
// mutex and the settings above them, so those are declared first and destroyed last. The screen
// refers to the model and the workspace, so it comes after both and goes before them.
class PutBackScreenTest : public ::testing::Test {
protected:
    testing::PinnedDates dates;
    // Guards moved, which the worker writes and the test reads.
    std::mutex mutex;
    std::vector<std::string> moved;
    // How long each move sleeps on its worker. Set this and the refusal only while no move runs,
    // since the worker reads them.
    std::chrono::milliseconds moveTime{0};
    // What the system answers a move with: none, it goes back.
    std::optional<PutBackState> refusal;
    // What reading an item's state finds, when set; set before the first put back.
    std::optional<PutBackState> diskState;
    testing::FixtureModel fixture{
        nullptr, [this](Dependencies& services) {
            // Takes the place of the real move: no file is touched, the item's id is just
            // recorded.
            services.putBackMove = [this](const TrashedItem& item, const std::vector<std::string>&) {
                // Sleeps before taking the lock, so that movedNow on the window's thread does not
                // have to wait out a slow move.
                std::this_thread::sleep_for(moveTime);
                const std::lock_guard lock(mutex);
                // Recorded before the refusal is thrown, so a refused attempt is in the list too.
                moved.push_back(item.id());
                if (refusal) throw PutBackError::notReady(*refusal);
            };
            // Copies the service it replaces into read before the assignment. Calling
            // services.putBackState from inside would instead end up in this same function again.
            services.putBackState = [this, read = services.putBackState](const TrashedItem& item) {
                return diskState ? *diskState : read(item);
            };
        }};
    AppModel& model = *fixture.model;
    testing::RecordingWorkspace workspace;
    PutBackScreen screen{model, workspace};

    // Runs while the model and the screen still exist, so events still queued for them are handled
    // before they are destroyed.
    void TearDown() override { testing::settle(); }

    std::string home() const { return model.user().homeDirectory; }
    // Items of one cleanup need the same report and the same created time. The Trash path depends
    // on the name alone, so the same name in two cleanups gives the same path. Without bytes the
    // item has no estimate, and its file type is left unknown.
    TrashedItem item(const Uuid& report, const char* created, const std::string& name,
                     std::optional<std::uint64_t> bytes = std::nullopt) const {
        TrashedItem made{.reportID = report,
                         .reportCreatedAt = at(created),
                         .candidateID = CandidateID{"path:" + home() + "/Downloads/" + name},
                         .name = name,
                         .originalPath = home() + "/Downloads/" + name,
                         .trashPath = home() + "/.Trash/" + name};
        if (bytes) made.estimatedBytes = ByteCount{*bytes};
        return made;
    }
    // Shows the screen and lets its reload of the (empty) reports folder end, then puts the items
    // and states in place.
    void show(std::vector<TrashedItem> items = {}, std::map<std::string, PutBackState> states = {}) {
        screen.resize(1100, 800);
        screen.show();
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        testing::settle();
        // States first, so that the rows made for the items find them. Both setters reach the page
        // before they return, which is why tests can check right after them.
        testAccess(model).setPutBackStates(std::move(states));
        testAccess(model).setTrashedItems(std::move(items));
    }
    // An item left out of the map has a state not read yet, which is not the same as any of the
    // ten states.
    static std::map<std::string, PutBackState> allReady(const std::vector<TrashedItem>& items) {
        std::map<std::string, PutBackState> states;
        for (const TrashedItem& item : items) states.emplace(item.id(), S{S::Ready{}});
        return states;
    }
    std::vector<std::string> movedNow() {
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // mutex.
        const std::lock_guard lock(mutex);
        return moved;
    }
    PutBackRow& onlyRow() const {
        // Looks the row up anew on every call, because a change of the model may replace it. Keep
        // the reference only until the next change.
        const auto cards = screen.cards();
        EXPECT_EQ(cards.size(), 1u);
        return *cards.front()->rows().front();
    }
};

TEST_F(PutBackScreenTest, NothingTrashedShowsTheEmptyCardAndStillExplains) {
    show();
    // This sentence is for no items at all. With items of which none is ready the summary reads
    // differently, as the next tests show.
    EXPECT_EQ(screen.summaryLabel().text(), "Nothing to put back.");
    EXPECT_TRUE(screen.emptyCard().isVisibleTo(&screen));
    EXPECT_TRUE(screen.cards().empty());
    EXPECT_TRUE(screen.howItWorksCard().isVisibleTo(&screen));
}

TEST_F(PutBackScreenTest, EachShowingReadsTheTrashedItemsAgain) {
    // Taken before the first showing, which counts as well: one for show() and one for showing
    // again after hiding makes two. The number rises with the showing itself, so no wait is
    // needed.
    const auto before = model.putBackLoadGeneration();
    show();
    screen.hide();
    screen.show();
    EXPECT_EQ(model.putBackLoadGeneration(), before + 2);
}

TEST_F(PutBackScreenTest, TheSummaryCountsTheReadyItemsTheirSizeAndTheirCleanups) {
    const TrashedItem a1 = item(reportA, "2026-12-16T09:00:00Z", "a1", 1200);
    const TrashedItem a2 = item(reportA, "2026-12-16T09:00:00Z", "a2", 800);
    const TrashedItem b1 = item(reportB, "2026-12-16T10:00:00Z", "b1", 3000);
    const TrashedItem bare = item(reportB, "2026-12-16T10:00:00Z", "bare");
    // All four items are listed in every case; ready names those that can go back. Sizes are
    // summed in decimal units: 1200 + 3000 gives 4.20 kB from two cleanups, and 1200 + 800 gives
    // 2.00 kB from one.
    const struct {
        const char* name;
        std::vector<TrashedItem> ready;
        const char* summary;
    } cases[] = {
        {"one item, one cleanup", {a1}, "1 item can be put back · 1.20 kB · from 1 cleanup"},
        {"two items, two cleanups", {a1, b1}, "2 items can be put back · 4.20 kB · from 2 cleanups"},
        {"two items, one cleanup", {a1, a2}, "2 items can be put back · 2.00 kB · from 1 cleanup"},
        {"no estimate adds nothing", {bare}, "1 item can be put back · 0 bytes · from 1 cleanup"},
        {"none ready", {}, "Nothing can be put back right now."},
    };
    show();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::map<std::string, PutBackState> states;
        // Every item starts as not in the Trash, then the ready ones are overwritten. That takes
        // insert_or_assign, since emplace would keep the state already there.
        for (const TrashedItem& one : {a1, a2, b1, bare}) states.emplace(one.id(), S{S::NotInTrash{}});
        for (const TrashedItem& one : test.ready) states.insert_or_assign(one.id(), S{S::Ready{}});
        testAccess(model).setPutBackStates(states);
        testAccess(model).setTrashedItems({a1, a2, b1, bare});
        EXPECT_EQ(screen.summaryLabel().text(), test.summary);
        EXPECT_FALSE(screen.emptyCard().isVisibleTo(&screen));
        // Both cleanups keep their cards even when nothing in them is ready.
        EXPECT_EQ(screen.cards().size(), 2u);
    }
    // States not read yet count as not ready.
    testAccess(model).setPutBackStates({});
    EXPECT_EQ(screen.summaryLabel().text(), "Nothing can be put back right now.");
}

TEST_F(PutBackScreenTest, CleanupsAreGroupedByReportNewestFirst) {
    const TrashedItem a1 = item(reportA, "2026-12-16T09:00:00Z", "a1");
    const TrashedItem b1 = item(reportB, "2026-12-16T11:00:00Z", "b1");
    const TrashedItem a2 = item(reportA, "2026-12-16T09:00:00Z", "a2");
    const TrashedItem c1 = item(reportC, "2026-12-16T10:00:00Z", "c1");
    const TrashedItem b2 = item(reportB, "2026-12-16T11:00:00Z", "b2");
    // Handed over mixed, to show that grouping does not rely on neighbours. The expected order is
    // B at 11:00, C at 10:00, A at 09:00, which is neither the order given nor that of the IDs.
    // Within a card the items keep the order in which they came.
    show({a1, b1, a2, c1, b2}, allReady({a1, b1, a2, c1, b2}));
    const auto cards = screen.cards();
    ASSERT_EQ(cards.size(), 3u);
    std::vector<std::vector<std::string>> names;
    for (const CleanupCard* card : cards) {
        names.emplace_back();
        for (const PutBackRow* row : card->rows()) names.back().push_back(row->item().name);
    }
    EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"b1", "b2"}, {"c1"}, {"a1", "a2"}}));
    // The time given as 11:00Z is expected as 11:00, so this holds only while dates are shown in
    // UTC. The character before AM is a narrow no-break space, not a plain one.
    EXPECT_EQ(cards[0]->titleLabel().text(), QString::fromUtf8("Cleanup on Dec 16, 2026, 11:00\u202fAM"));
    EXPECT_EQ(cards[1]->titleLabel().text(), QString::fromUtf8("Cleanup on Dec 16, 2026, 10:00\u202fAM"));
}

TEST_F(PutBackScreenTest, PutBackAllPutsBackJustTheReadyItemsOfItsCleanup) {
    const TrashedItem first = item(reportA, "2026-12-16T09:00:00Z", "first");
    const TrashedItem gone = item(reportA, "2026-12-16T09:00:00Z", "gone");
    const TrashedItem second = item(reportA, "2026-12-16T09:00:00Z", "second");
    const TrashedItem elsewhere = item(reportB, "2026-12-16T10:00:00Z", "elsewhere");
    std::map<std::string, PutBackState> states = allReady({first, second, elsewhere});
    // Was left out of allReady above, so emplace really adds it.
    states.emplace(gone.id(), S{S::NotInTrash{}});
    show({first, gone, second, elsewhere}, states);

    // The cleanup of 10:00 is newer than that of 09:00, so its card comes first.
    CleanupCard& lone = *screen.cards()[0];
    EXPECT_EQ(lone.movedLabel().fullText(), "1 item moved to the Trash");
    // With a single ready item the row's own button is enough, and the card offers no button for
    // all.
    EXPECT_EQ(lone.putBackAllButton(), nullptr);
    CleanupCard& card = *screen.cards()[1];
    EXPECT_EQ(card.movedLabel().fullText(), "3 items moved to the Trash");
    ASSERT_NE(card.putBackAllButton(), nullptr);
    // Counts the ready items, two of the three that were moved.
    EXPECT_EQ(card.putBackAllButton()->text(), "Put Back All (2)");

    card.putBackAllButton()->click();
    // The card was built again at once: its rows now show the items being put back.
    const auto rows = screen.cards()[1]->rows();
    EXPECT_EQ(rows[0]->status().look().form, Form::busy);
    EXPECT_FALSE(rows[0]->actionButton()->isEnabled());
    // Row 1 is the item no longer in the Trash, which the button leaves out.
    EXPECT_NE(rows[1]->status().look().form, Form::busy);
    // Returns as soon as the set is empty; the 30 seconds only bound a move that never ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
    // The items were moved in the order of their rows, and neither the missing item nor the other
    // cleanup's was tried.
    EXPECT_EQ(movedNow(), (std::vector<std::string>{first.id(), second.id()}));
    // A move that did not throw leaves the item back in place, although no file was touched here.
    EXPECT_TRUE(model.putBackStates().at(first.id()).is<S::BackInPlace>());
    EXPECT_TRUE(model.putBackStates().at(elsewhere.id()).is<S::Ready>());
    // Nothing ready is left in this cleanup, so its button is gone.
    EXPECT_EQ(screen.cards()[1]->putBackAllButton(), nullptr);
}

TEST_F(PutBackScreenTest, AnItemKeptInTheTrashShowsWhyWithoutTheWindowWaiting) {
    const TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "a1");
    show({one}, allReady({one}));
    // The move takes a while on its worker and is refused; the window never waits for it.
    moveTime = std::chrono::milliseconds(300);
    refusal = S{S::OriginalOccupied{}};
    // Created right before the press, so that showing the window is not measured. A move run on
    // the window's own thread would leave a gap of at least the 300 milliseconds it sleeps.
    testing::GuiStallDetector stalls;
    onlyRow().actionButton()->click();
    // The row turns busy within the click itself, before the worker has answered.
    EXPECT_EQ(onlyRow().status().look().form, Form::busy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
    // The state carried by the thrown error becomes the row's state, and with it come the status
    // text and the button.
    EXPECT_EQ(onlyRow().status().text(), "Something new is at its place");
    ASSERT_NE(onlyRow().actionButton(), nullptr);
    EXPECT_EQ(onlyRow().actionButton()->text(), "Show Folder");
    // Empties the model's alert after the refusal, so none is left for the teardown.
    testAccess(model).setAlertParts({});
}

TEST_F(PutBackScreenTest, AnItemPutBackRescansWithoutTheWindowWaiting) {
    const TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "a1");
    show({one}, allReady({one}));
    moveTime = std::chrono::milliseconds(300);
    // Taken before the press, so that a higher number can only come from results made afterwards.
    const std::int64_t scans = model.results().generation;
    testing::GuiStallDetector stalls;
    onlyRow().actionButton()->click();
    // The move ends first and the new results follow, so both are waited for.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.puttingBack().empty() && model.results().generation > scans; }, 30'000));
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
    EXPECT_TRUE(onlyRow().status().text().startsWith("Back in place"));
    // Lets the scan that the put back started come to its end before the model is destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.scanState() == AppModel::ScanState::finished; }, 30'000));
}

TEST_F(PutBackScreenTest, TheCleanupsReportIsNamedAndOpened) {
    const std::string folder = model.settingsStore()->reportsDirectory();
    fs::create_directories(folder);
    const Timestamp created = at("2026-12-16T09:00:00Z");
    // The card shows this name without the folder and without the ending, while the workspace gets
    // the full path.
    const std::string name = "quill-moor-" + AuditReportWriter::fileStamp(created) + "-" + reportA.text();
    const std::string report = folder + "/" + name + ".txt";
    std::ofstream(report) << "report";
    const std::vector<TrashedItem> items{item(reportA, "2026-12-16T09:00:00Z", "a1"),
                                         item(reportA, "2026-12-16T09:00:00Z", "a2"),
                                         item(reportA, "2026-12-16T09:00:00Z", "a3")};
    show(items, allReady(items));
    // A report of another run does not match.
    testAccess(model).setReports({folder + "/quill-moor-20260101-000000-" + reportB.text() + ".txt", report});
    CleanupCard& card = *screen.cards().front();
    EXPECT_EQ(card.movedLabel().fullText(), QString::fromStdString("3 items moved to the Trash · report " + name));
    ASSERT_NE(card.openReportButton(), nullptr);
    card.openReportButton()->click();
    // The file is not opened within the click, so the test waits for the workspace to record it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.opened.empty(); }, 30'000));
    EXPECT_EQ(workspace.opened, std::vector<std::string>{report});

    testAccess(model).setReports({});
    // The card is looked up again, as the change of the reports may have rebuilt it.
    EXPECT_EQ(screen.cards().front()->openReportButton(), nullptr);
    EXPECT_EQ(screen.cards().front()->movedLabel().fullText(), "3 items moved to the Trash");
}

TEST_F(PutBackScreenTest, TheRowShowsEachOfTheTenStates) {
    // One line for each state. Only ready and back in place need no explanation, and the three
    // plain ones are also the dimmed ones. "Show Folder" is offered where the place is occupied,
    // the folder is missing or the system refuses; an unsafe folder or a changed item gets no
    // button.
    const struct {
        const char* name;
        PutBackState state;
        const char* symbol;
        const char* status;
        Form form;
        bool explained;
        const char* action;  // none: the empty placeholder
        bool dimmed;
    } cases[] = {
        {"ready", S{S::Ready{}}, "trash", "In the Trash", Form::badge, false, "Put Back", false},
        {"back in place", S{S::BackInPlace{}}, "checkmark.circle", "Back in place", Form::badge, false, nullptr, false},
        {"not in the Trash", S{S::NotInTrash{}}, "eye.slash", "No longer in the Trash", Form::plain, true, nullptr,
         true},
        {"occupied", S{S::OriginalOccupied{}}, "exclamationmark.triangle", "Something new is at its place", Form::badge,
         true, "Show Folder", false},
        {"folder missing", S{S::FolderMissing{}}, "exclamationmark.triangle", "Its folder is gone", Form::badge, true,
         "Show Folder", false},
        {"unsafe folder", S{S::UnsafeFolder{"/home/x/link"}}, "exclamationmark.triangle", "Its folder changed",
         Form::badge, true, nullptr, false},
        {"changed", S{S::Changed{}}, "exclamationmark.triangle", "Changed in the Trash", Form::badge, true, nullptr,
         false},
        {"unverifiable", S{S::Unverifiable{}}, "questionmark.circle", "Can't be checked", Form::plain, true, nullptr,
         true},
        {"unreadable", S{S::Unreadable{LocalizedMessage::verbatim("disk error")}}, "questionmark.circle",
         "Can't be checked", Form::plain, true, nullptr, true},
        {"not permitted", S{S::NotPermitted{}}, "exclamationmark.triangle", "macOS keeps it in the Trash", Form::badge,
         true, "Show Folder", false},
    };
    const TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "Kits.zip", 1200);
    show({one});
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testAccess(model).setPutBackStates({{one.id(), test.state}});
        // Fetched after the state was set, since the row of the previous case may be gone.
        PutBackRow& row = onlyRow();
        EXPECT_EQ(row.status().look().symbol, test.symbol);
        EXPECT_EQ(row.status().text(), test.status);
        EXPECT_EQ(row.status().look().form, test.form);
        // Has to be an ASSERT, because the label is used below whenever an explanation is
        // expected.
        ASSERT_EQ(row.explanationLabel() != nullptr, test.explained);
        if (test.explained) {
            // Compared with the state's own explanation, so that the wording is not repeated in
            // the table.
            EXPECT_EQ(row.explanationLabel()->text(), model.localizer().qtext(test.state.explanation()));
        }
        // A row without a button gives a null QString, which Qt treats as equal to an empty text.
        EXPECT_EQ(row.actionButton() ? row.actionButton()->text() : QString(), test.action ? test.action : "");
        const QColor ink = test.dimmed ? Theme::secondaryText() : Theme::ink();
        EXPECT_EQ(row.nameLabel().palette().color(QPalette::WindowText), ink);
        EXPECT_EQ(row.sizeLabel().palette().color(QPalette::WindowText), ink);
        EXPECT_EQ(row.sizeLabel().text(), "1.20 kB");
        EXPECT_EQ(row.nameLabel().fullText(), "Kits.zip");
    }
}

TEST_F(PutBackScreenTest, AnItemBeingPutBackShowsSoWhateverItsState) {
    const TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "a1");
    show({one});
    // Injected, so no worker runs and the item stays on its way for the whole test.
    testAccess(model).setPuttingBack({one.id()});
    for (const PutBackState& state : {S{S::NotInTrash{}}, S{S::Changed{}}, S{S::Ready{}}}) {
        testAccess(model).setPutBackStates({{one.id(), state}});
        EXPECT_EQ(onlyRow().status().look().form, Form::busy);
        EXPECT_EQ(onlyRow().status().text(), "Putting back…");
    }
    ASSERT_NE(onlyRow().actionButton(), nullptr);
    EXPECT_FALSE(onlyRow().actionButton()->isEnabled());
    // A press while it runs starts nothing more.
    model.putBack({one});
    // Gives a move started by mistake the time to be recorded before the list is checked.
    testing::settle();
    EXPECT_TRUE(movedNow().empty());
}

TEST_F(PutBackScreenTest, BackInPlaceSaysWhenItWasPutBack) {
    const TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "a1");
    show({one}, {{one.id(), S{S::BackInPlace{}}}});
    EXPECT_EQ(onlyRow().status().text(), "Back in place");
    // The time is kept apart from the state: with BackInPlace alone the row shows no date, and
    // once a time is known it is added behind the text.
    testAccess(model).setPutBackTimes({{one.id(), at("2026-12-16T16:26:00Z")}});
    EXPECT_EQ(onlyRow().status().text(), QString::fromUtf8("Back in place · Dec 16, 4:26\u202fPM"));
}

TEST_F(PutBackScreenTest, ShowFolderRevealsWhereTheWayBackIsBlocked) {
    TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "a1");
    one.originalPath = home() + "/Projects/Old/a1";
    show({one}, {{one.id(), S{S::OriginalOccupied{}}}});
    onlyRow().actionButton()->click();
    testAccess(model).setPutBackStates({{one.id(), S{S::FolderMissing{}}}});
    onlyRow().actionButton()->click();
    // An occupied place reveals the folder that holds it, Projects/Old. When that folder is gone
    // the next one up is revealed, so the second press gives Projects.
    EXPECT_EQ(workspace.revealed, (std::vector<std::string>{home() + "/Projects/Old", home() + "/Projects"}));
}

TEST_F(PutBackScreenTest, TheOriginIsShownFromTheHomeFolder) {
    // The third path begins with the same letters as the home folder but lies outside it: with a
    // home of /Users/me it would be /Users/mex/Downloads, which must not be shortened to ~. Only a
    // directory gets the folder symbol; a link and an unknown type are shown as documents.
    const struct {
        std::string originalPath;
        std::optional<FileType> type;
        std::string from;
        const char* symbol;
    } cases[] = {
        {home() + "/a1", FileType::directory, "From ~", "folder"},
        {home() + "/Downloads/a1", FileType::regular, "From ~/Downloads", "doc"},
        {home() + "x/Downloads/a1", FileType::symlink, "From " + home() + "x/Downloads", "doc"},
        {"/Volumes/Samples/a1", std::nullopt, "From /Volumes/Samples", "doc"},
    };
    show();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.originalPath);
        TrashedItem one = item(reportA, "2026-12-16T09:00:00Z", "a1");
        one.originalPath = test.originalPath;
        if (test.type) one.identity = FileIdentity{.fileType = *test.type};
        testAccess(model).setTrashedItems({one});
        EXPECT_EQ(onlyRow().originLabel().fullText(), QString::fromStdString(test.from));
        EXPECT_EQ(onlyRow().kindSymbol().symbol(), test.symbol);
        // No estimate was given, so the size is a dash and not zero.
        EXPECT_EQ(onlyRow().sizeLabel().text(), "—");
    }
}

// The model's changes rebuild the cards; the keyboard's place stays on the same control, or the
// nearest one of its cleanup, or of another once its cleanup has none left.
TEST_F(PutBackScreenTest, TheFocusStaysWithItsCleanupAcrossRefreshes) {
    const TrashedItem a1 = item(reportA, "2026-12-16T09:00:00Z", "a1");
    const TrashedItem a2 = item(reportA, "2026-12-16T09:00:00Z", "a2");
    const TrashedItem b1 = item(reportB, "2026-12-16T10:00:00Z", "b1");
    show({a1, a2, b1}, allReady({a1, a2, b1}));
    // Qt reports a focus widget only for an active window, so every check below depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // Cards and buttons are found by their report and item each time, because a pointer kept
    // across a refresh may belong to a widget that is gone.
    const auto cardOf = [this](const Uuid& report) {
        for (CleanupCard* card : screen.cards()) {
            if (card->cleanup().reportID == report) return card;
        }
        // The cast makes both returns the same type, which a lambda without a stated return type
        // needs. The same goes for the button below.
        return static_cast<CleanupCard*>(nullptr);
    };
    const auto buttonOf = [&](const TrashedItem& one) {
        for (PutBackRow* row : cardOf(one.reportID)->rows()) {
            if (row->item().id() == one.id()) return row->actionButton();
        }
        return static_cast<ThemedButton*>(nullptr);
    };

    cardOf(reportA)->putBackAllButton()->setFocus();
    // Refreshes the cards without changing any item, so the button in focus must be found again as
    // it was.
    testAccess(model).setReports({});
    EXPECT_EQ(QApplication::focusWidget(), cardOf(reportA)->putBackAllButton()) << "the same control";

    buttonOf(a1)->setFocus();
    // Space presses the focused button. It starts the put back of a1 and disables that row's
    // button, so the focus has to move.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(a2)) << "the next one of the cleanup while a1 is on its way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
    // The end of the move refreshes the page again, and the focus must not jump back.
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(a2));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // With a1 back in place and a2 on its way, this cleanup has no usable button, so the focus
    // goes to the card of b1.
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(b1)) << "the other cleanup's, once this one has none";
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
}

// The same items cleaned up again and again, each time to the same Trash paths: an answer of Put
// Back All touches its own row and card alone; the other cleanups' items, which no put back makes
// ready, are not read again and their rows are left alone.
TEST_F(PutBackScreenTest, PutBackAllWithManyCleanupsOfTheSameItemsTouchesOnlyItsCard) {
    constexpr int cleanupCount = 12;
    const char* const names[] = {"a", "b", "c", "d"};
    std::vector<TrashedItem> items;
    std::map<std::string, PutBackState> states;
    for (int cleanup = 0; cleanup < cleanupCount; ++cleanup) {
        // The days run from 10 to 21, always two digits, so the text stays a valid date. The last
        // cleanup made is the newest and has the first card.
        const std::string created = "2026-12-" + std::to_string(10 + cleanup) + "T09:00:00Z";
        const Uuid report = Uuid::random();
        for (const char* name : names) {
            items.push_back(item(report, created.c_str(), name));
            // Only the latest move of each can go back.
            states.emplace(items.back().id(), cleanup == cleanupCount - 1 ? S{S::Ready{}} : S{S::NotInTrash{}});
        }
    }
    show(items, states);
    // From here on any item read again is found back in place. An older item read by mistake would
    // therefore lose its "No longer in the Trash" text, which the last line checks.
    diskState = S{S::BackInPlace{}};
    // These pointers are kept on purpose, to see at the end whether the cards are still the same
    // widgets.
    const std::vector<CleanupCard*> cards = screen.cards();
    ASSERT_EQ(cards.size(), static_cast<std::size_t>(cleanupCount));
    CleanupCard& newest = *cards.front();
    std::set<std::string> newestItems;
    for (const PutBackRow* row : newest.rows()) newestItems.insert(row->itemID());
    int changesOfOtherCards = 0;
    QObject::connect(&model, &AppModel::putBackItemsChanged, &screen, [&] {
        // A change without a list of touched items stands for all of them. It is turned into one
        // empty key, which is none of the newest items, and so counts as a change of other cards.
        for (const std::string& key : model.putBackChange().touched.value_or(std::vector<std::string>{""})) {
            if (!newestItems.contains(key)) {
                ++changesOfOtherCards;
                return;
            }
        }
    });

    ASSERT_NE(newest.putBackAllButton(), nullptr);
    newest.putBackAllButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
    EXPECT_EQ(movedNow().size(), std::size(names));
    EXPECT_EQ(changesOfOtherCards, 0);
    // Comparing pointers, not contents: a card that was replaced would show the same texts and
    // still fail.
    EXPECT_EQ(screen.cards(), cards) << "every card followed in place";
    for (const PutBackRow* row : newest.rows()) EXPECT_TRUE(row->status().text().startsWith("Back in place"));
    // The last card is the oldest cleanup, of 10 December.
    for (const PutBackRow* row : cards.back()->rows()) EXPECT_EQ(row->status().text(), "No longer in the Trash");
}

// When Put Back All ends its button goes; the page stays where it was, and the keyboard's place
// stays on the card rather than on a control of another cleanup out of sight.
TEST_F(PutBackScreenTest, ThePageKeepsItsPlaceWhenPutBackAllEnds) {
    std::vector<TrashedItem> items;
    // Thirty rows make the first card taller than the window, so the page can scroll and the
    // second cleanup lies out of sight.
    for (int index = 0; index < 30; ++index) {
        std::string name = std::to_string(index);
        // Puts the letter in front of the number, giving b0 to b29.
        name.insert(name.begin(), 'b');
        items.push_back(item(reportB, "2026-12-16T10:00:00Z", name));
    }
    for (const char* name : {"a1", "a2"}) items.push_back(item(reportA, "2026-12-16T09:00:00Z", name));
    show(items, allReady(items));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    testing::settle();
    CleanupCard& card = *screen.cards().front();
    CleanupCard& below = *screen.cards().back();
    ASSERT_NE(below.putBackAllButton(), nullptr);
    QScrollBar& page = *screen.verticalScrollBar();
    page.setValue(40);
    // A scroll bar limits its value to its range, so this stops the test if the page is too short
    // to scroll by 40.
    ASSERT_EQ(page.value(), 40);

    card.putBackAllButton()->setFocus();
    QTest::keyClick(card.putBackAllButton(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
    // The layout and the focus may still change after the last move has ended, so they are given
    // time before the position is read.
    testing::settle();
    EXPECT_EQ(card.putBackAllButton(), nullptr);
    EXPECT_EQ(page.value(), 40);
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The focus may be on the card itself or on anything inside it; a failure prints the class of
    // the widget that has it instead.
    EXPECT_TRUE(focus == &card || card.isAncestorOf(focus)) << focus->metaObject()->className();
    // The next press of Tab goes on to the next cleanup's controls.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(below.isAncestorOf(QApplication::focusWidget()));
}

TEST_F(PutBackScreenTest, KeyboardReachesEveryControlAndEachHasAName) {
    std::vector<TrashedItem> items{item(reportA, "2026-12-16T09:00:00Z", "a1"),
                                   item(reportA, "2026-12-16T09:00:00Z", "a2"),
                                   item(reportB, "2026-12-16T10:00:00Z", "b1")};
    std::map<std::string, PutBackState> states = allReady(items);
    // Gives the second cleanup a "Show Folder" button, while the two ready items of the first
    // bring "Put Back" and "Put Back All", so each kind of row button is on the page.
    states.insert_or_assign(items[2].id(), S{S::OriginalOccupied{}});
    show(items, states);
    // An empty list is expected, so a failure prints the problems that were found.
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(screen), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm
