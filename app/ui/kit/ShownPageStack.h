#pragma once

#include <QStackedWidget>

namespace qm {

// Pages one over another, as QStackedWidget; its least size is the shown page's alone, so a
// wide page out of sight does not hold the window wider than the page in view needs.
class ShownPageStack final : public QStackedWidget {
    Q_OBJECT

public:
    explicit ShownPageStack(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
};

}  // namespace qm
