#include "app/ui/review/AlwaysKeepDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/InspectorContent.h"

namespace qm {

namespace {

constexpr int dialogWidth = 380;

}  // namespace

AlwaysKeepDialog::AlwaysKeepDialog(QWidget* parent)
    : QDialog(parent),
      title_(new QLabel),
      message_(new QLabel),
      note_(new QLineEdit),
      keep_(new ThemedButton(ButtonStyle::primary, {})),
      cancel_(new ThemedButton(ButtonStyle::secondary, {})) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(dialogWidth);
    Theme::styleText(*title_, Theme::bodyStrongFont(), Theme::ink());
    Theme::styleText(*message_, Theme::bodyFont(), Theme::ink());
    title_->setWordWrap(true);
    message_->setWordWrap(true);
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
