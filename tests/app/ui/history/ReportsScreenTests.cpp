/*
 * Runs the reports screen against real files: a test writes them into the reports directory of a
 * fixture model, shows the screen, then reads its rows or clicks their buttons. What a click leads
 * to is read from the recording workspace, as lists of opened and revealed paths. The rule for
 * which files may be opened is also tested directly through isOpenableReport, one kind of file at
 * a time. The order counts: files are written first and the screen shown afterwards, because its
 * rows come from the listing made on showing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QTest>

#include "app/ui/history/ReportOpener.h"
#include "app/ui/history/ReportsScreen.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/settings/SettingsStore.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Members are built in the order written and destroyed in reverse, so the screen goes before the
// workspace and model it was given. Moving screen further up would hand it references to objects
// not yet built.
class ReportsScreenTest : public ::testing::Test {
protected:
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    testing::RecordingWorkspace workspace;
    ReportsScreen screen{model, workspace};
    const std::string folder = model.settingsStore()->reportsDirectory();

    // An ofstream does not create missing directories and fails without an exception, so write()
    // depends on the folder being there first.
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { testing::settle(); }

    std::string write(const std::string& name) {
        const std::string path = folder + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before the path is returned.
        std::ofstream(path) << "report";
        return path;
    }
    void show() {
        screen.resize(1000, 700);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        testing::settle();
    }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as the
    // names.
    QStringList names() const {
        QStringList names;
        for (const auto& row : screen.rows()) names << row.name->text();
        return names;
    }
};

TEST_F(ReportsScreenTest, ListsTheReportsFolderNewestFirstEachTimeItIsShown) {
    show();
    EXPECT_TRUE(screen.emptyLabel().isVisibleTo(&screen));
    EXPECT_EQ(screen.emptyLabel().text(), "No removals yet.");
    EXPECT_TRUE(screen.rows().empty());

    // The .txt and .json of one report must become a single row without an extension. The undated
    // note is written after report AAAA yet expected below it, so the order is not simply that of
    // writing.
    write("quill-moor-20261216-090000-AAAA.txt");
    write("quill-moor-20261216-090000-AAAA.json");
    write("notes from a friend.txt");
    write("quill-moor-20261217-100000-BBBB.txt");
    screen.hide();
    show();
    EXPECT_EQ(names(), (QStringList{"quill-moor-20261217-100000-BBBB", "quill-moor-20261216-090000-AAAA",
                                    "notes from a friend"}));
    EXPECT_FALSE(screen.emptyLabel().isVisibleTo(&screen));
    // A long name wraps rather than losing letters.
    EXPECT_TRUE(screen.rows().front().name->wordWrap());
}

TEST_F(ReportsScreenTest, OpenHandsOnlyAReportFileToTheWorkspaceAndRevealShowsIt) {
    const std::string swapped = write("quill-moor-20261217-100000-BBBB.txt");
    const std::string report = write("quill-moor-20261216-090000-AAAA.txt");
    show();
    ASSERT_EQ(screen.rows().size(), 2u);
    // Replaced by a link while listed: it stays listed, and is not opened.
    fs::remove(swapped);
    fs::create_symlink(report, swapped);
    // Row 0 is BBBB, the newer name, which is now a link to the other report. It is clicked first,
    // so a wrong opening would add a second path to workspace.opened.
    screen.rows()[0].open->click();
    screen.rows()[1].open->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.opened.empty(); }, 30'000));
    testing::settle();
    EXPECT_EQ(workspace.opened, std::vector<std::string>{report});
    screen.rows()[1].reveal->click();
    EXPECT_EQ(workspace.revealed, std::vector<std::string>{report});
}

TEST_F(ReportsScreenTest, OnlyARegularTextFileOfThisUserInTheReportsFolderIsOpened) {
    const std::string elsewhere = fixture.tree.folder("elsewhere").string();
    std::ofstream(elsewhere + "/stray.txt") << "x";
    // Each make runs when the loop reaches its case, and the files of earlier cases stay in the
    // folder. Names must therefore differ between cases: creating a link or directory over an
    // existing name throws.
    const struct {
        const char* name;
        std::function<std::string()> make;
        bool opened;
    } cases[] = {
        {"regular report", [&] { return write("r.txt"); }, true},
        {"link to a report",
         [&] {
             fs::create_symlink(write("target.txt"), folder + "/link.txt");
             return folder + "/link.txt";
         },
         false},
        {"link to a file elsewhere",
         [&] {
             fs::create_symlink(elsewhere + "/stray.txt", folder + "/away.txt");
             return folder + "/away.txt";
         },
         false},
        {"folder",
         [&] {
             fs::create_directory(folder + "/dir.txt");
             return folder + "/dir.txt";
         },
         false},
        {"named pipe",
         [&] {
             ::mkfifo((folder + "/pipe.txt").c_str(), 0600);
             // Nothing opens this pipe for writing, so a check that opened it for reading in the
             // ordinary blocking way would hang instead of answering.
             return folder + "/pipe.txt";
         },
         false},
        {"not plain text", [&] { return write("r.json"); }, false},
        {"outside the folder", [&] { return elsewhere + "/stray.txt"; }, false},
        {"below the folder",
         [&] {
             fs::create_directory(folder + "/sub");
             std::ofstream(folder + "/sub/r.txt") << "x";
             return folder + "/sub/r.txt";
         },
         false},
        {"another user's",
         [&] {
             const std::string path = write("theirs.txt");
             // Giving a file to another user takes root privileges, so this case needs the tests
             // to run with them.
             EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0);
             return path;
         },
         false},
        {"missing", [&] { return folder + "/gone.txt"; }, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(isOpenableReport(folder, test.make()), test.opened);
    }
}

TEST_F(ReportsScreenTest, KeyboardReachesEveryControlAndEachHasAName) {
    write("quill-moor-20261216-090000-AAAA.txt");
    write("quill-moor-20261217-100000-BBBB.txt");
    show();
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the problems found.
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(screen), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm
