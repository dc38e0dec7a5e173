#pragma once

#include <QWidget>

class QLabel;

namespace qm {

class AppModel;
class ThemedButton;

// The bar along the bottom of the review: how many candidates are selected and about how much
// space they hold, whether they go to the Trash, and the selection's three actions.
class SelectionBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    explicit SelectionBar(AppModel& model, QWidget* parent = nullptr);

    QString summary() const;
    QString note() const;
    ThemedButton& selectRecommendedButton() { return *selectRecommended_; }
    ThemedButton& clearButton() { return *clear_; }
    ThemedButton& reviewButton() { return *review_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    QLabel* summary_;
    QLabel* note_;
    ThemedButton* selectRecommended_;
    ThemedButton* clear_;
    ThemedButton* review_;
};

}  // namespace qm
