/*
 * Shows the selection's count and estimated size in a bottom bar and turns its buttons into calls
 * on the model. Nothing is cached here: a click only asks the model to act, and the model's
 * signals lead back to one refresh that reads everything again. The same refresh serves a change
 * of language, so texts and enabled states are set together.
 */
#include "app/shell/SelectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/Theme.h"
#include "app/kit/ThemedButton.h"
#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// Only the selected candidates count towards the estimate: looking up the selected ids keeps a
// scan's every batch from copying all the results.
std::vector<Candidate> selectedCandidates(const SelectionModel& selection, const ScanResults& results) {
    std::vector<Candidate> candidates;
    candidates.reserve(selection.selected.size());
    for (const CandidateID& id : selection.selected) {
        // An id without a result is skipped, so the estimate can cover fewer candidates than are
        // selected.
        const auto found = results.candidates.find(id);
        if (found != results.candidates.end()) candidates.push_back(found->second);
    }
    return candidates;
}

}  // namespace

SelectionBar::SelectionBar(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      summary_(new QLabel),
      note_(new QLabel),
      selectRecommended_(new ThemedButton(ButtonStyle::link, {})),
      clear_(new ThemedButton(ButtonStyle::link, {})),
      review_(new ThemedButton(ButtonStyle::primary, {})) {
    setFixedHeight(height);
    Theme::styleText(*summary_, Theme::bodyStrongFont(), Theme::ink());
    Theme::styleText(*note_, Theme::captionFont(), Theme::inkSecondary());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(summary_);
    texts->addWidget(note_);
    // Being installed on the bar, this layout makes the bar the parent of the labels and buttons
    // created above without one.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(20);
    row->addLayout(texts);
    row->addWidget(selectRecommended_);
    row->addWidget(clear_);
    row->addStretch();
    row->addWidget(review_);

    connect(selectRecommended_, &QPushButton::clicked, this, [this] { model_.selectRecommended(std::nullopt); });
    connect(clear_, &QPushButton::clicked, this, [this] { model_.clearSelection(); });
    connect(review_, &QPushButton::clicked, this, [this] { model_.openPlanReview(); });
    // The list compiles only while the four signals share one signature, since their member
    // pointers must have one type.
    for (auto signal :
         {&AppModel::selectionChanged, &AppModel::resultsChanged, &AppModel::flowChanged, &AppModel::settingsChanged}) {
        connect(&model_, signal, this, &SelectionBar::refresh);
    }
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &SelectionBar::refresh);
    // The labels and buttons start without text, so they are filled once before any signal
    // arrives.
    refresh();
}

QString SelectionBar::summary() const { return summary_->text(); }
QString SelectionBar::note() const { return note_->text(); }

void SelectionBar::refresh() {
    const Localizer& localizer = model_.localizer();
    const SelectionModel& selection = model_.selection();
    const auto count = static_cast<std::int64_t>(selection.selected.size());
    if (count == 0) {
        summary_->setText(localizer.qtext(L::roomfind::footerNoSelection()));
    } else {
        // The count comes from the ids and the bytes from the results found: with three ids
        // selected and two in the results, the text says three but sizes two.
        const ByteCount bytes = selection.estimatedBytes(selectedCandidates(selection, model_.results()));
        summary_->setText(localizer.qtext(L::roomfind::footerSelectionSummary(count, bytes.decimalText())));
    }
    note_->setText(localizer.qtext(
        std::holds_alternative<DeletionMethod::MoveToTrash>(model_.effectiveSettings().defaultMethod.value)
            ? L::roomfind::footerTrashNote()
            : L::roomfind::footerPermanentNote()));
    selectRecommended_->setText(localizer.qtext(L::roomfind::footerSelectRecommended()));
    selectRecommended_->setToolTip(localizer.qtext(L::roomfind::footerSelectRecommendedHelp()));
    clear_->setText(localizer.qtext(L::common::clearSelection()));
    clear_->setEnabled(count > 0);
    review_->setText(localizer.qtext(L::common::reviewDeletionPlan()));
    // Review needs a selection and no flow under way; flowChanged is connected above so that this
    // is worked out again when a flow starts or ends.
    review_->setEnabled(count > 0 && !model_.flow());
}

void SelectionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // Painted after the surface, which would otherwise cover this one-pixel top edge.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::border());
}

}  // namespace qm
