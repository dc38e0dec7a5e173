#pragma once

#include <functional>

#include <QString>

class QMessageBox;
class QWidget;

namespace qm {

// The texts of a question asked before an action, in the interface language.
struct ConfirmationTexts {
    QString title;
    QString message;
    QString confirm;
    QString cancel;
    // The confirming button removes, turns off or replaces something.
    bool destructive = true;
};

// Opens a window-modal question with open(). Return presses the safe answer: the cancel button
// when the confirming one is destructive, else the confirming one; Escape always cancels.
// `confirmed` runs only for the confirming button, `closed` after every way of closing it. The
// box deletes itself once closed.
QMessageBox* openConfirmation(QWidget& parent, const ConfirmationTexts& texts, std::function<void()> confirmed,
                              std::function<void()> closed = {});

}  // namespace qm
