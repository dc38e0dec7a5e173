#include "app/ui/review/AlwaysKeepDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/InspectorContent.h"

namespace qm {

namespace {

constexpr int dialogWidth = 380;

}  // namespace

AlwaysKeepDialog::AlwaysKeepDialog(QWidget* parent)
    : QDialog(parent),
      title_(screenText(Theme::bodyStrongFont(), Theme::ink())),
      message_(screenText(Theme::bodyFont(), Theme::ink())),
      note_(new QLineEdit),
      keep_(new ThemedButton(ButtonStyle::primary, {})),
      cancel_(new ThemedButton(ButtonStyle::secondary, {})) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(dialogWidth);
    // Return in the note field keeps the item, as the dialog's default button; Escape cancels.
    keep_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(keep_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addWidget(note_);
    column->addLayout(buttons);
    setTabOrder(note_, cancel_);
    setTabOrder(cancel_, keep_);

    connect(keep_, &QPushButton::clicked, this, &AlwaysKeepDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &AlwaysKeepDialog::reject);
}

void AlwaysKeepDialog::present(const QString& title, const QString& message, const QString& placeholder,
                               const QString& keep, const QString& cancel) {
    setWindowTitle(title);
    title_->setText(title);
    message_->setText(message);
    note_->setPlaceholderText(placeholder);
    note_->setAccessibleName(placeholder);
    keep_->setText(keep);
    cancel_->setText(cancel);
    // A window does not take its wrapped labels' height for its width by itself: the message
    // would be cut to the height of its unwrapped line.
    setFixedHeight(layout()->totalHeightForWidth(dialogWidth));
    note_->setFocus();
}

void AlwaysKeepDialog::confirm() {
    const auto note = InspectorContent::keepNote(note_->text().toStdString());
    note_->clear();
    accept();
    emit confirmed(note);
}

void AlwaysKeepDialog::reject() {
    note_->clear();
    QDialog::reject();
}

}  // namespace qm
