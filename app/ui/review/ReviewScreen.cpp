/*
 * Builds the review page and keeps it in step with the model. Clicks go to the model, and its
 * change signals lead back to the show and refresh methods, which read the current state; the
 * constructor runs the same methods once for the first view. Width is settled by two methods
 * together: fitTable sets the table pane's minimum after a resize or when the inspector is shown
 * or hidden, and minimumSizeHint reads that minimum to decide how much width to ask for.
 */
#include "app/ui/review/ReviewScreen.h"

#include <algorithm>
#include <vector>

#include <QLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ClassTab.h"
#include "app/ui/kit/ClassTabs.h"
#include "app/ui/kit/PausedNotice.h"
#include "app/ui/kit/SearchField.h"
#include "app/ui/kit/SideBySide.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CleanupBrakeBanner.h"
#include "app/ui/review/EmptyResults.h"
#include "app/ui/review/InspectorPane.h"
#include "app/ui/review/ResultsBar.h"
#include "core/catalog/L.h"

namespace qm {

// Members are initialized in the order the class declares them, whatever the order here. The
// widgets start without a parent and get one when the layouts, stack and splitter below take them
// in.
ReviewScreen::ReviewScreen(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      classTabs_(new ClassTabs(model.localizer())),
      deleteRecommended_(new ThemedButton(ButtonStyle::secondary, {})),
      table_(new CandidateTable(model)),
      resultsBar_(new ResultsBar(model, table_->tableModel())),
      brakeBanner_(new CleanupBrakeBanner(model)),
      pausedNotice_(new PausedNotice(model)),
      emptyResults_(new EmptyResults(model)),
      tablePane_(new QWidget),
      results_(new QStackedWidget),
      inspector_(makeInspector()),
      body_(new QSplitter(Qt::Horizontal)) {
    auto* tableCard = new Card(false);
    tableCard->content().setContentsMargins(1, 1, 1, 1);
    tableCard->content().addWidget(table_);
    auto* tablePadding = new QVBoxLayout(tablePane_);
    tablePadding->setContentsMargins(16, 0, 16, 16);
    tablePadding->addWidget(tableCard);
    // The order of these two calls matters: showResults picks the pages by index, 0 for the empty
    // view and 1 for the table.
    results_->addWidget(emptyResults_);
    results_->addWidget(tablePane_);

    // This is the hard limit of 240 for the splitter; the preferred 300 is asked for only through
    // minimumSizeHint.
    inspector_->setMinimumWidth(inspectorLeastWidth);
    inspector_->setMaximumWidth(inspectorMaximumWidth);
    body_->setChildrenCollapsible(false);
    body_->addWidget(results_);
    body_->addWidget(inspector_);
    // Only the results side has a stretch factor, so extra window width goes to the table while
    // the inspector keeps its own.
    body_->setStretchFactor(0, 1);
    body_->setSizes({width() - inspectorIdealWidth, inspectorIdealWidth});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTopRow());
    column->addWidget(resultsBar_);
    // The list's type is spelled out because the two pointers have different classes and auto
    // could not deduce a common one.
    for (WarningNotice* notice : std::initializer_list<WarningNotice*>{brakeBanner_, pausedNotice_}) {
        notice->setOuterMargins({16, 0, 16, 10});
        column->addWidget(notice);
    }
    column->addWidget(body_, 1);

    // A tab's position is used as an index into allClassFilters, so tabs and filters must keep the
    // same order; at() throws for a position outside the array.
    connect(classTabs_, &ClassTabs::chosen, this,
            [this](int position) { model_.setFilter(allClassFilters.at(static_cast<std::size_t>(position))); });
    connect(&model_, &AppModel::filterChanged, this, &ReviewScreen::showFilter);
    connect(resultsBar_, &ResultsBar::groupActionsWidthChanged, this, &ReviewScreen::fitDeleteRecommended);
    connect(deleteRecommended_, &QPushButton::clicked, this, &ReviewScreen::deleteRecommended);
    // The loop deduces one type for the whole list, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&AppModel::scanStateChanged, &AppModel::flowChanged, &AppModel::settingsProblemChanged,
                        &AppModel::exclusionProblemChanged, &AppModel::selectionChanged, &AppModel::resultsChanged,
                        &AppModel::cleanupBrakeChanged}) {
        connect(&model_, signal, this, &ReviewScreen::refreshDeleteRecommended);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ReviewScreen::refreshDeleteRecommended);
    connect(&model_, &AppModel::resultsChanged, this, &ReviewScreen::showResults);
    // Visibility is set first because fitTable reads isHidden() to work out the room left for the
    // table.
    connect(&model_, &AppModel::showInspectorChanged, this, [this] {
        inspector_->setVisible(model_.showInspector());
        fitTable();
    });
    inspector_->setVisible(model_.showInspector());
    orderTabs();
    showFilter();
    refreshDeleteRecommended();
    showResults();
}

void ReviewScreen::orderTabs() {
    // Tab reads the screen as it is laid out: the top row, the results bar, then the results.
    std::vector<QWidget*> chain;
    for (int position = 0; position < ClassTabs::count; ++position) chain.push_back(&classTabs_->tab(position));
    chain.insert(chain.end(),
                 std::initializer_list<QWidget*>{deleteRecommended_, &resultsBar_->searchField().field(),
                                                 &resultsBar_->collapseAllButton(), &resultsBar_->expandAllButton(),
                                                 &brakeBanner_->button(), &pausedNotice_->button(),
                                                 &emptyResults_->scanNowButton(), table_, inspector_});
    // Each call puts the second widget right after the first, so the pairs must be linked from
    // front to back. The widgets must also share a window by now, which is why the constructor
    // calls this after building the layouts.
    for (std::size_t next = 1; next < chain.size(); ++next) QWidget::setTabOrder(chain[next - 1], chain[next]);
}

QWidget* ReviewScreen::makeTopRow() {
    // On a narrow window Delete Recommended goes under the tabs rather than squeezing them.
    auto* top = new SideBySide(16);
    top->setContentsMargins(16, 10, 16, 0);
    top->addWidget(classTabs_, 1, Qt::AlignLeft);
    top->addWidget(deleteRecommended_, 0, Qt::AlignRight);
    return top;
}

QSize ReviewScreen::minimumSizeHint() const {
    QSize least = QWidget::minimumSizeHint();
    const bool tableGivesWay = tablePane_->minimumWidth() > 0;
    // The base hint counts the inspector at 240, so 300 - 240 adds 60. Nothing is added when the
    // inspector is hidden or fitTable has already given the table a reduced minimum. isHidden() is
    // used because isVisible() would also be false while the screen itself is not yet shown.
    if (!inspector_->isHidden() && !tableGivesWay) least.rwidth() += inspectorMinimumWidth - inspectorLeastWidth;
    return least;
}

void ReviewScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTable();
}

void ReviewScreen::fitTable() {
    // Where even the least window leaves too little beside the inspector (a small screen), the
    // table takes the rest and scrolls sideways rather than push the inspector out of the window.
    const int columns = tablePane_->layout()->minimumSize().width();
    const int room = width() - (inspector_->isHidden() ? 0 : inspectorLeastWidth + body_->handleWidth());
    // With columns needing 700 and a handle of 5, a width of 900 leaves 900 - 245 = 655, which
    // becomes the minimum; a width of 1000 leaves 755, so the result is 0 and the layout's own
    // minimum applies again. The floor of 1 keeps a tiny or negative room from being read as that
    // 0.
    const int least = room < columns ? std::max(1, room) : 0;
    // A resize that leaves the minimum as it was ends here, without another layout pass.
    if (tablePane_->minimumWidth() == least) return;
    tablePane_->setMinimumWidth(least);
    // Out of sight behind the empty view, the pane tells no one of its new minimum itself.
    results_->layout()->invalidate();
}

// Called from the constructor's initializer list, so it may use only members declared before
// inspector_; model_ and pathActions_ both are.
QWidget* ReviewScreen::makeInspector() { return new InspectorPane(model_, pathActions_); }

void ReviewScreen::showFilter() {
    // The reverse of the tab handler: the filter's offset in allClassFilters is the tab's
    // position, so the third filter selects position 2.
    const auto at = std::find(allClassFilters.begin(), allClassFilters.end(), model_.filter());
    classTabs_->setCurrent(static_cast<int>(at - allClassFilters.begin()));
}

bool ReviewScreen::showsEmptyResults() const { return results_->currentWidget() == emptyResults_; }

void ReviewScreen::showResults() {
    // A filter or search that hides every candidate still shows the (empty) table.
    results_->setCurrentIndex(model_.results().candidates.empty() ? 0 : 1);
}

void ReviewScreen::refreshDeleteRecommended() {
    const Localizer& localizer = model_.localizer();
    // Read once, so the enabled state and the tooltip agree: a disabled button explains what
    // blocks it, an enabled one shows the usual help.
    const std::optional<LocalizedMessage> blocker = model_.deleteRecommendedBlocker();
    deleteRecommended_->setText(localizer.qtext(L::roomfind::deleteRecommendedButton()));
    deleteRecommended_->setEnabled(!blocker);
    deleteRecommended_->setToolTip(localizer.qtext(blocker.value_or(L::roomfind::deleteRecommendedHelp())));
    // The label may have changed length with the language, so the width is worked out again after
    // the text is set.
    fitDeleteRecommended();
}

// Called when either width may have changed: a pair of 210 over a label of 180 gives 210, while a
// label of 240 gives 240.
void ReviewScreen::fitDeleteRecommended() {
    // As wide as the Collapse All / Expand All pair below it, never narrower than its own label.
    deleteRecommended_->setFixedWidth(
        std::max(resultsBar_->groupActionsWidth(), deleteRecommended_->sizeHint().width()));
}

void ReviewScreen::deleteRecommended() {
    // The model may have moved on since the button was drawn.
    if (model_.deleteRecommendedBlocker()) return;
    // The recommended candidates are selected before the plan review opens, so that it opens with
    // the selection already made.
    model_.selectRecommended(std::nullopt);
    model_.openPlanReview();
}

}  // namespace qm
