#pragma once

#include <QWidget>

class QLabel;

namespace qm {

// One figure of a run's results: a caption, the value in large digits and a note that wraps,
// inside a rounded hairline; it takes the width it is offered.
class FigureCard final : public QWidget {
    Q_OBJECT

public:
    explicit FigureCard(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& value, const QString& note);
    QLabel& titleLabel() { return *title_; }
    QLabel& valueLabel() { return *value_; }
    QLabel& noteLabel() { return *note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* value_;
    QLabel* note_;
};

}  // namespace qm
