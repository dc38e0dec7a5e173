#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace qm {

// A checkbox whose label wraps onto as many lines as it needs instead of being cut: the box
// carries the text as its accessible name, and a click on the text ticks the box like a click on
// the box itself.
class WrappingCheckBox final : public QWidget {
    Q_OBJECT

public:
    WrappingCheckBox(const QString& text, const QFont& font, QWidget* parent = nullptr);

    QCheckBox& box() const { return *box_; }
    QLabel& label() const { return *label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* box_;
    QLabel* label_;
};

}  // namespace qm
