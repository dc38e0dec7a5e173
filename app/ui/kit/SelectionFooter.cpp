/*
 * Lays out a fixed-height bar: two stacked texts, the link buttons and Clear from the left, Review
 * at the right. The constructor leaves every text empty; showSelection fills in the two texts and
 * the labels and states of Clear and Review. The leading links get no label here, so a subclass
 * sets theirs through leadingLink.
 */
#include "app/ui/kit/SelectionFooter.h"
#include "app/ui/kit/ScreenText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

SelectionFooter::SelectionFooter(std::size_t leadingLinks, QWidget* parent)
    : QWidget(parent),
      summary_(screenText(Theme::bodyStrongFont(), Theme::ink(), TextWrap::oneLine)),
      note_(screenText(Theme::captionFont(), Theme::inkSecondary(), TextWrap::oneLine)) {
    setFixedHeight(height);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(summary_);
    texts->addWidget(note_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(20);
    row->addLayout(texts);
    // Qt's default Tab order follows the order in which widgets join their parent, so the buttons
    // are made and added from left to right.
    for (std::size_t index = 0; index < leadingLinks; ++index) {
        leadingLinks_.push_back(new ThemedButton(ButtonStyle::link, {}));
        row->addWidget(leadingLinks_.back());
    }
    clear_ = new ThemedButton(ButtonStyle::link, {});
    row->addWidget(clear_);
    // Takes up the spare width, which pushes Review to the far end.
    row->addStretch();
    review_ = new ThemedButton(ButtonStyle::primary, {});
    // The window's default button while the footer is shown: Return opens the plan.
    review_->setDefault(true);
    row->addWidget(review_);
}

QString SelectionFooter::summary() const { return summary_->text(); }
QString SelectionFooter::note() const { return note_->text(); }

void SelectionFooter::showSelection(const Localizer& localizer, const LocalizedMessage& summary,
                                    const LocalizedMessage& note, bool anyTicked, bool canReview) {
    summary_->setText(localizer.qtext(summary));
    note_->setText(localizer.qtext(note));
    clear_->setText(localizer.qtext(L::common::clearSelection()));
    clear_->setEnabled(anyTicked);
    review_->setText(localizer.qtext(L::common::reviewDeletionPlan()));
    // With items ticked but `canReview` false, Clear is on and Review is off; with nothing ticked
    // both are off, whatever `canReview` says.
    review_->setEnabled(anyTicked && canReview);
}

void SelectionFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    // Drawn after the fill, which would otherwise cover this 1 px line along the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::border());
}

}  // namespace qm
