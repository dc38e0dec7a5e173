/*
 * Builds one validation home, then launches a fresh shell on it for English and for Korean and
 * takes it through three screens in a fixed order. The first screen gets its names from a real
 * scan, the second from an always-keep entry added through the model, and the third from put-back
 * rows made by hand. At each stop the window's texts are checked for being read as markup before
 * the pictures are saved.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <QTest>

#include "app/ui/shell/MainWindow.h"
#include "support/CheckoutPaths.h"
#include "support/IsoTime.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/ShownText.h"
#include "tests/app/ui/support/ScreenFakes.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

// Names a person may well have: ones that look like markup, one with an escaped entity and one
// in Hangul.
const std::vector<std::string> namesOfNote{"Setup <b>v2 <s>OK.dmg", "a&lt;b&gt; installer.dmg",
                                           "설치 프로그램 <i>베타.dmg"};

// The validation home with those names in Downloads: each screen shows them as they are written,
// in both languages and at both sizes, for a person to look at.
TEST(MarkupNamesScreenshotTest, TheScreensShowTheNamesAsWritten) {
    testing::FixtureTree tree;
    const std::string home = tree.path("validation-home").string();
    // The script and home paths stand in single quotes, so spaces in them survive the shell; a
    // single quote inside either would end the quoting early.
    const std::string command = std::string("bash '") + QM_FIXTURE_HOME_SCRIPT + "' '" + home + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Each stream is a temporary that closes at the end of the statement, so the 8192 bytes are on
    // disk before a scan looks for them.
    for (const std::string& name : namesOfNote) std::ofstream(home + "/Downloads/" + name) << std::string(8192, 'x');

    for (const std::string language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        testing::ShellFixture shell({.language = language, .autoScanOnLaunch = true, .home = home});
        shell.showAndLaunch();
        AppModel& model = shell.model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.scanState() == AppModel::ScanState::finished; }, 120'000));
        model.setAlert(std::nullopt);
        auto& window = static_cast<MainWindow&>(shell.app->window());

        // The candidate's id is not known beforehand, so it is found by its location; the focus
        // key is that id with "c:" in front.
        for (const auto& [id, candidate] : model.results().candidates) {
            if (candidate.location == home + "/Downloads/" + namesOfNote.front()) model.setFocused("c:" + id.rawValue);
        }
        ASSERT_TRUE(model.focused().has_value());
        testing::settle();
        // Comparing with an empty list makes a failure print the offending texts, and as an
        // expectation it still lets the pictures be saved.
        EXPECT_EQ(testing::textsReadAsMarkup(window), std::vector<std::string>{});
        testing::saveScreenshots(window, language, "markup-review");

        bool kept = false;
        // The reason carries markup too, since it is free text shown beside the path.
        model.addAlwaysKeep(home + "/Downloads/" + namesOfNote.back(), "for the <b>band</b>", [&kept] { kept = true; });
        ASSERT_TRUE(QTest::qWaitFor([&kept] { return kept; }, 30'000));
        model.setAlert(std::nullopt);
        model.setSidebar(SidebarItem::protection);
        testing::settle();
        EXPECT_EQ(testing::textsReadAsMarkup(window), std::vector<std::string>{});
        testing::saveScreenshots(window, language, "markup-protection");

        model.setSidebar(SidebarItem::putBack);
        testing::settle();
        const Uuid report = Uuid::random();
        std::vector<TrashedItem> items;
        std::map<std::string, PutBackState> states;
        // Paired with the names by index, so the first name is ready, the second has its original
        // place occupied and the third is back in place. A name added above needs a state here.
        const PutBackState kinds[] = {PutBackState{PutBackState::Ready{}},
                                      PutBackState{PutBackState::OriginalOccupied{}},
                                      PutBackState{PutBackState::BackInPlace{}}};
        for (std::size_t index = 0; index < namesOfNote.size(); ++index) {
            const std::string& name = namesOfNote[index];
            items.push_back({.reportID = report,
                             .reportCreatedAt = testing::at("2026-12-16T09:00:00Z"),
                             .candidateID = CandidateID{"path:" + home + "/Downloads/<u>" + name},
                             .name = name,
                             .originalPath = home + "/Downloads/<u>/" + name,
                             .trashPath = home + "/.Trash/" + name,
                             .estimatedBytes = ByteCount{8192}});
            // The state is keyed by the id of the item just added, so it has to be read before the
            // items are moved into the model.
            states.emplace(items.back().id(), kinds[index]);
        }
        testAccess(model).setPutBackStates(std::move(states));
        testAccess(model).setTrashedItems(std::move(items));
        testing::settle();
        EXPECT_EQ(testing::textsReadAsMarkup(window), std::vector<std::string>{});
        testing::saveScreenshots(window, language, "markup-put-back");
    }
}

}  // namespace
}  // namespace qm
