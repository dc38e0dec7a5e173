/*
 * Lays out the search field and the Collapse All and Expand All buttons above the results, and
 * ties them to the model. Edits go to the model and its changes come back to the field, so the
 * model holds the search text. The buttons replace the model's expansion state and are enabled by
 * counting the expanded groups among the table's rows. The bar also announces the width of the
 * button pair whenever it may have changed.
 */
#include "app/ui/review/ResultsBar.h"

#include <QEvent>
#include <QHBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/KeyNames.h"
#include "app/ui/kit/SearchField.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/CandidateTableModel.h"
#include "core/catalog/L.h"

namespace qm {

ResultsBar::ResultsBar(AppModel& model, const CandidateTableModel& rows, QWidget* parent)
    : QWidget(parent),
      model_(model),
      rows_(rows),
      search_(new SearchField),
      groupActions_(new QWidget),
      collapseAll_(new ThemedButton(ButtonStyle::secondary, {})),
      expandAll_(new ThemedButton(ButtonStyle::secondary, {})) {
    auto* pair = new QHBoxLayout(groupActions_);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(10);
    pair->addWidget(collapseAll_);
    pair->addWidget(expandAll_);
    // The pair is watched so that a change in its layout, such as longer labels, leads to a new
    // width announcement.
    groupActions_->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    row->addWidget(search_, 1);
    row->addSpacing(16);
    row->addStretch();
    row->addWidget(groupActions_);

    connect(search_, &SearchField::edited, this, [this](const QString& text) { model_.setSearch(text.toStdString()); });
    connect(&model_, &AppModel::searchChanged, this,
            [this] { search_->setText(QString::fromStdString(model_.search())); });
    // Only a new request moves the focus, never the first appearance.
    connect(&model_, &AppModel::searchFocusRequestChanged, this, [this] { search_->focusField(); });
    // Each button sets a completely new expansion with an empty second part, so earlier choices
    // for single groups are dropped.
    connect(collapseAll_, &QPushButton::clicked, this, [this] { model_.setExpansion(GroupExpansion{false, {}}); });
    connect(expandAll_, &QPushButton::clicked, this, [this] { model_.setExpansion(GroupExpansion{true, {}}); });
    // Both signals are needed: the number of groups changes with the rows, the number expanded
    // with the model.
    connect(&rows_, &CandidateTableModel::rebuilt, this, &ResultsBar::refreshGroupActions);
    connect(&model_, &AppModel::expansionChanged, this, &ResultsBar::refreshGroupActions);
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ResultsBar::retranslate);
    // The signals report only later changes, so the first text, labels and button states are set
    // by hand.
    search_->setText(QString::fromStdString(model_.search()));
    retranslate();
    refreshGroupActions();
}

// Uses the size the layout asks for, not the current width, so the answer holds before the bar has
// been laid out.
int ResultsBar::groupActionsWidth() const { return groupActions_->sizeHint().width(); }

void ResultsBar::retranslate() {
    const Localizer& localizer = model_.localizer();
    search_->setPrompt(localizer.qtext(L::roomfind::searchPlaceholder()));
    search_->setToolTip(withDesktopKeys(localizer.qtext(L::roomfind::searchHelp())));
    search_->setClearText(localizer.qtext(L::roomfind::searchClear()));
    collapseAll_->setText(localizer.qtext(L::roomfind::groupsCollapseAll()));
    collapseAll_->setToolTip(localizer.qtext(L::roomfind::groupsCollapseAllHelp()));
    expandAll_->setText(localizer.qtext(L::roomfind::groupsExpandAll()));
    expandAll_->setToolTip(localizer.qtext(L::roomfind::groupsExpandAllHelp()));
    // Tells the layout that the size hints may have changed with the new labels, before the width
    // is read and announced.
    collapseAll_->updateGeometry();
    expandAll_->updateGeometry();
    emit groupActionsWidthChanged(groupActionsWidth());
}

void ResultsBar::refreshGroupActions() {
    const GroupExpansion& expansion = model_.expansion();
    // Called without a parent, rowCount gives the top-level rows, which are the groups.
    const int groups = rows_.rowCount();
    int expanded = 0;
    for (int row = 0; row < groups; ++row) {
        if (expansion.isExpanded(rows_.rowValue(rows_.index(row, 0)).id)) ++expanded;
    }
    // With 4 groups and 1 expanded both buttons work; with all 4 expanded only Collapse All does.
    // With no groups both are disabled, as 0 is neither above 0 nor below 0.
    collapseAll_->setEnabled(expanded > 0);
    expandAll_->setEnabled(expanded < groups);
}

bool ResultsBar::eventFilter(QObject* watched, QEvent* event) {
    // A layout request comes when a child's size hint changes, even if the pair itself is not
    // resized. The event is only observed and then passed on.
    if (watched == groupActions_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        emit groupActionsWidthChanged(groupActionsWidth());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm
