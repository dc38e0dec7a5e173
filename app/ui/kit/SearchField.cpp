/*
 * Draws a rounded box around a frameless line edit and keeps a clear button in step with its text.
 * User changes arrive by three paths, typing, the clear button and Escape, and each updates the
 * button and emits `edited`. Focus and key events of the line edit reach the box through an event
 * filter, which handles Escape and repaints the outline.
 */
#include "app/ui/kit/SearchField.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "app/ui/kit/Shapes.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {

namespace {

constexpr int glassSide = 12;
constexpr qreal fieldCornerRadius = 6;

}  // namespace

SearchField::SearchField(QWidget* parent)
    : QWidget(parent),
      glass_(new SymbolLabel(glassSide)),
      field_(new QLineEdit),
      clear_(new ThemedButton(ButtonStyle::link, {})) {
    setFixedHeight(height);
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    glass_->setSymbol("magnifyingglass", Theme::inkTertiary());
    // The box paints the outline itself, so the line edit must not draw a second frame within it.
    field_->setFrame(false);
    field_->setFont(Theme::bodyFont());
    QPalette text = field_->palette();
    text.setColor(QPalette::Text, Theme::ink());
    text.setColor(QPalette::Base, Theme::surface());
    field_->setPalette(text);
    field_->installEventFilter(this);
    clear_->setSymbol("xmark.circle.fill");
    // A click on a button that takes focus would pull it out of the field.
    clear_->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    row->addWidget(glass_, 0, Qt::AlignVCenter);
    row->addWidget(field_, 1);
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    // Qt emits textEdited for typing but not for setText or clear. That keeps setText silent, and
    // it is why the clear button and Escape emit `edited` themselves.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        showClearButton();
        emit edited(typed);
    });
    // Clearing leaves the focus where it is.
    connect(clear_, &QPushButton::clicked, this, [this] {
        field_->clear();
        showClearButton();
        emit edited({});
    });
    showClearButton();
}

void SearchField::setPrompt(const QString& prompt) {
    field_->setPlaceholderText(prompt);
    field_->setAccessibleName(prompt);
}

void SearchField::setClearText(const QString& text) {
    clear_->setToolTip(text);
    clear_->setAccessibleName(text);
}

QString SearchField::text() const { return field_->text(); }

void SearchField::setText(const QString& text) {
    // Setting equal text again would still move the cursor to the end and drop the undo history.
    if (text == field_->text()) return;
    field_->setText(text);
    showClearButton();
}

void SearchField::focusField() { field_->setFocus(Qt::ShortcutFocusReason); }

void SearchField::showClearButton() { clear_->setVisible(!field_->text().isEmpty()); }

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Read before the clear: Escape in an empty field only gives up the focus and reports
            // no edit.
            const bool hadText = !field_->text().isEmpty();
            field_->clear();
            showClearButton();
            field_->clearFocus();
            if (hadText) emit edited({});
            // Consumed here, so the same Escape does not also reach the line edit or a dialog
            // around it.
            return true;
        }
        // The outline shows whether the field has the focus.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    }
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF shape(rect());
    Shapes::fill(painter, shape, fieldCornerRadius, Theme::surface());
    Shapes::outline(painter, shape, fieldCornerRadius, field_->hasFocus() ? Theme::accent() : Theme::borderStrong());
}

}  // namespace qm
