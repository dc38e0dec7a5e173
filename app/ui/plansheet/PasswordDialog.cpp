/*
 * Builds the password prompt and funnels each way of closing it into one place. The two buttons
 * call QDialog's accept() and reject(), which both end in done(); that override hands the caller's
 * callback its answer, empties the field and only then lets QDialog finish.
 */
#include "app/ui/plansheet/PasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"

namespace qm {

// The fields are created without a parent; installing the layouts on the dialog makes it their
// owner. The reason's text has to be set before it is copied into the field's accessible
// description.
PasswordDialog::PasswordDialog(Localizer& localizer, const std::string& reason, const std::string& cancelTitle,
                               Answer answer, QWidget* parent)
    : QDialog(parent),
      reason_(screenText(Theme::bodyFont(), Theme::ink())),
      password_(new QLineEdit),
      cancel_(new ThemedButton(ButtonStyle::secondary, QString::fromStdString(cancelTitle))),
      confirm_(new ThemedButton(ButtonStyle::primary, localizer.qtext(L::alert::ok()))),
      answer_(std::move(answer)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localizer.qtext(L::app::name()));
    setMinimumWidth(420);
    reason_->setText(QString::fromStdString(reason));
    password_->setEchoMode(QLineEdit::Password);
    // The field is named by its label; the reason tells a screen reader what it is asked for.
    auto* fieldLabel = screenText(Theme::bodyStrongFont(), Theme::ink(), TextWrap::oneLine);
    fieldLabel->setText(localizer.qtext(L::auth::passwordField()));
    fieldLabel->setBuddy(password_);
    password_->setAccessibleName(fieldLabel->text());
    password_->setAccessibleDescription(reason_->text());
    auto* field = new QHBoxLayout;
    field->setSpacing(10);
    field->addWidget(fieldLabel);
    field->addWidget(password_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(reason_);
    column->addLayout(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    // Return in the field sends the password, as the system's own prompt does.
    confirm_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    password_->setFocus();
}

void PasswordDialog::done(int result) {
    if (answer_) {
        std::optional<std::string> password;
        // OK on an empty field sends an empty string, which the callback can tell apart from the
        // nullopt of a cancelled prompt.
        if (result == QDialog::Accepted) password = password_->text().toStdString();
        // answer_ is emptied before the callback runs, so a callback that closes this dialog again
        // cannot be called a second time.
        std::exchange(answer_, nullptr)(std::move(password));
    }
    // Clearing must follow the copy above, and it precedes QDialog::done() so that receivers of
    // its finished signals find the field already empty.
    password_->clear();
    QDialog::done(result);
}

}  // namespace qm
