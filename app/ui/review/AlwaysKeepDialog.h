#pragma once

#include <optional>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qm {

class ThemedButton;

// The confirmation before a path joins Always keep: what will be kept, an optional note and two
// buttons, neither of which Return presses. Both buttons empty the note, so each confirmation
// starts with an empty field. Open it with open(); it is reused.
class AlwaysKeepDialog final : public QDialog {
    Q_OBJECT

public:
    explicit AlwaysKeepDialog(QWidget* parent = nullptr);

    // Sets the texts of the next confirmation.
    void present(const QString& title, const QString& message, const QString& placeholder, const QString& keep,
                 const QString& cancel);

    QLabel& titleLabel() { return *title_; }
    QLabel& messageLabel() { return *message_; }
    QLineEdit& noteField() { return *note_; }
    ThemedButton& keepButton() { return *keep_; }
    ThemedButton& cancelButton() { return *cancel_; }

signals:
    // The note exactly as typed, none when the field was empty.
    void confirmed(std::optional<std::string> note);

public slots:
    void reject() override;

private:
    void confirm();

    QLabel* title_;
    QLabel* message_;
    QLineEdit* note_;
    ThemedButton* keep_;
    ThemedButton* cancel_;
};

}  // namespace qm
