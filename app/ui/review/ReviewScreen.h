#pragma once

#include <QWidget>

#include "app/ui/kit/PathActions.h"

class QSplitter;
class QStackedWidget;

namespace qm {

class AppModel;
class CandidateTable;
class ClassTabs;
class CleanupBrakeBanner;
class EmptyResults;
class PausedNotice;
class ResultsBar;
class ThemedButton;

// The main list's screen: the class tabs and Delete Recommended on top, the results bar, the
// cleanup brake's banner and the paused notice, then the candidates (or the empty view while
// the results hold none) beside the inspector. It keeps no state: it reads the model and calls it.
class ReviewScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr int inspectorMinimumWidth = 300;
    // On the least window the inspector gives way below its minimum, so that the table keeps
    // every column's least width (a name 200) without scrolling sideways.
    static constexpr int inspectorLeastWidth = 240;
    static constexpr int inspectorIdealWidth = 336;
    static constexpr int inspectorMaximumWidth = 440;

    explicit ReviewScreen(AppModel& model, QWidget* parent = nullptr);

    ClassTabs& classTabs() { return *classTabs_; }
    ThemedButton& deleteRecommendedButton() { return *deleteRecommended_; }
    ResultsBar& resultsBar() { return *resultsBar_; }
    CleanupBrakeBanner& brakeBanner() { return *brakeBanner_; }
    PausedNotice& pausedNotice() { return *pausedNotice_; }
    EmptyResults& emptyResults() { return *emptyResults_; }
    // The candidates' pane; shown in place of the empty view once the results hold a candidate.
    CandidateTable& table() { return *table_; }
    QWidget& inspector() { return *inspector_; }
    bool showsEmptyResults() const;

    // With the inspector at its minimum: the sidebar gives way before the inspector does, unless
    // the window has too little room for the table's columns beside the inspector's least width.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTable();
    QWidget* makeInspector();
    QWidget* makeTopRow();
    void orderTabs();
    void showFilter();
    void refreshDeleteRecommended();
    void fitDeleteRecommended();
    void deleteRecommended();
    void showResults();

    AppModel& model_;
    // Reveal and Copy Path for the inspector's footer.
    DesktopPathActions pathActions_;
    ClassTabs* classTabs_;
    ThemedButton* deleteRecommended_;
    // Made before the results bar, which follows its rows.
    CandidateTable* table_;
    ResultsBar* resultsBar_;
    CleanupBrakeBanner* brakeBanner_;
    PausedNotice* pausedNotice_;
    EmptyResults* emptyResults_;
    QWidget* tablePane_;
    QStackedWidget* results_;
    QWidget* inspector_;
    QSplitter* body_;
};

}  // namespace qm
