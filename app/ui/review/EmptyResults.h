#pragma once

#include <QWidget>

class QLabel;

namespace qm {

class AppModel;
class SymbolLabel;
class ThemedButton;

// What the review shows while the results hold no candidate: that a scan is under way, or that
// there are no results yet with a button to scan now, and that scanning only reads.
class EmptyResults final : public QWidget {
    Q_OBJECT

public:
    explicit EmptyResults(AppModel& model, QWidget* parent = nullptr);

    SymbolLabel& symbol() { return *symbol_; }
    QString text() const;
    ThemedButton& scanNowButton() { return *scanNow_; }

private:
    void refresh();

    AppModel& model_;
    SymbolLabel* symbol_;
    QLabel* text_;
    ThemedButton* scanNow_;
    QLabel* note_;
};

}  // namespace qm
