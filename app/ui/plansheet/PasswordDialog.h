#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qm {

class Localizer;
class ThemedButton;

// Asks for the user's login password for the check a worker is waiting on in PAM: the reason,
// one password field, the cancel title and OK. Window-modal over its parent, opened with open().
// It answers once, with the password or with none for every other way it closes, and empties
// its field as it closes, so the password stays in memory no longer than the answer needs.
class PasswordDialog final : public QDialog {
    Q_OBJECT

public:
    using Answer = std::function<void(std::optional<std::string>)>;

    PasswordDialog(Localizer& localizer, const std::string& reason, const std::string& cancelTitle, Answer answer,
                   QWidget* parent);

    QLabel& reasonLabel() { return *reason_; }
    QLineEdit& passwordField() { return *password_; }
    ThemedButton& cancelButton() { return *cancel_; }
    ThemedButton& confirmButton() { return *confirm_; }

    void done(int result) override;

private:
    QLabel* reason_;
    QLineEdit* password_;
    ThemedButton* cancel_;
    ThemedButton* confirm_;
    Answer answer_;
};

}  // namespace qm
