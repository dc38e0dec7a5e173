/*
 * Checks the plug-in cleaning page, its status capsule, its selection bar and the parts of the
 * main window that follow them. Most tests use a bare frame: they hand scan events straight to the
 * cleaner model and read back what the widgets say. The rest open the app's whole window and let a
 * real scan run over a fixture home. The list and the running-host notices follow the model on
 * throttled timers, so a test either forces a rebuild through the frame or waits until the text
 * arrives. Texts are compared as the user reads them, which ties many expectations to the English
 * wording.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/ui/kit/SearchField.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plugins/PluginAccessCard.h"
#include "app/ui/plugins/PluginCleanerPage.h"
#include "app/ui/plugins/PluginFormatList.h"
#include "app/ui/plugins/PluginFormatListModel.h"
#include "app/ui/plugins/PluginFormatRowDelegate.h"
#include "app/ui/plugins/PluginFormatsPane.h"
#include "app/ui/plugins/PluginHostsPane.h"
#include "app/ui/plugins/PluginScanStatusPill.h"
#include "app/ui/plugins/PluginSelectionBar.h"
#include "app/ui/review/ScanStatusPill.h"
#include "app/ui/review/SelectionBar.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "core/plugins/PluginFolders.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "support/qt/Screenshot.h"
#include "tests/app/plugins/PluginTestHome.h"
#include "tests/app/ui/support/RecordingPathActions.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using ScanState = PluginCleanerModel::ScanState;

// The Plugin Cleaner's page as the main window shows it: its capsule above, its bar below, on a
// fixture home whose scan events the test hands in.
struct PluginPageFrame {
    // The initialisers rely on the order in which the members are declared: home comes first,
    // because the three widgets are built from its model and its cleaner.
    explicit PluginPageFrame(std::unique_ptr<Localizer> language = nullptr)
        : home({}, std::move(language)),
          pill(new PluginScanStatusPill(*home.cleaner, home.model().localizer())),
          page(new PluginCleanerPage(home.model(), *home.cleaner)),
          bar(new PluginSelectionBar(home.model(), *home.cleaner)) {
        // Adding the widgets to this layout makes them children of the window, which then deletes
        // them; the frame's own pointers own nothing.
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(8);
        column->addWidget(pill, 0, Qt::AlignLeft);
        // Only the page has a stretch factor, so it takes the height that the capsule and the bar
        // leave over.
        column->addWidget(page, 1);
        column->addWidget(bar);
        window.resize(1208, 836);
        // Watches the list model for as long as the frame lives. In Fatal mode a broken rule of
        // Qt's item models, such as rows inserted without notice, aborts the test program instead
        // of failing one expectation.
        tester = std::make_unique<QAbstractItemModelTester>(&list().listModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    PluginCleanerModel& cleaner() { return *home.cleaner; }
    // The event carries the generation the model holds at this moment, so it is handed in as part
    // of the current scan. No scan has to run: a test can send roots, bundles and hosts in
    // whatever order it needs.
    void send(PluginScanEvent::Root root) { cleaner().handle({std::move(root)}, cleaner().generation()); }
    void send(const Candidate& bundle) { cleaner().handle({PluginScanEvent::Bundle{bundle}}, cleaner().generation()); }
    void send(HostDetection hosts) {
        cleaner().handle({PluginScanEvent::Hosts{std::move(hosts)}}, cleaner().generation());
    }
    // Ends the made-up scan. Tests that tick bundles call it after their last bundle and before
    // they look at boxes and buttons.
    void finish() { cleaner().handle({PluginScanEvent::Finished{}}, cleaner().generation()); }
    PluginFormatList& list() { return page->formatsPane().list(); }
    // The rows as they are now, not at the next throttled rebuild.
    PluginFormatListModel& rows() {
        // Each call rebuilds, even when nothing has changed. A test about the throttled update
        // itself must therefore read the list's model directly, as showsTheModels does.
        list().listModel().rebuild();
        return list().listModel();
    }
    // The row is looked up after both rebuilds in the expression have run. It is dereferenced
    // without a check, so the format has to have a row in the list.
    const PluginFormatListModel::FormatRow& row(PluginFormat format) {
        return *rows().formatRow(rows().formatIndex(format));
    }
    // A failed ASSERT returns from this method only: the test is marked as failed but carries on
    // with a window that may not be exposed.
    void show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Declared first and so destroyed last: the widgets and the item model tester refer to its
    // models until they are gone.
    testing::PluginTestHome home;
    // Takes the capsule, the page and the bar with it when it is destroyed, which happens before
    // home goes.
    QWidget window;
    PluginScanStatusPill* pill;
    PluginCleanerPage* page;
    PluginSelectionBar* bar;
    // Declared last, so it is destroyed while the list model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The scope is user for every root, also for paths outside the home folder; the tests tell folders
// apart by format and path.
PluginScanEvent::Root rootOf(PluginFormat format, std::string path, LocationStatus status) {
    return {PluginRootCoverage{.root = {.format = format, .scope = PluginRootScope::user, .path = std::move(path)},
                               .status = std::move(status),
                               .notes = {}}};
}

// Zero items and bytes do not make a format's row say zero: a row's count comes from the bundles
// sent. In the first test the VST3 root reports 0 items and the row still reads "1 plug-in" after
// one bundle.
LocationStatus scanned() { return {LocationStatus::Scanned{.items = 0, .bytes = ByteCount{}}}; }
LocationStatus notPresent() { return {LocationStatus::NotPresent{}}; }
LocationStatus notScanned(const std::string& reason) {
    return {LocationStatus::NotScanned{LocalizedMessage::verbatim(reason)}};
}

// An audio host running, as the plug-in rules word it.
Restriction hostRunning(const std::string& host, std::int64_t pid) {
    // The exclusion holds the full sentence with the host's name and process number. The banner on
    // the page repeats that sentence after "Excluded — ".
    return Restriction{Restriction::Excluded{L::plugins::rulesProcessHostRunningOne(host, pid)}};
}

// Gives a bundle known architectures, which decide its row's wording: x86_64 alone makes it
// Intel-only, arm64 with x86_64 reads "Apple silicon + Intel". The root stays empty because these
// tests read folders from the root events.
PluginBundleSummary summaryOf(PluginFormat format, BinaryArchitectureSet architectures, std::string version) {
    PluginBundleInfo info;
    info.executable = "Synth";
    info.shortVersion = std::move(version);
    return {.format = format,
            .scope = PluginRootScope::user,
            .root = {},
            .info = info,
            .architectures = {BinaryArchitectures::Known{std::move(architectures)}}};
}

// Covers one outcome for each of four formats: all folders absent, folders unread or partly read,
// a folder read and found empty, and a folder with one bundle. The text is drawn from all roots of
// the format together, so VST2 and AAX get two roots each.
TEST(PluginFormatsPane, EachFormatCountsWhatItsFoldersHeld) {
    PluginPageFrame frame;
    const std::string home = frame.home.model().user().homeDirectory;
    // Before an event has arrived the count is a dash, which keeps "nothing known yet" apart from
    // "No plug-ins".
    EXPECT_EQ(frame.row(PluginFormat::vst3).count.toStdString(), "—");
    frame.send(rootOf(PluginFormat::vst2, "/Library/Audio/Plug-Ins/VST", notPresent()));
    frame.send(rootOf(PluginFormat::vst2, home + "/Library/Audio/Plug-Ins/VST", notPresent()));
    frame.send(rootOf(PluginFormat::aax, "/Library/Application Support/Avid/Audio/Plug-Ins",
                      notScanned("Not granted: choose the folder")));
    frame.send(rootOf(PluginFormat::aax, "/Library/Application Support/Avid/Audio/Plug-Ins (Unused)",
                      {LocationStatus::Partial{.items = 1, .bytes = ByteCount{}, .denied = 1}}));
    frame.send(rootOf(PluginFormat::au, home + "/Library/Audio/Plug-Ins/Components", scanned()));
    frame.send(rootOf(PluginFormat::vst3, frame.home.root(PluginFormat::vst3).path, scanned()));
    frame.send(frame.home.bundleCandidate(PluginFormat::vst3, "Synth"));

    EXPECT_EQ(frame.row(PluginFormat::vst2).count.toStdString(), "Not installed");
    // A partly read folder is not a read one.
    EXPECT_EQ(frame.row(PluginFormat::aax).count.toStdString(), "Not read");
    EXPECT_EQ(frame.row(PluginFormat::au).count.toStdString(), "No plug-ins");
    EXPECT_EQ(frame.row(PluginFormat::vst3).count.toStdString(), "1 plug-in · 1.00 kB");
    // Both folders are listed in the order they were sent, and the home folder is shortened to a
    // tilde. A folder that was merely absent gets no remark in brackets, unlike the AAX folders
    // below.
    EXPECT_EQ(frame.row(PluginFormat::vst2).folders.toStdString(),
              "/Library/Audio/Plug-Ins/VST  ·  ~/Library/Audio/Plug-Ins/VST");
    EXPECT_EQ(frame.row(PluginFormat::aax).folders.toStdString(),
              "/Library/Application Support/Avid/Audio/Plug-Ins (not granted)  ·  "
              "/Library/Application Support/Avid/Audio/Plug-Ins (Unused) (partly read)");
    // A format without bundles cannot be opened.
    frame.rows().toggleExpanded(frame.rows().formatIndex(PluginFormat::au));
    // The toggle has to leave the model's set of open formats untouched, not merely show no rows.
    EXPECT_FALSE(frame.cleaner().expanded().contains(PluginFormat::au));
}

TEST(PluginFormatsPane, BundleRowsTickSelectAllAndShowWhyOthersAreKept) {
    PluginPageFrame frame;
    // Universal and Old Intel have to be eligible for the counts and ticks below, so that Busy is
    // the one bundle kept, and kept for its running host.
    frame.home.releaseEveryFormat();
    Candidate universal = frame.home.bundleCandidate(PluginFormat::vst3, "Universal");
    universal.editRare().pluginSummary =
        summaryOf(PluginFormat::vst3, {BinaryArchitecture::arm64, BinaryArchitecture::x86_64}, "2.1");
    Candidate intel = frame.home.bundleCandidate(PluginFormat::vst3, "Old Intel");
    intel.editRare().pluginSummary = summaryOf(PluginFormat::vst3, {BinaryArchitecture::x86_64}, "1.0");
    // Gets no summary, unlike the other two, and is the bundle behind the "1 unknown" tag. Its
    // restriction also makes it the one missing from "2 of 3 eligible".
    Candidate busy = frame.home.bundleCandidate(PluginFormat::vst3, "Busy");
    busy.editRare().restrictions = {hostRunning("Ableton Live", 812)};
    for (const Candidate& bundle : {universal, intel, busy}) frame.send(bundle);
    frame.finish();

    const auto& vst3 = frame.row(PluginFormat::vst3);
    std::vector<std::string> tags;
    for (const auto& tag : vst3.tags) tags.push_back(tag.text.toStdString());
    EXPECT_EQ(tags, (std::vector<std::string>{"1 Intel-only", "1 unknown", "2 of 3 eligible"}));
    EXPECT_EQ(vst3.selectAll, CheckboxMark::off);
    // Each tag is painted, left to right, in a box that holds its own text and carries its own tooltip.
    const QModelIndex vst3Index = frame.rows().formatIndex(PluginFormat::vst3);
    // Asks the delegate for its geometry in a made-up row of 700 by 60 pixels, so no window has to
    // be shown or painted.
    const auto layout = frame.list().rowDelegate().formatLayout(QRect(0, 0, 700, 60), vst3Index);
    ASSERT_EQ(layout.tags.size(), vst3.tags.size());
    // The texts are measured at size 10, DemiBold, so the width check below holds for tags painted
    // in that same font.
    const QFontMetrics tagMetrics(Theme::systemFont(10, QFont::DemiBold));
    for (std::size_t tag = 0; tag < layout.tags.size(); ++tag) {
        SCOPED_TRACE(vst3.tags[tag].text.toStdString());
        EXPECT_GE(layout.tags[tag].rect.width(), tagMetrics.horizontalAdvance(vst3.tags[tag].text));
        EXPECT_EQ(layout.tags[tag].help, vst3.tags[tag].help);
        // The first tag has no left neighbour to compare with; each later one must start strictly
        // to the right of where the one before it ends.
        if (tag > 0) {
            EXPECT_GT(layout.tags[tag].rect.left(), layout.tags[tag - 1].rect.right());
        }
    }
    // The last tag must also end before the count text starts, or the two would be painted over
    // each other.
    EXPECT_LT(layout.tags.back().rect.right(), layout.count.left());

    frame.rows().toggleExpanded(frame.rows().formatIndex(PluginFormat::vst3));
    const QModelIndex format = frame.rows().formatIndex(PluginFormat::vst3);
    // Must be an ASSERT: the lines below dereference rows 0 to 2 without a check, so a wrong count
    // has to end the test here.
    ASSERT_EQ(frame.rows().rowCount(format), 3);
    const auto* first = frame.rows().bundleRow(frame.rows().index(0, 0, format));
    // Bundles are listed by name, not by arrival. They were sent as Universal, Old Intel, Busy and
    // stand as Busy (0), Old Intel (1), Universal (2), which the row numbers below depend on.
    EXPECT_EQ(first->name.toStdString(), "Busy");
    EXPECT_FALSE(first->selectable);
    EXPECT_EQ(first->reason.toStdString(), L::plugins::keptHostRunning().english);
    const auto* universalRow = frame.rows().bundleRow(frame.rows().index(2, 0, format));
    EXPECT_EQ(universalRow->architecture.toStdString(), "Apple silicon + Intel");
    EXPECT_FALSE(universalRow->intelOnly);
    EXPECT_TRUE(frame.rows().bundleRow(frame.rows().index(1, 0, format))->intelOnly);

    // Select all takes the two eligible ones; a kept row's click does nothing; a ticked row's untick.
    frame.rows().clickCheckbox(format);
    // Two ids for three rows: the format's box passes over Busy, and it still counts as fully on,
    // because only eligible bundles decide its mark.
    EXPECT_EQ(frame.cleaner().selection().selected, (std::set<CandidateID>{universal.id, intel.id}));
    EXPECT_EQ(frame.row(PluginFormat::vst3).selectAll, CheckboxMark::on);
    frame.rows().clickCheckbox(frame.rows().index(0, 0, format));
    EXPECT_FALSE(frame.cleaner().selection().contains(busy.id));
    // Universal was ticked through the format's box, so this click unticks it and leaves Old Intel
    // alone in the selection.
    frame.rows().clickCheckbox(frame.rows().index(2, 0, format));
    EXPECT_EQ(frame.cleaner().selection().selected, std::set<CandidateID>{intel.id});
    // One of the two eligible bundles is ticked, so the box is neither on nor off.
    EXPECT_EQ(frame.row(PluginFormat::vst3).selectAll, CheckboxMark::mixed);

    // A search that matches nothing keeps the counts and leaves the box to the lock or the minus.
    frame.cleaner().setSearch("zzz");
    EXPECT_EQ(frame.rows().rowCount(frame.rows().formatIndex(PluginFormat::vst3)), 0);
    // The size is the sum over all three bundles at 1.00 kB each, although the search leaves no
    // row to show.
    EXPECT_EQ(frame.row(PluginFormat::vst3).count.toStdString(), "3 plug-ins · 3.00 kB");
    // No value at all, which is different from off: with no matching row there is nothing the box
    // could tick.
    EXPECT_FALSE(frame.row(PluginFormat::vst3).selectAll.has_value());
}

// The row shows a shortened path while both menu entries have to act on the full one, so the test
// compares what reaches the path actions with the bundle's location.
TEST(PluginFormatsPane, ABundlesMenuRevealsAndCopiesItsFullPath) {
    PluginPageFrame frame;
    const Candidate bundle = frame.home.bundleCandidate(PluginFormat::clap, "Delay");
    frame.send(bundle);
    frame.cleaner().setExpanded({PluginFormat::clap});
    frame.show();
    auto actions = std::make_unique<testing::RecordingPathActions>();
    // The plain pointer is taken before ownership moves to the list and is used to read the
    // recordings afterwards; the list must keep this object until the test ends.
    auto* recorded = actions.get();
    frame.list().setPathActions(std::move(actions));
    const QModelIndex row = frame.rows().index(0, 0, frame.rows().formatIndex(PluginFormat::clap));
    // Makes sure the displayed path really is shortened. Otherwise the comparisons at the end
    // could pass with the displayed text being copied.
    ASSERT_EQ(frame.rows().bundleRow(row)->path.toStdString().front(), '~');
    const QPoint at = frame.list().rowRect(row).center();
    // The event needs the point twice: in the viewport's own coordinates, to find the row, and on
    // the screen, where a menu opens.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, frame.list().viewport()->mapToGlobal(at));
    // sendEvent delivers at once, so the menu can be asked for on the next line without a turn of
    // the event loop.
    QApplication::sendEvent(frame.list().viewport(), &event);
    QMenu* menu = frame.list().contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "Show in Finder");
    // Triggering the actions runs them without a click on the menu. The first reveals and the
    // second copies, which the two separate recordings below confirm.
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(recorded->revealed, std::vector<std::string>{bundle.location});
    EXPECT_EQ(recorded->copied, std::vector<std::string>{bundle.location});
}

TEST(PluginCleanerPage, TheAccessCardCountsTheFoldersRead) {
    PluginPageFrame frame;
    PluginAccessCard& card = frame.page->accessCard();
    EXPECT_EQ(card.summary().text().toStdString(), "Not scanned yet");
    // Five scanned folders and the partly read one make 6 read, the one that requires access is
    // the 1 not read, and the two absent ones count only towards the 9. A partly read folder
    // counts as read here, whereas the row of its format says "Not read".
    const std::vector<LocationStatus> statuses{scanned(),
                                               scanned(),
                                               scanned(),
                                               scanned(),
                                               scanned(),
                                               {LocationStatus::Partial{.items = 1, .bytes = ByteCount{}, .denied = 1}},
                                               {LocationStatus::AccessRequired{Permission::fullDiskAccess}},
                                               notPresent(),
                                               notPresent()};
    int folder = 0;
    for (const LocationStatus& status : statuses) {
        // The running number gives every folder its own path, from /Plug-Ins/0 to /Plug-Ins/8, so
        // that nine separate roots are counted.
        frame.send(rootOf(PluginFormat::vst3, "/Plug-Ins/" + std::to_string(folder++), status));
    }
    EXPECT_EQ(card.summary().text().toStdString(), "6 of 9 read · 1 not read");
    // The window is never shown in this test, so isVisible would be false for everything.
    // isVisibleTo asks whether the folders would show if the card did.
    EXPECT_FALSE(card.folders().isVisibleTo(&card));
    card.toggleButton().click();
    EXPECT_TRUE(card.folders().isVisibleTo(&card));
    EXPECT_EQ(card.toggleButton().text().toStdString(), "Hide");
}

TEST(PluginCleanerPage, TheLastRunSaysWhatMovedAndOffersPutBack) {
    PluginPageFrame frame;
    EXPECT_FALSE(frame.page->lastRunCard().isVisibleTo(frame.page));
    // Without a report path the card still appears, but its report button stays hidden.
    frame.cleaner().setLastRun(PluginCleanerModel::LastRun{.moved = 3, .notMoved = 2, .reportURL = std::nullopt});
    EXPECT_TRUE(frame.page->lastRunCard().isVisibleTo(frame.page));
    EXPECT_EQ(frame.page->lastRunText().text().toStdString(),
              "Moved 3 plug-ins to the Trash; 2 not moved. The space is freed when the Trash is emptied.");
    EXPECT_FALSE(frame.page->showReportButton().isVisibleTo(frame.page));
    // A count of one switches to the singular, and with nothing left behind the "not moved" part
    // of the sentence disappears.
    frame.cleaner().setLastRun(PluginCleanerModel::LastRun{.moved = 1, .notMoved = 0, .reportURL = "/r/report.json"});
    EXPECT_EQ(frame.page->lastRunText().text().toStdString(),
              "Moved 1 plug-in to the Trash. The space is freed when the Trash is emptied.");
    auto actions = std::make_unique<testing::RecordingPathActions>();
    auto* recorded = actions.get();
    // Has to happen before the click, so that the report's path is recorded and not handed to the
    // real path actions.
    frame.page->setPathActions(std::move(actions));
    frame.page->showReportButton().click();
    EXPECT_EQ(recorded->revealed, std::vector<std::string>{"/r/report.json"});
    // The button goes to the Put Back section; the test expects no more of it than the change in
    // the sidebar.
    frame.page->putBackButton().click();
    EXPECT_EQ(frame.home.model().sidebar(), SidebarItem::putBack);
}

TEST(PluginCleanerPage, ChoosingYourselfHidesTheHostsAndSaysWhatStaysKept) {
    PluginPageFrame frame;
    // The window is really shown, so the plain isVisible checks below mean what they say.
    frame.show();
    EXPECT_TRUE(frame.page->hostsPane().isVisible());
    EXPECT_TRUE(frame.page->formatsPane().emptyHint().isVisible());
    frame.page->manualModeButton().click();
    EXPECT_FALSE(frame.page->hostsPane().isVisible());
    EXPECT_FALSE(frame.page->formatsPane().emptyHint().isVisible());
    EXPECT_EQ(frame.page->keptFormatsLine().text().toStdString(), "No DAW is checked, so every format can be chosen.");
    // The other host is the one choice still in force when the formats are chosen by hand, and the
    // line switches from "every format" to what stays kept.
    frame.cleaner().setOtherHost(true);
    EXPECT_EQ(frame.page->keptFormatsLine().text().toStdString(), "Formats another host loads stay kept.");
    // Leads back to the DAW choices, so the hosts pane must be visible again before its boxes are
    // clicked.
    frame.page->editChoicesButton().click();
    EXPECT_TRUE(frame.page->hostsPane().isVisible());

    // A family box flips the family in the model; an unreadable folder says so over "none found".
    PluginHostsPane& hosts = frame.page->hostsPane();
    hosts.familyBox(DAWFamily::reaper).click();
    EXPECT_TRUE(frame.cleaner().choices().families.contains(DAWFamily::reaper));
    EXPECT_TRUE(hosts.familyBox(DAWFamily::reaper).isChecked());
    frame.send(HostDetection{.hosts = {},
                             .searched = {"/Applications"},
                             .unreadable = {{"/Users/a/Applications", "denied"}, {"/Applications", "denied"}}});
    // The folders are named in path order, not in the order they were sent, and the reason
    // "denied" is left out of the line.
    EXPECT_EQ(hosts.statusLine().text().toStdString(),
              "Detection is incomplete: /Applications, /Users/a/Applications could not be read.");

    // Choices that change in the settings (a reset, a save that failed) show at once.
    AppSettings settings = frame.home.model().settings();
    // Starts from the choices as they stand, so the two changes below are the only differences the
    // boxes have to follow.
    settings.pluginChoices = frame.cleaner().choices();
    settings.pluginChoices->families.erase(DAWFamily::reaper);
    settings.pluginChoices->otherHost = false;
    // Replaces the settings behind the page's back. No box was clicked, so the boxes can only be
    // right if they listen to the model.
    testAccess(frame.home.model()).setSettings(settings);
    EXPECT_FALSE(hosts.familyBox(DAWFamily::reaper).isChecked());
    EXPECT_FALSE(hosts.otherHostBox().isChecked());
}

// Bundle B arrives second but its notice sorts before A's, so B's must be the one on the banner. A
// page that showed the latest or the first arrival could not be told from a correct one if the
// bundles were sent the other way round or only one was sent.
TEST(PluginCleanerPage, OnlyTheFirstRunningHostIsShownAndCheckAgainWaitsForTheScan) {
    PluginPageFrame frame;
    Candidate first = frame.home.bundleCandidate(PluginFormat::vst3, "A");
    first.editRare().restrictions = {hostRunning("REAPER", 914)};
    Candidate second = frame.home.bundleCandidate(PluginFormat::vst3, "B");
    second.editRare().restrictions = {hostRunning("Ableton Live", 812)};
    frame.send(first);
    frame.send(second);
    // The notices follow a scan's bundles at most ten times a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.page->hostRunningBanner().isVisibleTo(frame.page); }, 30'000));
    // The notices sort by their text: the restriction's as the model words it.
    EXPECT_EQ(frame.page->hostRunningText().text().toStdString(),
              "Excluded — " + L::plugins::rulesProcessHostRunningOne("Ableton Live", 812).english);
    EXPECT_TRUE(frame.page->checkAgainButton().isEnabled());
    // This starts a real scan of the fixture home, and the button has to be disabled by the time
    // the click returns.
    frame.page->checkAgainButton().click();
    EXPECT_EQ(frame.cleaner().state(), ScanState::scanning);
    EXPECT_FALSE(frame.page->checkAgainButton().isEnabled());
    // Waits for that scan to end before the frame and its home are destroyed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.cleaner().isScanning(); }, 60'000));
}

// Review needs two things at once: at least one ticked plug-in and no plan flow in progress. The
// test changes one of them at a time and leaves the other alone.
TEST(PluginSelectionBar, TheBarFollowsTheTicksThePlanSheetAndTheScan) {
    PluginPageFrame frame;
    frame.home.releaseEveryFormat();
    const Candidate bundle = frame.home.bundleCandidate(PluginFormat::vst3, "Synth");
    frame.send(bundle);
    frame.finish();
    PluginSelectionBar& bar = *frame.bar;
    EXPECT_EQ(bar.summary().toStdString(), "No plug-ins selected");
    EXPECT_FALSE(bar.clearButton().isEnabled());
    EXPECT_FALSE(bar.reviewButton().isEnabled());

    frame.cleaner().toggleSelection(bundle);
    EXPECT_EQ(bar.summary().toStdString(), "1 plug-in selected · about 1.00 kB estimated");
    EXPECT_TRUE(bar.clearButton().isEnabled());
    EXPECT_TRUE(bar.reviewButton().isEnabled());
    // A plan in preparation blocks Review although the selection has not changed; clearing the
    // flow brings the button back without a new tick.
    testAccess(frame.home.model()).setFlow(PlanFlow{PlanFlow::Preparing{1}});
    EXPECT_FALSE(bar.reviewButton().isEnabled());
    testAccess(frame.home.model()).setFlow(std::nullopt);
    EXPECT_TRUE(bar.reviewButton().isEnabled());
    bar.clearButton().click();
    EXPECT_TRUE(frame.cleaner().selection().selected.empty());
}

TEST(PluginScanStatusPill, ThePillShowsTheScanAndCancelStopsIt) {
    PluginPageFrame frame;
    // These bundles are put in the fixture home for a real scan to find, unlike the candidates
    // other tests send as events.
    for (int bundle = 0; bundle < 40; ++bundle) {
        frame.home.addBundle(PluginFormat::vst3, "Synth " + std::to_string(bundle));
    }
    PluginScanStatusPill& pill = *frame.pill;
    EXPECT_EQ(pill.text().toStdString(), "Plug-ins not scanned yet");
    EXPECT_EQ(pill.symbol().symbol(), "music.note");
    EXPECT_FALSE(pill.cancelButton().isVisibleTo(&pill));

    // No event loop turns between this call and the cancel click, so the text can be expected to
    // read exactly "0 found" and the scan is still on.
    frame.cleaner().scan();
    EXPECT_EQ(pill.text().toStdString(), "Scanning plug-in folders… 0 found");
    EXPECT_TRUE(pill.progress().isVisibleTo(&pill));
    EXPECT_TRUE(pill.cancelButton().isVisibleTo(&pill));
    pill.cancelButton().click();
    // Cancelling is a request: the control is marked at once, while the model's state changes only
    // when the scan has wound down, hence the wait.
    EXPECT_TRUE(frame.cleaner().control()->isCancelled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.cleaner().isScanning(); }, 60'000));
    EXPECT_EQ(frame.cleaner().state(), ScanState::cancelled);
    EXPECT_EQ(pill.symbol().symbol(), "exclamationmark.triangle");
    // Only the beginning is compared, because how much was found before the scan stopped differs
    // from run to run.
    EXPECT_TRUE(pill.text().startsWith("Scan cancelled — partial results · "));
    EXPECT_FALSE(pill.cancelButton().isVisibleTo(&pill));
}

TEST(PluginFormatsPane, TheModelsSearchFocusRequestFocusesThePluginSearch) {
    PluginPageFrame frame;
    frame.show();
    QLineEdit& field = frame.page->formatsPane().searchField().field();
    EXPECT_FALSE(field.hasFocus());
    // The section is chosen first, so that the request for the search below finds the plug-in page
    // as the current one.
    frame.home.model().setSidebar(SidebarItem::pluginCleaner);
    frame.home.model().focusSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 30'000));
    // What is typed there is the model's search.
    QTest::keyClicks(&field, "syn");
    // The keys went to the field and the text is read from the model, which shows that the two are
    // connected.
    EXPECT_EQ(frame.cleaner().search(), "syn");
    // Lets a scan still under way finish before the frame is destroyed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.cleaner().isScanning(); }, 60'000));
}

// The main window with a real Plugin Cleaner on the fixture home.
testing::ShellFixture::Options withPluginCleaner(std::shared_ptr<PluginCleanerModel> cleaner,
                                                 const std::string& language = "en") {
    // The caller keeps its own share of the cleaner and can watch it from outside. The system root
    // is moved to a folder named "system" beside the fixture home, so the system-wide plug-in
    // folders are looked for there and the machine's installed plug-ins do not affect the result.
    return {.language = language, .pluginCleaner = cleaner, .adjust = [](Dependencies& services) {
                const std::filesystem::path home = services.user.homeDirectory;
                services.pluginLocations.systemRoot = (home.parent_path() / "system").string();
            }};
}

// The app's window on a real Plugin Cleaner, shown and launched.
struct PluginShell {
    // The window is up and launched once this returns, but the page is not open: each test chooses
    // the section itself, after whatever it has to prepare.
    PluginShell() { shell.showAndLaunch(); }
    // The cast is to a reference, so a window of another type throws instead of giving a null
    // pointer.
    MainWindow& window() { return dynamic_cast<MainWindow&>(shell.app->window()); }

    // Declared before the shell, whose initialiser uses it. The machine is fixed as Apple silicon
    // with one system version, so verdicts on architectures do not depend on where the test runs.
    std::shared_ptr<PluginCleanerModel> cleaner = std::make_shared<PluginCleanerModel>(
        MachineDescription{.isAppleSilicon = true, .osVersion = "14.4", .systemName = {}, .processor = {}});
    testing::ShellFixture shell{withPluginCleaner(cleaner)};
};

TEST(PluginCleanerPage, FindGoesToThePluginSearchAndEveryControlIsReachedAndNamed) {
    PluginShell app;
    const auto& cleaner = app.cleaner;
    MainWindow& window = app.window();
    app.shell.model().setSidebar(SidebarItem::pluginCleaner);
    // scannedAt is empty until a scan has been completed, so this waits for the scan that opening
    // the page starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleaner->scannedAt().has_value(); }, 60'000));
    auto* page = dynamic_cast<PluginCleanerPage*>(&window.currentScreen());
    ASSERT_NE(page, nullptr);
    // The window has two capsules and two bars. On this page the plug-in pair must show and the
    // general pair must be hidden, never both.
    EXPECT_FALSE(window.scanPill().isVisible());
    ASSERT_NE(window.pluginScanPill(), nullptr);
    EXPECT_TRUE(window.pluginScanPill()->isVisible());
    EXPECT_TRUE(window.pluginSelectionBar()->isVisible());
    EXPECT_FALSE(window.selectionBar().isVisible());

    // Focus and shortcuts work only in an active window, so both checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // problems found.
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{});
    // Qt maps ControlModifier to the Command key on macOS, so this is Command-F there.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->formatsPane().searchField().field().hasFocus(); }, 30'000));
}

// The page in the app's window after a scan of an empty home, in both languages: its texts, the
// capsule's and the bar's fit.
TEST(PluginCleanerPage, TheWindowWithThePageFitsItsTexts) {
    // The language is fixed when the fixture is built, so each language gets a window and a
    // cleaner of its own.
    for (const std::string language : {"en", "ko"}) {
        auto cleaner = std::make_shared<PluginCleanerModel>(
            MachineDescription{.isAppleSilicon = true, .osVersion = "14.4", .systemName = {}, .processor = {}});
        testing::ShellFixture shell(withPluginCleaner(cleaner, language));
        shell.showAndLaunch();
        shell.model().setSidebar(SidebarItem::pluginCleaner);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cleaner->scannedAt().has_value(); }, 60'000));
        // The pictures end at the smaller size, where texts are likeliest to be cut.
        testing::saveScreenshots(shell.app->window(), language, "plugins-window");
        EXPECT_EQ(testing::clippedTexts(shell.app->window()), std::vector<std::string>{}) << language;
    }
}

// Tab enters the two modes at the chosen one: a mode chosen before the page shows, and the DAWs
// again after Choose yourself was clicked.
TEST(PluginCleanerPage, TabEntersTheModesAtTheChosenOne) {
    PluginShell app;
    MainWindow& window = app.window();
    // Set before the page exists, so the page has to take the chosen mode from the model while it
    // is built, with no click to guide it.
    app.cleaner->setMode(PluginChoiceMode::manual);
    app.shell.model().setSidebar(SidebarItem::pluginCleaner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.cleaner->scannedAt().has_value(); }, 60'000));
    auto& page = dynamic_cast<PluginCleanerPage&>(window.currentScreen());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{}) << "chosen before";

    QTest::mouseClick(&page.dawModeButton(), Qt::LeftButton);
    QTest::mouseClick(&page.manualModeButton(), Qt::LeftButton);
    // Checks the DAW mode's button without a click on it. Tab must follow the mode that is chosen,
    // not the button that was last pressed.
    QTest::mouseClick(&page.editChoicesButton(), Qt::LeftButton);
    ASSERT_TRUE(page.dawModeButton().isChecked());
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{}) << "the DAWs again";
}

// The toolbar's scan button follows the plug-in scan while the page stays shown: its text, whether
// it may be pressed and its help.
TEST(PluginCleanerPage, TheToolbarsScanButtonFollowsThePluginScan) {
    PluginShell app;
    const auto& cleaner = app.cleaner;
    testing::ShellFixture& shell = app.shell;
    ThemedButton& button = app.window().scanButton();
    // The first visit starts the scan.
    shell.model().setSidebar(SidebarItem::pluginCleaner);
    // The scan is already running at this point: the button keeps its first-time wording until a
    // scan has been completed, and is disabled meanwhile.
    EXPECT_EQ(button.text().toStdString(), "Scan Plug-ins");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip().toStdString(), L::plugins::toolbarScanHelpScan().english);

    ASSERT_TRUE(QTest::qWaitFor([&] { return cleaner->scannedAt().has_value(); }, 60'000));
    EXPECT_EQ(button.text().toStdString(), "Rescan Plug-ins");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.toolTip().toStdString(), L::plugins::toolbarScanHelpRescan().english);

    // Unreadable settings disable the button although no scan is running, and the help gives that
    // reason. Clearing the problem must enable it again without leaving the page.
    testAccess(shell.model()).setSettingsProblem(LocalizedMessage::verbatim("unreadable"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip().toStdString(), L::plugins::toolbarScanHelpSettingsUnreadable().english);
    testAccess(shell.model()).setSettingsProblem(std::nullopt);
    EXPECT_TRUE(button.isEnabled());
}

// The page in each state a person looks at, in English and Korean.
// The rows follow now, and the layouts and the scroll bars follow them.
void settle(PluginPageFrame& frame) {
    frame.rows();
    // Several turns, because handling one layout request can post further ones: new rows resize
    // the content, which can bring in or remove a scroll bar, which resizes the content again.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

// Ticking a DAW changes how tall the page is (the formats pane's hint goes, the rows' reasons
// change): the page keeps its width whether or not that takes it past the window's bottom.
TEST(PluginCleanerPage, TickingADAWKeepsThePageAsWide) {
    for (const std::string language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        PluginPageFrame frame(testing::bundleLocalizer(language));
        frame.show();
        QWidget& content = *frame.page->widget();
        QCheckBox& bitwig = frame.page->hostsPane().familyBox(DAWFamily::bitwigStudio);
        // Tall enough for the whole page, so both heights are measured without the window's bottom
        // playing a part.
        frame.window.resize(1208, 3000);
        settle(frame);
        // The height that the capsule, the bar and the spacing take from the window; adding it to
        // a page height gives the window height that would just fit it.
        const int around = frame.window.height() - frame.page->viewport()->height();
        const int unticked = content.sizeHint().height();
        bitwig.click();
        settle(frame);
        const int ticked = content.sizeHint().height();
        // With equal heights no window bottom could lie between them and the widths below would
        // prove nothing. For example, pages of 900 and 1000 with 100 around them give a window of
        // 1050 and a viewport of 950, which holds one page but not the other.
        ASSERT_NE(ticked, unticked);
        // A window whose bottom lies between the two heights.
        frame.window.resize(1208, around + (ticked + unticked) / 2);
        settle(frame);
        // Measured with the DAW ticked. The next click unticks it and the one after ticks it
        // again, so the width is compared across the change in both directions.
        const int width = content.width();
        bitwig.click();
        settle(frame);
        EXPECT_EQ(content.width(), width);
        bitwig.click();
        settle(frame);
        EXPECT_EQ(content.width(), width);
    }
}

// As narrow as an 800 pixel window leaves it, the page does not run past its right edge: the
// formats pane goes under the DAWs; wider, it is beside them again.
TEST(PluginCleanerPage, OnANarrowWindowTheFormatsGoUnderTheDAWs) {
    for (const std::string language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        PluginPageFrame frame(testing::bundleLocalizer(language));
        frame.show();
        // Puts both panes in the viewport's coordinates, so their edges can be compared with it
        // and with each other whatever widgets they are nested in.
        const auto within = [&frame](const QWidget& widget) {
            return QRect(widget.mapTo(frame.page->viewport(), QPoint(0, 0)), widget.size());
        };
        frame.window.resize(560, 560);
        settle(frame);
        const QRect view = frame.page->viewport()->rect();
        // Content no wider than the viewport leaves nothing to scroll sideways; the two right
        // edges below check that the panes keep within it as well.
        EXPECT_LE(frame.page->widget()->width(), view.width());
        const QRect hosts = within(frame.page->hostsPane());
        const QRect formats = within(frame.page->formatsPane());
        EXPECT_LE(hosts.right(), view.right());
        EXPECT_LE(formats.right(), view.right());
        EXPECT_GT(formats.top(), hosts.bottom());

        frame.window.resize(1208, 836);
        settle(frame);
        // Equal tops mean the panes are side by side again, so the switch has to work in both
        // directions within one page's life.
        EXPECT_EQ(within(frame.page->formatsPane()).top(), within(frame.page->hostsPane()).top());
    }
}

// Each format row's texts and the bundles under it, as the list holds them.
std::vector<std::string> shownRows(const PluginFormatListModel& rows) {
    // Flattens the list into lines to compare: one for each format with its name, count and "open"
    // or "closed", then the ids of its bundles. Ticks and tags are not included, so lists that
    // differ only in those compare as equal.
    std::vector<std::string> shown;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const PluginFormatListModel::FormatRow& format = *rows.formatRow(rows.index(row, 0));
        shown.push_back(format.name.toStdString() + " " + format.count.toStdString() + " " +
                        (format.expanded ? "open" : "closed"));
        for (const PluginFormatListModel::BundleRow& bundle : format.bundles) shown.push_back(bundle.id.rawValue);
    }
    return shown;
}

// Whether the page shows what the models hold now: its list and its notices follow a scan's
// bundles on their own throttled timers.
bool showsTheModels(PluginPageFrame& frame) {
    // Built on the spot from the same models, so it holds what the page's list should arrive at.
    PluginFormatListModel fresh(frame.home.model(), frame.cleaner());
    const std::vector<std::string> notices = frame.cleaner().runningHostNotices();
    // Reads the page's list model directly and not through frame.rows(), which would rebuild it
    // and make the comparison hold at once. With no notice the banner's text has to be empty.
    return shownRows(frame.list().listModel()) == shownRows(fresh) &&
           frame.page->hostRunningText().text().toStdString() == (notices.empty() ? "" : notices.front());
}

TEST(PluginCleanerPage, Screenshots) {
    for (const std::string language : {"en", "ko"}) {
        PluginPageFrame frame(testing::bundleLocalizer(language));
        frame.show();
        const auto save = [&](const std::string& name) {
            // Waits for the page's own timers to catch up, so a picture does not show a state from
            // before the last events. A failure leaves only this lambda, and the later states are
            // still tried.
            ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheModels(frame); }, 30'000)) << name;
            for (const QSize size : {QSize(1208, 836), QSize(968, 616)}) {
                frame.window.resize(size);
                // Gives the layouts time to settle after the resize. The smaller size comes last,
                // so the window stays at 968 by 616 between two saves.
                QTest::qWait(50);
                testing::saveScreenshot(
                    frame.window, language,
                    "plugins-" + name + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            }
        };
        save("not-scanned");

        PluginCleanerModel& cleaner = frame.cleaner();
        const std::string home = frame.home.model().user().homeDirectory;
        // Bitwig Studio is documented not to load AU: those plug-ins may go, the others stay.
        DetectedHost bitwig{.family = DAWFamily::bitwigStudio,
                            .name = "Bitwig Studio",
                            .appPath = "/Applications/Bitwig Studio.app",
                            .bundleIdentifier = "com.bitwig.BitwigStudio",
                            .version = "5.2",
                            .isEstablished = true};
        // Sent before the bundles, so that the choice of formats already rests on a detected host
        // when the rows appear.
        frame.send(
            HostDetection{.hosts = {bitwig}, .searched = {"/Applications", home + "/Applications"}, .unreadable = {}});
        for (PluginFormat format : {PluginFormat::vst2, PluginFormat::vst3, PluginFormat::au, PluginFormat::clap}) {
            frame.send(rootOf(format, frame.home.root(format).path, scanned()));
        }
        frame.send(rootOf(PluginFormat::aax, "/Library/Application Support/Avid/Audio/Plug-Ins", notPresent()));
        std::vector<Candidate> bundles;
        for (const auto& [format, name] :
             std::vector<std::pair<PluginFormat, std::string>>{{PluginFormat::au, "Space Echo"},
                                                               {PluginFormat::au, "Valhalla Room"},
                                                               {PluginFormat::au, "Old Chorus"},
                                                               {PluginFormat::vst2, "Legacy Synth"},
                                                               {PluginFormat::vst3, "Serum"},
                                                               {PluginFormat::clap, "Surge XT"}}) {
            // The order of the table is the order of the bundles vector, which the indices 0 and 2
            // further down rely on. One name is given x86_64 alone, so the pictures include an
            // Intel-only row.
            Candidate bundle = frame.home.bundleCandidate(format, name);
            bundle.editRare().pluginSummary = summaryOf(
                format,
                name == "Old Chorus" ? BinaryArchitectureSet{BinaryArchitecture::x86_64}
                                     : BinaryArchitectureSet{BinaryArchitecture::arm64, BinaryArchitecture::x86_64},
                "1.4.2");
            bundles.push_back(bundle);
        }
        for (const Candidate& bundle : bundles) frame.send(bundle);
        frame.finish();
        cleaner.setExpanded({PluginFormat::vst3, PluginFormat::au});
        // Entries 0 and 2 are both AU, the format the detected host leaves free, and 2 is the
        // Intel-only one. A new entry at the top of the table would shift both.
        cleaner.toggleSelection(bundles[0]);
        cleaner.toggleSelection(bundles[2]);
        frame.page->accessCard().toggleButton().click();
        save("scanned");
        // Further down: the eligible AU bundles, two of them ticked, and the Intel-only one.
        frame.page->verticalScrollBar()->setValue(frame.page->verticalScrollBar()->maximum());
        save("scanned-bundles");
        // Back to the top, where the banner and the card of the next two states are.
        frame.page->verticalScrollBar()->setValue(0);

        Candidate busy = frame.home.bundleCandidate(PluginFormat::au, "Busy Reverb");
        busy.editRare().restrictions = {hostRunning("Ableton Live", 812)};
        // Sent after the scan was finished, under the same generation, so it joins the bundles
        // already listed instead of starting a new set.
        frame.send(busy);
        frame.page->accessCard().toggleButton().click();
        save("host-running");

        // Reports the two ticked bundles as a finished run would. The 3 and 2 on the card are
        // handed in separately and are not counted from these ids.
        cleaner.applyRunResults({bundles[0].id, bundles[2].id});
        cleaner.clearSelection();
        cleaner.setLastRun(PluginCleanerModel::LastRun{.moved = 3, .notMoved = 2, .reportURL = "/r/report.json"});
        save("after-move");
    }
}

}  // namespace
}  // namespace qm
