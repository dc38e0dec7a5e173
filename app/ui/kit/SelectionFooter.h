#pragma once

#include <cstddef>
#include <vector>

#include <QWidget>

#include "core/catalog/LocalizedMessage.h"

class QLabel;

namespace qm {

class Localizer;
class ThemedButton;

// The bar along the bottom of a list the user ticks items in: how many are ticked and about how
// much space they hold, where they go, a few link buttons, Clear, and Review Deletion Plan at the
// far end. A bar of one screen fills in its texts and wires the buttons.
class SelectionFooter : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    QString summary() const;
    QString note() const;
    ThemedButton& clearButton() { return *clear_; }
    ThemedButton& reviewButton() { return *review_; }

protected:
    // `leadingLinks` link buttons come before Clear, in this order in the row and for Tab.
    SelectionFooter(std::size_t leadingLinks, QWidget* parent);

    ThemedButton& leadingLink(std::size_t index) { return *leadingLinks_.at(index); }
    // Clear is on while anything is ticked; Review also needs `canReview`.
    void showSelection(const Localizer& localizer, const LocalizedMessage& summary, const LocalizedMessage& note,
                       bool anyTicked, bool canReview);
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* summary_;
    QLabel* note_;
    std::vector<ThemedButton*> leadingLinks_;
    ThemedButton* clear_;
    ThemedButton* review_;
};

}  // namespace qm
