#pragma once

#include <QFrame>

class QLabel;

namespace qm {

class HelpController;
class ThemedButton;

// The support card: the address, selectable, with buttons to copy it and to write to it, and
// what the last of those actions did. Every card on screen shows the controller's one outcome.
class HelpContactBlock final : public QFrame {
    Q_OBJECT

public:
    explicit HelpContactBlock(HelpController& controller, QWidget* parent = nullptr);

    QLabel& addressLabel() { return *address_; }
    ThemedButton& copyButton() { return *copy_; }
    ThemedButton& emailButton() { return *email_; }
    // Hidden while there is no outcome of a contact action.
    QLabel& outcomeLabel() { return *outcome_; }

private:
    void showOutcome();

    HelpController& controller_;
    QLabel* address_;
    ThemedButton* copy_;
    ThemedButton* email_;
    QLabel* outcome_;
};

}  // namespace qm
