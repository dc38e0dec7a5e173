#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "app/model/PlanTexts.h"
#include "core/execution/ExecutionReport.h"

class QLabel;

namespace qm {

class AppModel;
class FigureCard;
class OutcomeList;
class SettingsLinks;
class SymbolTextLabel;
class ThemedButton;

// The sheet once a run has ended: whether it went through or was stopped (and the brake's summary
// when the brake stopped it), the estimated and measured space, the counts, every item's outcome,
// and Show Report in Finder, Put Back and Done (the default button). A report that could not be
// written is said plainly above the buttons.
class ResultsView final : public QWidget {
    Q_OBJECT

public:
    // The plan that ran gives the reviewed sizes of what was removed. Only what is shown of the
    // report is kept, never its results: a run's report may hold thousands.
    ResultsView(AppModel& model, SettingsLinks& links, const ExecutionReport& report, const DeletionPlan& plan,
                std::optional<std::string> reportURL, std::optional<LocalizedMessage> reportProblem = std::nullopt,
                QWidget* parent = nullptr);

    QLabel& titleLabel() { return *title_; }
    QLabel& brakeSummary();
    bool showsBrakeSummary() const;
    FigureCard& removedFigure() { return *removed_; }
    FigureCard& trashedFigure() { return *trashed_; }
    FigureCard& measuredFigure() { return *measured_; }
    QLabel& countsLabel() { return *counts_; }
    OutcomeList& outcomes() { return *outcomes_; }
    QLabel& footnote() { return *footnote_; }
    QLabel& reportProblem();
    bool showsReportProblem() const;
    ThemedButton& showReportButton() { return *showReport_; }
    ThemedButton& putBackButton() { return *putBack_; }
    ThemedButton& doneButton() { return *done_; }

private:
    // The report's figures and counts, worded once and rendered in the language chosen.
    struct Shown {
        bool stopped = false;
        std::optional<LocalizedMessage> brakeSummary;
        std::string removedBytes;
        std::string trashedBytes;
        PlanTexts::MeasuredFigure measured;
        LocalizedMessage counts;
        std::optional<LocalizedMessage> reportProblem;
    };

    void retranslate();

    AppModel& model_;
    const Shown shown_;
    const std::optional<std::string> reportURL_;
    QLabel* title_;
    SymbolTextLabel* brakeSummary_;
    FigureCard* removed_;
    FigureCard* trashed_;
    FigureCard* measured_;
    QLabel* counts_;
    OutcomeList* outcomes_;
    QLabel* footnote_;
    SymbolTextLabel* reportProblem_;
    ThemedButton* showReport_;
    ThemedButton* putBack_;
    ThemedButton* done_;
};

}  // namespace qm
