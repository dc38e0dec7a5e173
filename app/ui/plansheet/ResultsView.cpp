/*
 * Shows how a finished run turned out, from a report it reads once. The constructor turns the
 * report and the plan into shown_, whose messages are still untranslated, hands the item results
 * to the outcome list and wires the buttons. retranslate() then writes the texts of the labels,
 * cards and buttons, at the end of construction and again at each change of language. The buttons
 * act on the model or the links and change nothing in the view itself.
 */
#include "app/ui/plansheet/ResultsView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/brake/WebsiteCleanupBrakeCopy.h"
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/model/PlanTexts.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SettingsLinks.h"
#include "app/ui/kit/SymbolTextLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/FigureCard.h"
#include "app/ui/plansheet/OutcomeList.h"
#include "core/catalog/L.h"

namespace qm {

// The references to the report and the plan are not kept, so all that is needed later is drawn
// from them here. Byte figures become finished strings, while the other texts stay messages that
// can be worded again in another language.
ResultsView::ResultsView(AppModel& model, SettingsLinks& links, const ExecutionReport& report, const DeletionPlan& plan,
                         std::optional<std::string> reportURL, std::optional<LocalizedMessage> reportProblem,
                         QWidget* parent)
    : QWidget(parent),
      model_(model),
      shown_{.stopped = report.wasCancelled,
             .brakeSummary = WebsiteCleanupBrakeCopy::stoppedSummary(report),
             .removedBytes = PlanTexts::reviewedRemovedBytes(report, plan).decimalText(),
             .trashedBytes = report.estimatedTrashedBytes.decimalText(),
             .measured = PlanTexts::measuredFigure(report),
             .counts = L::plan::resultCounts(report.succeeded(), report.partiallyRemoved(), report.skipped(),
                                             report.failed()),
             .reportProblem = std::move(reportProblem)},
      reportURL_(std::move(reportURL)),
      title_(screenText(Theme::sheetTitleFont(), Theme::ink())),
      brakeSummary_(new SymbolTextLabel("pause.circle", Theme::bodyFont(), Theme::amber())),
      removed_(new FigureCard),
      trashed_(new FigureCard),
      measured_(new FigureCard),
      counts_(screenText(Theme::bodyFont(), Theme::ink())),
      outcomes_(new OutcomeList(model.localizer())),
      footnote_(screenText(Theme::captionFont(), Theme::secondaryText())),
      reportProblem_(new SymbolTextLabel("exclamationmark.triangle", Theme::bodyFont(), Theme::amber())),
      showReport_(new ThemedButton(ButtonStyle::secondary, {})),
      putBack_(new ThemedButton(ButtonStyle::secondary, {})),
      done_(new ThemedButton(ButtonStyle::primary, {})) {
    brakeSummary_->setWraps(true);
    reportProblem_->setWraps(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(title_);
    column->addWidget(brakeSummary_);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    for (FigureCard* figure : {removed_, trashed_, measured_}) figures->addWidget(figure, 1);
    column->addLayout(figures);
    column->addWidget(counts_);
    column->addWidget(outcomes_);
    column->addWidget(footnote_);
    column->addWidget(reportProblem_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showReport_);
    buttons->addWidget(putBack_);
    buttons->addStretch();
    buttons->addWidget(done_);
    column->addLayout(buttons);
    // Spare height goes below the buttons, so a short result in a sheet of minimum height stays at
    // the top.
    column->addStretch();

    outcomes_->setResults(report.results);
    // The widgets have their parent through the layout by now; made visible without one, each
    // would open as a window of its own.
    showReport_->setVisible(reportURL_.has_value());
    // One item moved to the Trash is enough to offer Put Back; a run without any such item hides
    // it.
    putBack_->setVisible(std::any_of(report.results.begin(), report.results.end(), [](const ItemResult& result) {
        return result.outcome.is<ItemOutcome::MovedToTrash>();
    }));
    // Return presses Done wherever the focus is; Space presses the focused button.
    done_->setDefault(true);
    connect(showReport_, &QPushButton::clicked, this, [this, &links] {
        // The URL cannot change after construction, and without one the button is hidden; the test
        // also covers a click made from code.
        if (reportURL_) links.revealFile(*reportURL_);
    });
    connect(putBack_, &QPushButton::clicked, this, [this] {
        // Closing the flow takes the sheet and this view away; the model stays.
        AppModel& shown = model_;
        shown.closeFlow();
        shown.setSidebar(SidebarItem::putBack);
    });
    connect(done_, &QPushButton::clicked, this, [this] { model_.closeFlow(); });
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ResultsView::retranslate);
    retranslate();
}

QLabel& ResultsView::brakeSummary() { return brakeSummary_->textLabel(); }
// isHidden() tells whether the label itself was switched off; isVisible() would also be false
// while the sheet is not yet on screen.
bool ResultsView::showsBrakeSummary() const { return !brakeSummary_->isHidden(); }
QLabel& ResultsView::reportProblem() { return reportProblem_->textLabel(); }
bool ResultsView::showsReportProblem() const { return !reportProblem_->isHidden(); }

void ResultsView::retranslate() {
    const Localizer& localizer = model_.localizer();
    const auto text = [&localizer](const LocalizedMessage& message) { return localizer.qtext(message); };
    // The condition groups as (stopped or brake summary), so a brake summary alone, without a
    // cancelled run, also gives the stopped title.
    title_->setText(
        text(shown_.stopped || shown_.brakeSummary ? L::plan::resultTitleStopped() : L::plan::resultTitleDone()));
    brakeSummary_->setVisible(shown_.brakeSummary.has_value());
    brakeSummary_->setText(shown_.brakeSummary ? text(*shown_.brakeSummary) : QString());
    // The byte figures are set as they were made, so a change of language alters only the title
    // and the note around them.
    removed_->setTexts(text(L::plan::resultFigureEstimatedRemovedTitle()), QString::fromStdString(shown_.removedBytes),
                       text(L::plan::resultFigureEstimatedRemovedReviewedNote()));
    trashed_->setTexts(text(L::plan::resultFigureMovedToTrashTitle()), QString::fromStdString(shown_.trashedBytes),
                       text(L::plan::resultFigureMovedToTrashNote()));
    measured_->setTexts(text(L::plan::resultFigureMeasuredTitle()), text(shown_.measured.value),
                        text(shown_.measured.note));
    counts_->setText(text(shown_.counts));
    reportProblem_->setVisible(shown_.reportProblem.has_value());
    reportProblem_->setText(shown_.reportProblem ? text(*shown_.reportProblem) : QString());
    // The workflow is asked of the model each time and not kept in shown_; any workflow but the
    // plug-in cleaner's gets the other footnote.
    footnote_->setText(text(model_.planWorkflow() == PlanWorkflow::pluginCleaner
                                ? L::plan::resultFootnotePluginCleaner()
                                : L::plan::resultFootnoteRoomfind()));
    showReport_->setText(text(L::plan::resultButtonShowReportInFinder()));
    putBack_->setText(text(L::common::putBack()));
    putBack_->setToolTip(text(L::plan::resultButtonPutBackHelp()));
    done_->setText(text(L::common::done()));
}

}  // namespace qm
