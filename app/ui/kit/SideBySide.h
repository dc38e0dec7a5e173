#pragma once

#include <QWidget>

class QBoxLayout;

namespace qm {

// Lays its widgets out side by side while each has its least width there, and one under
// another when they do not: on a narrow window every one shows in full, none drawn over another
// nor pushed out of sight.
class SideBySide final : public QWidget {
    Q_OBJECT

public:
    explicit SideBySide(int spacing, QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {});
    bool stacked() const;
    // As narrow as its widest widget alone: the row gives way by stacking.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void arrange();
    // How wide the row must be for every shown widget to have its least width side by side.
    int sideBySideWidth() const;

    QBoxLayout* line_;
};

}  // namespace qm
