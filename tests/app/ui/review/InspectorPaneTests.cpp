/*
 * Drives an AppModel and checks that the inspector pane beside the review table follows it. The
 * fixture puts a pane in a shown window; a test stores a candidate in the results, points the
 * model's focus at it, and then reads the pane's state, texts, geometry or pictures. Clicks on the
 * pane's buttons go the other way and must reach the model or the recording path actions. Qt lays
 * out new blocks through posted events, so tests that measure or draw the column let those events
 * run first. The same fixture, given a language, also takes the screenshots.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/HeadingLabel.h"
#include "app/ui/kit/KeyValueRow.h"
#include "app/ui/kit/MiddleElidedLabel.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/AlwaysKeepDialog.h"
#include "app/ui/review/InspectorPane.h"
#include "core/model/ProviderIDs.h"
#include "support/DeletionMethods.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "support/qt/Screenshot.h"
#include "support/qt/ShownText.h"
#include "support/qt/WidgetWarnings.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/review/InspectorTestFacts.h"
#include "tests/app/ui/support/RecordingPathActions.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm {
namespace {

using namespace testing::inspector;
using testing::RecordingPathActions;

// The texts of the pane's column drawn lower than their lines need at the width they have, or
// than the lines they are capped at. Paths elide in their width by design, so widths are not
// checked.
std::vector<std::string> squeezedTexts(InspectorPane& pane) {
    std::vector<std::string> squeezed;
    for (QLabel* label : pane.scrollArea().widget()->findChildren<QLabel*>()) {
        // A label that is not shown keeps whatever geometry it had before, and an empty one has no
        // text to cut, so neither may count as squeezed.
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // A wrapping label is asked what it needs at the width it really got; for a single line
        // the size hint is enough. The maximum height caps the need: a label limited to 40 whose
        // text would take 60 passes at 40 and is reported at 39.
        const int needed = std::min(label->maximumHeight(), label->wordWrap() ? label->heightForWidth(label->width())
                                                                              : label->sizeHint().height());
        if (label->height() < needed) {
            // An entry such as "Some text: 16 of 32 at 200" gives the height the label has, the
            // height it needs and its width. An empty list means the column is whole.
            squeezed.push_back(label->text().toStdString() + ": " + std::to_string(label->height()) + " of " +
                               std::to_string(needed) + " at " + std::to_string(label->width()));
        }
    }
    return squeezed;
}

// The pane in a window of the review frame's column: 380 wide, as tall as the main window.
class InspectorPaneTest : public ::testing::Test {
protected:
    // The language picks the localizer the model is built with, and is kept to tell the
    // screenshots of the languages apart. Adding the pane to the layout makes the window its
    // parent, so the window deletes it.
    explicit InspectorPaneTest(const std::string& language = "en")
        : fixture(testing::bundleLocalizer(language)), language_(language) {
        auto* layout = new QVBoxLayout(&window);
        // Without this the layout's default margins would take their share of the 380, and the
        // pane would be narrower than the column it is tested for.
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new InspectorPane(model, actions);
        layout->addWidget(pane);
        window.resize(380, 760);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A candidate in the results, focused.
    Candidate focus(Candidate candidate) {
        // The results must hold the candidate before the focus names it: an id with no candidate
        // behind it gives the empty state. The candidate is handed back so that a test can build
        // it in the call and still use its id.
        model.updateResults([&](ScanResults& results) { results.update(candidate); });
        model.setFocused("c:" + candidate.id.rawValue);
        return candidate;
    }
    // The location and the path in the kind are set to the same text, so the path that is shown
    // and the path that is acted on agree. A test that needs something other than a path replaces
    // the kind afterwards.
    Candidate at(const std::string& location) {
        Candidate candidate = testing::reviewCandidate({.name = "Cache folder"});
        candidate.location = location;
        candidate.kind = CandidateKind{CandidateKind::Path{location}};
        return candidate;
    }
    // An archive copy of a recording: its comparison makes the column taller than a short pane.
    Candidate duplicateCopy() {
        Candidate copy = at(home + "/Music/Archive/Take 3.wav");
        // The digest is 64 characters, as long as a SHA-256 written in hexadecimal, so it takes up
        // as much of the column as a real one.
        copy.editRare().duplicate = duplicateOf(home + "/Music/Sessions/Take 3.wav", std::string(64, 'a'),
                                                {"Modification dates differ.", "Extended attributes differ."}, 1);
        return copy;
    }
    // Goes through the button rather than the dialog, so a disabled button fails here. Tests keep
    // using the first reference after a later press, which relies on the pane opening the same
    // dialog again.
    AlwaysKeepDialog& pressAlwaysKeep() {
        QTest::mouseClick(&pane->alwaysKeepButton(), Qt::LeftButton);
        EXPECT_NE(pane->keepDialog(), nullptr);
        EXPECT_TRUE(pane->keepDialog()->isVisible());
        return *pane->keepDialog();
    }
    // The entry need not be in the model's list when the click returns, so the list is polled
    // while events run. The result is false if the count is not reached within 30 seconds; callers
    // assert on it, since they index the list next.
    bool waitForExclusions(std::size_t count) {
        return QTest::qWaitFor([&] { return model.exclusions().size() == count; }, 30'000);
    }
    void screenshot(const std::string& name) {
        // Gives the posted layout events time to run. The picture is saved before the check, so
        // there is one to look at even when a text turns out squeezed.
        QTest::qWait(20);
        testing::saveScreenshot(window, language_, "inspector-" + name);
        EXPECT_EQ(squeezedTexts(*pane), std::vector<std::string>{}) << name;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window takes the pane down while the actions and the model that the pane was given still
    // exist.
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    // Paths are built under the model's own home folder, which is what lets the pane and the
    // dialog shorten them to "~".
    const std::string home = model.user().homeDirectory;
    RecordingPathActions actions;
    QWidget window;
    InspectorPane* pane = nullptr;
    std::string language_;
};

// A focus id is a prefix and an id: "c:" for a candidate, "provider:" for a source. An id that
// matches nothing brings back the hint, whichever prefix it has, and case counts:
// "provider:docker" shows a source and "provider:Docker" does not.
TEST_F(InspectorPaneTest, FollowsTheFocusBetweenCandidateSourceAndHint) {
    EXPECT_EQ(pane->state(), InspectorPane::State::empty);
    EXPECT_EQ(pane->emptyText().text().toStdString(),
              "Select an item to see why it is here and what removing it would do.");
    focus(at(home + "/Library/Caches/x"));
    EXPECT_EQ(pane->state(), InspectorPane::State::candidate);
    model.setFocused("provider:docker");
    EXPECT_EQ(pane->state(), InspectorPane::State::source);
    model.setFocused("provider:Docker");
    EXPECT_EQ(pane->state(), InspectorPane::State::empty);
    model.setFocused("c:gone");
    EXPECT_EQ(pane->state(), InspectorPane::State::empty);
}

// Qt reports a negative widget size as a warning message, so the test listens for warnings while
// the hint, a candidate and a source are each resized. The recorder has to exist before the first
// resize to hear them.
TEST_F(InspectorPaneTest, ResizingEveryStateGivesTheColumnNoNegativeHeight) {
    const testing::WidgetWarnings warnings;
    window.resize(400, 700);
    // A wait of 0 ms still runs the events already posted, so this size is laid out before the
    // next change arrives. Without it several resizes could be handled as one.
    QTest::qWait(0);
    focus(at(home + "/Library/Caches/x"));
    window.resize(420, 720);
    QTest::qWait(0);
    model.setFocused("provider:docker");
    window.resize(380, 760);
    QTest::qWait(0);
    EXPECT_EQ(warnings.recorded(), std::vector<std::string>{});
}

// Opens the dialog three times and leaves it by Cancel, by Return in the note, and by the Keep
// button. A note is stored character for character, so two spaces stay two spaces, while an
// untouched field is stored as no note at all.
TEST_F(InspectorPaneTest, AlwaysKeepAsksWithANoteKeptAsTypedAndStartsEmptyEachTime) {
    focus(at(home));
    AlwaysKeepDialog& dialog = pressAlwaysKeep();
    EXPECT_EQ(dialog.messageLabel().text().toStdString(),
              "~ will be protected from now on and never offered for removal. The entry stays even if the item "
              "disappears.");
    // Return presses a Qt dialog's default button, so Keep has to hold that place and Cancel must
    // not.
    EXPECT_TRUE(dialog.keepButton().isDefault());
    EXPECT_FALSE(dialog.cancelButton().isDefault());
    EXPECT_EQ(dialog.noteField().placeholderText().toStdString(), "Note (optional)");

    QTest::keyClicks(&dialog.noteField(), "mixes");
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // This press also reopens the dialog, and the lines below go on typing into it.
    EXPECT_TRUE(pressAlwaysKeep().noteField().text().isEmpty()) << "cancel empties the note";

    // Two spaces show that the note is neither trimmed nor taken for an empty one.
    QTest::keyClicks(&dialog.noteField(), "  ");
    QTest::keyClick(&dialog.noteField(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible()) << "Return in the note keeps the item";
    ASSERT_TRUE(waitForExclusions(1));
    EXPECT_EQ(model.exclusions()[0].note, "  ");
    EXPECT_EQ(model.exclusions()[0].path, home);
    // The new list entry and the item's protection need not arrive at the same moment, so the
    // button is polled as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->alwaysKeepButton().isEnabled(); }, 30'000))
        << "the kept item is protected at once";

    // The button is disabled for the item just kept, so the last round needs another one.
    focus(at(home + "/Other"));
    EXPECT_TRUE(pressAlwaysKeep().noteField().text().isEmpty());
    QTest::mouseClick(&dialog.keepButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForExclusions(2));
    EXPECT_EQ(model.exclusions()[1].note, std::nullopt);
}

// Names are shown as they are named: Qt would read the first two as markup.
TEST_F(InspectorPaneTest, NamesAndPathsReadAsTheyAreNamedInThePaneTheDialogAndTooltips) {
    // In the second name the entities are part of the file's name: read as markup, "a&lt;b&gt;"
    // would turn into "a<b>". The third puts tags around Hangul.
    for (const std::string name : {"Setup <b>v2 <s>OK.dmg", "a&lt;b&gt; installer.dmg", "설치 <i>파일</i>.dmg"}) {
        SCOPED_TRACE(name);
        Candidate candidate = at(home + "/Downloads/" + name);
        candidate.name = LocalizedMessage(name);
        focus(candidate);
        EXPECT_EQ(testing::textsReadAsMarkup(window), std::vector<std::string>{});
        const QString shownName = QString::fromStdString(name);
        const auto headings = pane->findChildren<HeadingLabel*>();
        // The pane has section headings besides the item's name, so it is enough that one of them
        // shows the name unchanged.
        EXPECT_TRUE(std::any_of(headings.begin(), headings.end(),
                                [&](HeadingLabel* heading) { return testing::shownText(*heading) == shownName; }));
        const auto elided = pane->findChildren<MiddleElidedLabel*>();
        // The first eliding label is taken to be the item's path. The label may cut the middle out
        // of a long path, so the tooltip has to give the whole of it.
        ASSERT_FALSE(elided.empty());
        EXPECT_EQ(testing::shownToolTip(elided.front()->toolTip()).toStdString(), candidate.location);

        AlwaysKeepDialog& dialog = pressAlwaysKeep();
        EXPECT_EQ(testing::textsReadAsMarkup(dialog), std::vector<std::string>{});
        EXPECT_EQ(testing::clippedTexts(dialog), std::vector<std::string>{});
        EXPECT_TRUE(testing::shownText(dialog.messageLabel()).contains(shownName));
        // Closed at the end of the round, so that the next name is checked in a dialog opened for
        // it.
        dialog.reject();
    }
}

// A file name may hold line breaks: the column draws a name or path from the disk with each as a
// space, exactly as the same text with spaces, and so do a source's folders and the
// confirmation; reveal and copy still get the path as it is.
TEST_F(InspectorPaneTest, ALineBreakInANameOrPathShowsAsASpace) {
    // Builds the same item around a given gap and puts the gap into its path, name, owner,
    // evidence, kept copy and inspected files. Two pictures can then differ only in how the gap is
    // drawn: "\n" gives "my\napp" where " " gives "my app".
    const auto item = [&](const std::string& gap) {
        Candidate candidate = at(home + "/Projects/my" + gap + "app/node_modules");
        candidate.name = LocalizedMessage::verbatim("node" + gap + "modules");
        candidate.editRare().owner = LocalizedMessage::verbatim("my" + gap + "app");
        candidate.evidence = {evidenceLine(LocalizedMessage::verbatim("Beside my" + gap + "app/package.json"),
                                           LocalizedMessage::verbatim("Lock file my" + gap + "app/yarn.lock"),
                                           Confidence::high)};
        candidate.editRare().duplicate = duplicateOf("/kept" + gap + "copy", std::string(64, 'a'), {}, 1);
        candidate.editRare().inspection =
            ContentInspection{.protectedCount = 1,
                              .protectedExamples = {{home + "/Projects/my" + gap + "app/keys.db", "r", "Keys"}},
                              .reviewCount = 1,
                              .reviewExamples = {{home + "/Projects/my" + gap + "app/notes.txt"}},
                              .entryCount = 2,
                              .inspectedAt = {}};
        return candidate;
    };
    const auto picture = [&](const Candidate& candidate) {
        focus(candidate);
        QTest::qWait(0);
        // Grabs the whole column and not just the part in view, so blocks below the lower edge of
        // the pane are compared too.
        return pane->scrollArea().widget()->grab().toImage();
    };
    // A source's row lists the folders it looked at.
    const auto sourcePicture = [&](const std::string& gap) {
        // The coverage is replaced, so the folder of an earlier call does not stay in the row.
        // When the source already has the focus, as in the second of two calls in a row, the pane
        // has to redraw because the results changed.
        model.updateResults([&](ScanResults& results) {
            results.coverage = {{.path = home + "/Projects/my" + gap + "app", .providerID = ProviderID("docker")}};
        });
        model.setFocused("provider:docker");
        QTest::qWait(0);
        return pane->scrollArea().widget()->grab().toImage();
    };
    const struct {
        std::string breaks;
        std::string spaces;
    } cases[] = {{"\n", " "}, {"\r\n", "  "}, {"\u2029", " "}};
    // Each character of a break becomes one space. "\r\n" is two characters, so "my\r\napp" must
    // look like "my" and "app" with two spaces between them. U+2029 takes three bytes in UTF-8 but
    // is one character, and so gives one space.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.spaces.size());
        const Candidate broken = item(each.breaks);
        // The picture with spaces is taken first and the one with breaks last. The item with
        // breaks then holds the focus, and the dialog, reveal and copy below act on it.
        const QImage spaced = picture(item(each.spaces));
        EXPECT_EQ(picture(broken), spaced);

        AlwaysKeepDialog& dialog = pressAlwaysKeep();
        EXPECT_EQ(dialog.titleLabel().text().toStdString(), "Always keep \u201cnode" + each.spaces + "modules\u201d?");
        EXPECT_TRUE(dialog.messageLabel().text().startsWith(
            QString::fromStdString("~/Projects/my" + each.spaces + "app/node_modules will be")));
        dialog.reject();
        // The recorder keeps paths from earlier rounds, and the check expects exactly one, so it
        // is emptied before the click.
        actions.revealed.clear();
        QTest::mouseClick(&pane->revealButton(), Qt::LeftButton);
        EXPECT_EQ(actions.revealed, std::vector<std::string>{broken.location});
        actions.copied.clear();
        MiddleElidedLabel* path = pane->findChildren<MiddleElidedLabel*>().front();
        // Emitting the signal opens the path's menu without a real right click. The menu is a
        // child of the label, which is how it is found, and its second entry is the one that
        // copies.
        emit path->customContextMenuRequested({});
        auto* menu = path->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        menu->actions().at(1)->trigger();
        menu->close();
        EXPECT_EQ(actions.copied, std::vector<std::string>{broken.location});

        EXPECT_EQ(sourcePicture(each.breaks), sourcePicture(each.spaces));
    }
}

// A fact whose value fits on one line takes one line, at every width the column has and after
// an item whose facts wrapped.
TEST_F(InspectorPaneTest, AOneLineFactIsOneLineHigh) {
    // This item's long owner wraps and makes its row taller. It is focused just before the plain
    // item at every width, so a row that kept its old height would show up.
    Candidate wrapped = at(home + "/Library/Caches/com.example.Browser/Cache Data");
    wrapped.editRare().owner = LocalizedMessage("An owner whose name is long enough to wrap in the column");
    Candidate plain = at(home + "/Library/Caches/x");
    plain.editRare().owner = LocalizedMessage("Example Browser");
    for (const int width : {300, 380, 460}) {
        SCOPED_TRACE(width);
        window.resize(width, 760);
        focus(wrapped);
        focus(plain);
        QTest::qWait(20);
        for (KeyValueRow* row : pane->findChildren<KeyValueRow*>()) {
            QLabel& value = row->valueLabel();
            // A text wider than its label has to wrap and may take more lines, so it is left out:
            // one 150 wide in a label of 120 is skipped, and one 100 wide is checked.
            if (value.fontMetrics().horizontalAdvance(value.text()) > value.contentsRect().width()) continue;
            // With no limit on the width nothing wraps, so this is the height of a single line.
            // The whole row must be exactly that high.
            EXPECT_EQ(row->height(), value.heightForWidth(QWIDGETSIZE_MAX)) << value.text().toStdString();
        }
    }
}

// The events that follow a new item, one step at a time: Qt shows the new blocks, then lays out
// the column, and only then does the scroll area measure it again. A paint may come before that,
// so the blocks must be whole once laid out. The pane is shorter than its blocks, at each of its
// widths.
TEST_F(InspectorPaneTest, ANewItemsBlocksAreWholeBeforeTheScrollAreaMeasuresThem) {
    const Candidate copy = duplicateCopy();
    Candidate unit = at(home + "/.nvm/.cache/src/node-v20.11.1");
    unit.providerID = ProviderIDs::hiddenHomeCleanup;
    unit.editRare().cleanupRule = assessedAt(std::chrono::system_clock::now());
    QWidget& content = *pane->scrollArea().widget();
    for (const int width : {300, 380, 440}) {
        SCOPED_TRACE(width);
        window.resize(width, 420);
        // The two items have different tall blocks, a comparison and a cleanup rule, so each
        // change of focus has to build new ones.
        for (const Candidate& candidate : {copy, unit}) {
            SCOPED_TRACE(candidate.location);
            focus(candidate);
            // Delivers just the queued calls, to every receiver. This is the step in which Qt
            // shows the widgets that were added to the layout.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            // Delivers the column's own layout request and nothing addressed to the scroll area,
            // which stops the sequence right between the two steps. A plain wait would run both
            // and miss that moment.
            QCoreApplication::sendPostedEvents(&content, QEvent::LayoutRequest);
            EXPECT_EQ(squeezedTexts(*pane), std::vector<std::string>{});
            // Lets the remaining events run, so that the next item starts from a settled pane.
            QTest::qWait(0);
        }
    }
}

// A pane resized while hidden gets its own resize before its viewport's when shown again: the
// column then fits the viewport's new width, neither squeezed nor with room left under it.
TEST_F(InspectorPaneTest, ResizedWhileHiddenTheColumnFitsItsNewWidth) {
    focus(duplicateCopy());
    QWidget& content = *pane->scrollArea().widget();
    const QWidget& viewport = *pane->scrollArea().viewport();
    // Both directions are needed. Going narrower makes texts wrap into more lines, so a stale
    // height would squeeze them; going wider needs fewer lines, so a stale height would leave room
    // under the column.
    for (const auto& [from, to] : {std::pair{440, 300}, std::pair{300, 440}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        window.resize(from, 420);
        QTest::qWait(0);
        model.setShowInspector(false);
        window.resize(to, 420);
        QTest::qWait(0);
        model.setShowInspector(true);
        QTest::qWait(0);
        // The equality below holds for a column that has to scroll. One shorter than the viewport
        // could be stretched to fill it, so the test first makes sure that this is not the case.
        ASSERT_GT(content.heightForWidth(viewport.width()), viewport.height());
        EXPECT_EQ(content.height(), content.heightForWidth(viewport.width()));
        EXPECT_EQ(squeezedTexts(*pane), std::vector<std::string>{});
    }
}

// Protection turns off Always keep but not reveal, since the item is still on disk. A Docker image
// is known by its id and not by a path, so there is nothing to reveal or to keep and both buttons
// are off.
TEST_F(InspectorPaneTest, AProtectedItemCanBeRevealedButNotKeptAgain) {
    Candidate candidate = at(home + "/Music");
    candidate.itemClass = ItemClass::protected_;
    focus(candidate);
    EXPECT_FALSE(pane->alwaysKeepButton().isEnabled());
    ASSERT_TRUE(pane->revealButton().isEnabled());
    QTest::mouseClick(&pane->revealButton(), Qt::LeftButton);
    EXPECT_EQ(actions.revealed, std::vector<std::string>{home + "/Music"});

    Candidate object = at("sha256:abc");
    object.kind = CandidateKind{CandidateKind::DockerImage{"sha256:abc"}};
    focus(object);
    EXPECT_FALSE(pane->alwaysKeepButton().isEnabled());
    EXPECT_FALSE(pane->revealButton().isEnabled());
}

// A block that is not laid out again keeps its widget, so the test compares widget addresses from
// before and after a change that touches one section.
TEST_F(InspectorPaneTest, OnlyTheBlocksFromTheFirstChangeAreLaidOutAgain) {
    const Candidate candidate = focus(at(home + "/Library/Caches/x"));
    const std::size_t count = pane->blocks().size();
    std::vector<QWidget*> before;
    // These addresses are later compared and never followed, because the widgets from the first
    // change on may have been replaced by then.
    for (std::size_t index = 0; index < count; ++index) before.push_back(&pane->blockWidget(index));
    // Marking the item stale changes its restrictions and leaves the number of blocks as it was,
    // so old and new blocks can be compared index by index.
    model.updateResults([&](ScanResults& results) { results.stale.insert(candidate.id); });
    ASSERT_EQ(pane->blocks().size(), count);
    // Ends up as the index of the first block with a new widget, which is also the number of
    // blocks left alone.
    std::size_t kept = 0;
    while (kept < count && &pane->blockWidget(kept) == before[kept]) ++kept;
    const auto* restrictions = std::get_if<InspectorBlock::Section>(&pane->blocks()[kept].value);
    ASSERT_NE(restrictions, nullptr);
    EXPECT_EQ(restrictions->heading, "Restrictions");
    // At least six blocks must have stayed. Without this a pane that rebuilt nearly everything
    // could still pass.
    EXPECT_GT(kept, 5U);
}

TEST_F(InspectorPaneTest, HeadingsAreHeadingsAndEveryControlIsReachable) {
    Candidate candidate = at(home + "/Library/Caches/x");
    candidate.evidence = {evidenceLine("Seen.", std::nullopt, Confidence::high)};
    focus(candidate);
    const auto headings = pane->findChildren<HeadingLabel*>();
    // Makes sure that the loop below has headings to look at and cannot pass by finding none.
    ASSERT_GE(headings.size(), 6);
    for (HeadingLabel* heading : headings) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(heading);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Heading);
        EXPECT_EQ(accessible->text(QAccessible::Name), heading->text());
    }
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{});
    AlwaysKeepDialog& opened = pressAlwaysKeep();
    // The checks run on a dialog made here, filled with the texts the pane gave to the opened one.
    // Those texts are read before the opened one is closed.
    AlwaysKeepDialog dialog;
    dialog.present(opened.titleLabel().text(), opened.messageLabel().text(), opened.noteField().placeholderText(),
                   opened.keepButton().text(), opened.cancelButton().text());
    opened.reject();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(dialog), std::vector<std::string>{});
}

// The model's flag and the splitter are tied both ways. Dragging the pane down to nothing clears
// the flag and hides the pane; setting the flag shows it again at a usable width, although the
// splitter last had it at 0.
TEST(InspectorPaneSplitterTest, CollapsingWritesShowInspectorAndShowingReopens) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    RecordingPathActions actions;
    QSplitter splitter;
    // A plain widget takes the first place, so the pane's size is the second in the splitter's
    // list.
    splitter.addWidget(new QWidget);
    auto* pane = new InspectorPane(model, actions);
    splitter.addWidget(pane);
    splitter.resize(1000, 600);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    model.setShowInspector(true);
    ASSERT_GT(splitter.sizes()[1], 0);
    splitter.setSizes({1000, 0});
    EXPECT_FALSE(model.showInspector());
    EXPECT_FALSE(pane->isVisible());
    model.setShowInspector(true);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_GE(splitter.sizes()[1], InspectorPane::minimumWidth);
}

// Screens a person looks at: an item with evidence and restrictions, a duplicate, a cleanup-rule
// item, and the hint.
class InspectorPaneScreens : public InspectorPaneTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The parameter is read while the first base class is still being built. That works because
    // GetParam is a static function and does not need the second base.
    InspectorPaneScreens() : InspectorPaneTest(GetParam()) {}
};

TEST_P(InspectorPaneScreens, Screenshots) {
    // Nothing has been focused yet, so this is the hint. Every call to screenshot also checks the
    // column for squeezed texts, so these pictures double as a layout test.
    screenshot("empty");

    Candidate item = at(home + "/Library/Caches/com.example.Browser/Cache Data");
    item.summary = "The browser keeps copies of pages here so they load faster.";
    item.consequence = "Pages load a little slower until the cache fills again.";
    item.recreatability = Recreatability{Recreatability::Automatic{"The browser fills it again as you browse."}};
    item.editRare().owner = LocalizedMessage("Example Browser");
    item.priority = Priority::reviewFirst;
    item.size.logical = ByteCount{1'234'567'890};
    item.size.allocated = ByteCount{1'300'000'000};
    item.size.fileCount = 48213;
    item.size.basis = SizeBasis::measured;
    item.evidence = {
        evidenceLine("Inside a cache folder", "The folder is listed under Library/Caches.", Confidence::high),
        evidenceLine("No file changed in 30 days", std::nullopt, Confidence::medium)};
    // Two restrictions of different kinds, so the section is drawn with more than one entry.
    item.editRare().restrictions = {
        Restriction{Restriction::RunningApplication{"com.example.Browser", "Example Browser"}},
        Restriction{Restriction::Excluded{"Kept by your Always keep list."}}};
    item.availableMethods = {testing::trash, testing::permanent};
    item.editRare().inspection =
        ContentInspection{.protectedCount = 1,
                          .protectedExamples = {{home + "/Library/Caches/x/keys.db", "r", "Keys"}},
                          .entryCount = 48213,
                          .inspectedAt = std::chrono::system_clock::now()};
    focus(item);
    screenshot("evidence");
    // The confirmation takes the height its wrapped message needs.
    AlwaysKeepDialog& dialog = pressAlwaysKeep();
    QTest::qWait(20);
    EXPECT_EQ(testing::clippedTexts(dialog), std::vector<std::string>{});
    testing::saveScreenshot(dialog, language_, "inspector-always-keep");
    dialog.reject();

    Candidate copy = at(home + "/Music/Archive/Take 3.wav");
    copy.providerID = "archiveDuplicates";
    copy.summary = "An identical copy of a recording that stays in your sessions folder.";
    copy.consequence = "The recording stays in your sessions folder.";
    copy.size.logical = ByteCount{52'000'000};
    copy.editRare().duplicate = duplicateOf(home + "/Music/Sessions/Take 3.wav",
                                            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
                                            {"Modification dates differ.", "Extended attributes differ."}, 52'000'000);
    focus(copy);
    screenshot("duplicate");

    Candidate unit = at(home + "/.nvm/.cache/src/node-v20.11.1");
    unit.providerID = ProviderIDs::hiddenHomeCleanup;
    unit.discoveredAt = std::chrono::system_clock::now();
    unit.summary = "A Node.js download nvm keeps after installing it.";
    unit.consequence = "nvm downloads it again if you install this version.";
    unit.editRare().cleanupRule = assessedAt(std::chrono::system_clock::now());
    unit.editRare().uncertainty = {"Another tool might use this download."};
    focus(unit);
    screenshot("cleanup-rule");
}

// Both languages have to fit the same column 380 wide, so a translation that makes a text too tall
// for its place fails here.
INSTANTIATE_TEST_SUITE_P(Languages, InspectorPaneScreens, ::testing::Values("en", "ko"));

}  // namespace
}  // namespace qm
