/*
 * Drives the app's main window through its Put Back, review, Reports and Spotlight pages in
 * English and Korean, and saves a picture of each state. Most states are written straight into the
 * model through testAccess instead of coming from real scans or moves, so each test first lets the
 * page's own loading settle, then injects, then captures. Each language gets a fresh shell, so
 * nothing carries over between the two rounds. The 800 by 600 test also measures the window, its
 * texts and its scroll areas; the others mainly produce pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "app/ui/history/PutBackRow.h"
#include "app/ui/history/PutBackScreen.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/WindowFit.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/settings/SpotlightRebuildSheet.h"
#include "app/ui/settings/SpotlightScreen.h"
#include "app/ui/settings/SpotlightVolumeCard.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "core/execution/AuditReportWriter.h"
#include "core/settings/SettingsStore.h"
#include "support/IsoTime.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/Screenshot.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/ScreenFakes.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::at;
using testing::ShellFixture;
using S = PutBackState;

// Two cleanups: one whose rows go through every state, one with two items ready.
void fillPutBack(AppModel& model) {
    const std::string home = model.user().homeDirectory;
    const Uuid older = *Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001");
    const Uuid newer = *Uuid::parse("BBBBBBBB-0000-4000-8000-000000000002");
    const std::vector<std::pair<std::string, PutBackState>> states{
        {"Old Renders", S{S::Ready{}}},
        {"Sample Library Backup.zip", S{S::BackInPlace{}}},
        {"node_modules", S{S::NotInTrash{}}},
        {"Final Mix.wav", S{S::OriginalOccupied{}}},
        {"Session Notes", S{S::FolderMissing{}}},
        {"Stems", S{S::UnsafeFolder{home + "/Music/Stems"}}},
        {"Old Project.logicx", S{S::Changed{}}},
        {"Installer.dmg", S{S::Unverifiable{}}},
        {"Cache.db", S{S::Unreadable{LocalizedMessage::verbatim("Input/output error")}}},
        {"Locked.pdf", S{S::NotPermitted{}}},
        {"Being Put Back.mov", S{S::Ready{}}},
    };
    std::vector<TrashedItem> items;
    std::map<std::string, PutBackState> byKey;
    // Tripled before each use, so the sizes run from 3,600,000 for "Old Renders" up to
    // 70,858,800,000 for the last row and the pictures show many magnitudes. "Installer.dmg" skips
    // the step and has no estimate at all.
    std::uint64_t bytes = 1'200'000;
    for (const auto& [name, state] : states) {
        TrashedItem item{.reportID = older,
                         .reportCreatedAt = at("2026-12-14T09:30:00Z"),
                         .candidateID = CandidateID{"path:" + name},
                         .name = name,
                         .originalPath = home + "/Music/Projects/" + name,
                         .trashPath = home + "/.Trash/" + name};
        // A name without a dot becomes a folder; the rest keep no identity. "Old Project.logicx"
        // has a dot and so counts among the rest.
        if (name.find('.') == std::string::npos) item.identity = FileIdentity{.fileType = FileType::directory};
        if (name != "Installer.dmg") item.estimatedBytes = ByteCount{bytes *= 3};
        // The item's id is the key shared by the states, the put back times and the set of items
        // on their way.
        byKey.emplace(item.id(), state);
        items.push_back(item);
    }
    for (const char* name : {"Xcode DerivedData", "Simulator Caches"}) {
        TrashedItem item{.reportID = newer,
                         .reportCreatedAt = at("2026-12-16T16:05:00Z"),
                         .candidateID = CandidateID{std::string("path:") + name},
                         .name = name,
                         .originalPath = home + "/Library/Developer/" + name,
                         .trashPath = home + "/.Trash/" + name,
                         .identity = FileIdentity{.fileType = FileType::directory},
                         .estimatedBytes = ByteCount{4'200'000'000}};
        byKey.emplace(item.id(), S{S::Ready{}});
        items.push_back(item);
    }
    const std::string reports = model.settingsStore()->reportsDirectory();
    fs::create_directories(reports);
    // The name joins the stamp of the cleanup's time and its report ID, which is how a card finds
    // its report. Only the newer cleanup gets one, so the pictures hold a card with a report and a
    // card without. The temporary stream closes at the end of the statement, before loadReports
    // looks at the folder.
    std::ofstream(reports + "/quill-moor-" + AuditReportWriter::fileStamp(at("2026-12-16T16:05:00Z")) + "-" +
                  newer.text() + ".txt")
        << "report";
    model.loadReports();
    // The states go in before the items, so that rows made for the items already find their state.
    testAccess(model).setPutBackStates(byKey);
    testAccess(model).setTrashedItems(items);
    // items[1] is "Sample Library Backup.zip", the one in the BackInPlace state, so its row can
    // say when it went back.
    testAccess(model).setPutBackTimes({{items[1].id(), at("2026-12-15T18:20:00Z")}});
    testAccess(model).setPuttingBack({items.back().id()});
}

TEST(HistoryScreenshotTest, PutBackInItsStates) {
    for (const std::string language : {"en", "ko"}) {
        // Declared before the shell, so it is in place while the window is built and goes only
        // after the shell is destroyed.
        testing::PinnedDates dates;
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        model.setSidebar(SidebarItem::putBack);
        // Both casts are unchecked. The second holds only because the sidebar was set to Put Back
        // just above.
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& screen = static_cast<PutBackScreen&>(window.currentScreen());
        testing::settle();
        testing::saveScreenshots(window, language, "put-back-empty");

        fillPutBack(model);
        testing::settle();
        testing::saveScreenshots(window, language, "put-back-cleanups");
        // The maximum is read when the callback runs, not when it is passed, so it fits the layout
        // of that moment.
        testing::saveScreenshots(window, language, "put-back-end", [&screen] {
            screen.verticalScrollBar()->setValue(screen.verticalScrollBar()->maximum());
        });
        // The busy item was injected and no worker will ever take it out, so it is cleared before
        // the shell goes.
        testAccess(model).setPuttingBack({});
    }
}

// On an 800 by 600 screen the window takes the least size the screen leaves it, however wide
// its screens would like to be, and every text of the review in each of its states and of the
// Put Back page with its rows shows whole, nothing squeezed nor pushed out sideways.
TEST(HistoryScreenshotTest, OnAnEightHundredPixelScreenTheWindowFitsAndCutsNothing) {
    using State = AppModel::ScanState;
    for (const std::string language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        testing::PinnedDates dates;
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        QMainWindow& window = shell.app->window();
        // The least size the window takes on such a screen, with its title bar above it.
        const QSize titleBar(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
        // The screen running the test may be larger, so the minimum for an 800 by 600 screen is
        // worked out and set by hand. Each check below then shrinks the window to it.
        window.setMinimumSize(
            WindowFit::on({0, 0, 800, 600}, titleBar, MainWindow::defaultSize, MainWindow::minimumContentSize).minimum);
        // Run once for each state. It resizes again every time, because the content of a new state
        // may have changed the layout, and settles before measuring so that the numbers belong to
        // the final layout.
        const auto check = [&](const std::string& name) {
            SCOPED_TRACE(name);
            window.resize(window.minimumSize());
            testing::settle();
            EXPECT_LE(window.width(), 800);
            // Nothing is squeezed under its least width to get there.
            EXPECT_LE(window.centralWidget()->minimumSizeHint().width(), window.width());
            // The height of a Qt window leaves out its frame, so the title bar is added before
            // comparing with the screen.
            EXPECT_LE(window.height() + titleBar.height(), 600);
            // Comparing lists instead of a count makes a failure print the texts that are cut.
            EXPECT_EQ(testing::clippedTexts(window), std::vector<std::string>{});
            // Only the candidates' table may scroll sideways, its columns at their least widths.
            for (const auto* scrolling : window.findChildren<QAbstractScrollArea*>()) {
                // isVisibleTo skips areas that are hidden inside the window, such as those of a
                // page not on show.
                if (!scrolling->isVisibleTo(&window) || qobject_cast<const CandidateTable*>(scrolling)) continue;
                SCOPED_TRACE(scrolling->metaObject()->className());
                EXPECT_FALSE(scrolling->horizontalScrollBar()->isVisibleTo(&window));
                // A page wider than its viewport is cut at the side even when no scroll bar shows,
                // so the widths are compared as well. Scroll areas that hold no page widget have
                // nothing to compare.
                if (const auto* page = qobject_cast<const QScrollArea*>(scrolling); page && page->widget()) {
                    EXPECT_LE(page->widget()->width(), page->viewport()->width());
                }
            }
            testing::saveScreenshot(window, language, name + "-800x600");
        };
        check("narrow-not-scanned");
        // Only the state is switched; no scan is started, so the page stays in it for as long as
        // the check takes.
        testAccess(model).setScanState(State::scanning);
        check("narrow-scanning");
        testAccess(model).setScanState(State::finished);
        check("narrow-empty-results");
        // One recommended and one not recommended candidate, so both kinds are measured.
        testing::addToResults(model, {{.name = "Recommended cache", .bytes = 1'250'000'000, .recommended = true},
                                      {.name = "Old Project.logicx", .bytes = 5'000'000}});
        check("narrow-results");

        model.setSidebar(SidebarItem::putBack);
        // The page reads the Trash again as it shows; the rows come once it has.
        testing::settle();
        fillPutBack(model);
        check("narrow-put-back");
        const auto& page = static_cast<const QScrollArea&>(static_cast<MainWindow&>(window).currentScreen());
        // Without rows the check above would pass on an empty page and prove nothing about them.
        EXPECT_FALSE(page.widget()->findChildren<PutBackRow*>().empty());
        testAccess(model).setPuttingBack({});
    }
}

TEST(HistoryScreenshotTest, ReportsListedAndEmpty) {
    for (const std::string language : {"en", "ko"}) {
        ShellFixture shell({.language = language});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        model.setSidebar(SidebarItem::reports);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        testing::settle();
        testing::saveScreenshots(window, language, "reports-empty");

        const std::string reports = model.settingsStore()->reportsDirectory();
        fs::create_directories(reports);
        // Two names carry a stamp and a report ID, the third a stamp alone, so the list is shown
        // with both forms.
        for (const char* name : {"quill-moor-20261216-160500-BBBBBBBB-0000-4000-8000-000000000002.txt",
                                 "quill-moor-20261214-093000-AAAAAAAA-0000-4000-8000-000000000001.txt",
                                 "quill-moor-20261201-080000.txt"}) {
            std::ofstream(reports + "/" + name) << "report";
        }
        // The files were written without telling the model. Going to another page and back makes
        // Reports show anew, now with the files in its folder.
        model.setSidebar(SidebarItem::putBack);
        model.setSidebar(SidebarItem::reports);
        testing::settle();
        testing::saveScreenshots(window, language, "reports-listed");
    }
}

TEST(HistoryScreenshotTest, SpotlightAndItsConfirmation) {
    for (const std::string language : {"en", "ko"}) {
        // A fixture home alone is a validation run, which offers no rebuild: the confirmation
        // needs a helper the app may use.
        ShellFixture shell({.language = language, .adjust = [](Dependencies& services) {
                                services.helper = std::make_shared<testing::FakeHelper>();
                            }});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        model.setSidebar(SidebarItem::spotlight);
        auto& window = static_cast<MainWindow&>(shell.app->window());
        auto& screen = static_cast<SpotlightScreen&>(window.currentScreen());
        testing::settle();
        // Set after settling, so that loading started by showing the page does not overwrite the
        // injected values.
        testAccess(model).setSpotlightLoading(false);
        testAccess(model).setSpotlight({});
        testing::saveScreenshots(window, language, "spotlight-no-volumes");

        // The message, the running refresh and the volumes are set together, so one picture shows
        // all three.
        testAccess(model).setSpotlightMessage(L::model::spotlightRebuildRequested("Data"));
        testAccess(model).setSpotlightLoading(true);
        // The two volumes differ in every field shown: an internal root volume that is indexed and
        // has a measured size, and another that is not indexed and has none.
        testAccess(model).setSpotlight(
            {{.volume = {.mountPoint = "/", .name = "Macintosh HD", .isRootVolume = true, .isInternal = true},
              .indexingEnabled = true,
              .statusText = L::spotlight::statusEnabled(),
              .indexSize = ByteCount{2'345'000'000},
              .indexSizeNote = L::spotlight::indexSizeNoteMeasuredDirectly(),
              .observedActivity = L::spotlight::activityRunning(2)},
             {.volume = {.mountPoint = "/Volumes/Samples", .name = "Samples"},
              .indexingEnabled = false,
              .statusText = L::spotlight::statusDisabled(),
              .indexSize = std::nullopt,
              .indexSizeNote = L::spotlight::indexSizeNoteNoIndexFolder(),
              .observedActivity = L::spotlight::activityNone()}});
        QTest::qWait(50);
        testing::saveScreenshots(window, language, "spotlight-volumes");
        // Only the Spotlight source is braked; wholeVersion stays empty.
        shell.brake->setBrake(CleanupBrake{
            .wholeVersion = std::nullopt,
            .sources = {{ProviderID::spotlight, LocalizedMessage::verbatim("Spotlight rebuilds are paused.")}}});
        QTest::qWait(20);
        // Read after the wait, since the brake may have changed the height of the page and with it
        // the maximum.
        screen.verticalScrollBar()->setValue(screen.verticalScrollBar()->maximum());
        testing::saveScreenshots(window, language, "spotlight-braked-end");
        // The brake is lifted before the click below, because click() does nothing on a disabled
        // button.
        shell.brake->setBrake(std::nullopt);
        QTest::qWait(20);
        screen.verticalScrollBar()->setValue(0);

        screen.cards().front()->rebuildButton().click();
        // The sheet is there only once the button was clicked. It must open without blocking, or
        // the click would not return to these lines.
        SpotlightRebuildSheet& sheet = *screen.confirmation();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        testing::saveScreenshot(sheet, language, "spotlight-confirm");
        sheet.understoodBox().click();
        testing::saveScreenshot(sheet, language, "spotlight-confirm-ticked");
        // Leaves by Cancel, so the ticked box does not lead on to a rebuild.
        sheet.cancelButton().click();
    }
}

}  // namespace
}  // namespace qm
