/*
 * Shows the plug-in selection as two lines of text beside a clear and a review button. The clicks
 * only call the two models; they change nothing in the bar itself. The models' signals lead to one
 * refresh, which works out the texts and the buttons' enabled state afresh, so the bar keeps no
 * copy of the selection.
 */
#include "app/shell/PluginSelectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/Theme.h"
#include "app/kit/ThemedButton.h"
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "core/catalog/L.h"

namespace qm {

PluginSelectionBar::PluginSelectionBar(AppModel& app, PluginCleanerModel& plugins, QWidget* parent)
    : QWidget(parent),
      app_(app),
      plugins_(plugins),
      summary_(new QLabel),
      note_(new QLabel),
      clear_(new ThemedButton(ButtonStyle::link, {})),
      review_(new ThemedButton(ButtonStyle::primary, {})) {
    setFixedHeight(height);
    Theme::styleText(*summary_, Theme::bodyStrongFont(), Theme::ink());
    Theme::styleText(*note_, Theme::captionFont(), Theme::inkSecondary());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(summary_);
    texts->addWidget(note_);
    // The labels and buttons are created without a parent; installing this layout on the bar makes
    // the bar their parent, which then deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(20);
    row->addLayout(texts);
    row->addWidget(clear_);
    row->addStretch();
    row->addWidget(review_);

    connect(clear_, &QPushButton::clicked, this, [this] { plugins_.clearSelection(); });
    connect(review_, &QPushButton::clicked, this, [this] { app_.openPluginPlanReview(); });
    // The braced list needs one common type, so a signal added here must have the same parameters
    // as the others.
    for (auto signal : {&PluginCleanerModel::selectionChanged, &PluginCleanerModel::bundlesChanged,
                        &PluginCleanerModel::stateChanged}) {
        connect(&plugins_, signal, this, &PluginSelectionBar::refresh);
    }
    connect(&app_, &AppModel::flowChanged, this, &PluginSelectionBar::refresh);
    connect(&app_.localizer(), &Localizer::choiceChanged, this, &PluginSelectionBar::refresh);
    // The labels and buttons start with no text, so the first fill can't wait for a signal.
    refresh();
}

QString PluginSelectionBar::summary() const { return summary_->text(); }
QString PluginSelectionBar::note() const { return note_->text(); }

void PluginSelectionBar::refresh() {
    const Localizer& localizer = app_.localizer();
    const bool any = !plugins_.selection().selected.empty();
    summary_->setText(localizer.qtext(PluginPageText::selectionSummary(plugins_)));
    note_->setText(localizer.qtext(L::plugins::selectionTrashNote()));
    clear_->setText(localizer.qtext(L::common::clearSelection()));
    clear_->setEnabled(any);
    review_->setText(localizer.qtext(L::common::reviewDeletionPlan()));
    // Each condition here needs its signal connected in the constructor, or the button would keep
    // an outdated state: flowChanged for the flow, stateChanged for the scan. Clearing depends on
    // the selection alone, so it stays possible during a scan.
    review_->setEnabled(any && !app_.flow() && plugins_.state() != PluginCleanerModel::ScanState::scanning);
}

void PluginSelectionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // Drawn after the background, which would otherwise cover this one-pixel line along the top
    // edge.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::border());
}

}  // namespace qm
