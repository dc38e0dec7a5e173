/*
 * Shows two joined checkable buttons as one choice whose state is set from outside and not by the
 * click. showMethod stores the method and derives the checks and the Tab stop from it. A click
 * goes to choose, which puts the stored state back and then hands the segment's method to the
 * callback. An event filter on both segments moves the focus with the arrow keys.
 */
#include "app/ui/plansheet/MethodPicker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "app/ui/kit/AccessibleRole.h"
#include "app/ui/kit/Theme.h"

namespace qm {

namespace {

// `corners` is a piece of style sheet that rounds a segment's outer side. It is inserted after the
// border declaration because the second segment's `border-left: none` has to override it;
// otherwise the joint would show two lines.
QPushButton* methodSegment(const char* corners) {
    auto* button = new QPushButton;
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setFont(Theme::bodyFont());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(
        QString("QPushButton { border: 1px solid %1; %2 background: %3; color: %4; padding: 3px 10px; }"
                "QPushButton:checked { background: %5; border-color: %5; color: %3; }"
                "QPushButton:disabled { color: %6; }"
                "QPushButton:focus { border: 2px solid %5; }")
            .arg(Theme::strongBorder().name(), corners, Theme::white().name(), Theme::ink().name(),
                 Theme::blue().name(), Theme::tertiaryText().name()));
    return button;
}

bool isTrash(const DeletionMethod& method) { return std::holds_alternative<DeletionMethod::MoveToTrash>(method.value); }
bool isPermanent(const DeletionMethod& method) {
    return std::holds_alternative<DeletionMethod::PermanentDelete>(method.value);
}

}  // namespace

MethodPicker::MethodPicker(QWidget* parent)
    : QWidget(parent),
      trash_(methodSegment("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")),
      permanent_(methodSegment("border-top-right-radius: 6px; border-bottom-right-radius: 6px; border-left: none;")) {
    setFixedWidth(360);
    // A screen reader meets one choice of two, as the segments look.
    setAccessibleRole(*this, AccessibleRole::radioGroup);
    setAccessibleRole(*trash_, AccessibleRole::radioButton);
    setAccessibleRole(*permanent_, AccessibleRole::radioButton);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(trash_);
    row->addWidget(permanent_);
    for (QPushButton* segment : {trash_, permanent_}) segment->installEventFilter(this);
    connect(trash_, &QPushButton::clicked, this, [this] { choose(DeletionMethod{DeletionMethod::MoveToTrash{}}); });
    connect(permanent_, &QPushButton::clicked, this,
            [this] { choose(DeletionMethod{DeletionMethod::PermanentDelete{}}); });
    showMethod(std::nullopt);
}

void MethodPicker::setTexts(const QString& trash, const QString& permanent, const QString& accessibleName) {
    trash_->setText(trash);
    permanent_->setText(permanent);
    setAccessibleName(accessibleName);
    trash_->setAccessibleDescription(accessibleName);
    permanent_->setAccessibleDescription(accessibleName);
}

void MethodPicker::showMethod(const std::optional<DeletionMethod>& method) {
    shown_ = method;
    // A method that is neither of the two leaves both unchecked, just as none does. setChecked
    // does not emit clicked, so this never leads back into choose.
    trash_->setChecked(method && isTrash(*method));
    permanent_->setChecked(method && isPermanent(*method));
    // With nothing checked, the trash segment is the Tab stop. ClickFocus takes the other one out
    // of the Tab order, while setFocus from the arrow keys still reaches it.
    const QPushButton* stop = permanent_->isChecked() ? permanent_ : trash_;
    for (QPushButton* segment : {trash_, permanent_}) {
        segment->setFocusPolicy(segment == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

bool MethodPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == trash_ || watched == permanent_)) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
                // Two segments: every arrow leads to the other one, which is not chosen until Space.
                (watched == trash_ ? permanent_ : trash_)->setFocus(Qt::OtherFocusReason);
                // Stops the key here, before QPushButton's own arrow handling sees it.
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Qt has already toggled the clicked segment when this runs, so the checks are put back first.
void MethodPicker::choose(DeletionMethod method) {
    // The segments show the plan's method until a new plan comes.
    showMethod(shown_);
    // With trash shown, a click on the other segment reports PermanentDelete, and a click on trash
    // reports nothing.
    if (shown_ != method && chosen_) chosen_(std::move(method));
}

}  // namespace qm
