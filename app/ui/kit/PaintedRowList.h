#pragma once

#include <QListView>

namespace qm {

// A list whose rows are painted by its delegate, not made of widgets, so a list of thousands of
// rows costs nothing while it grows. Its height follows its rows between a least and a most and
// it scrolls beyond. Tab reaches it, the arrow keys move through the rows (the row in hand is
// framed and scrolled to), and a screen reader reads each row's accessible text.
class PaintedRowList : public QListView {
    Q_OBJECT

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    struct Heights {
        int least = 0;
        int most = 0;
        // Added to the rows' heights: the list's border, top and bottom.
        int frame = 0;
    };

    PaintedRowList(Heights heights, int minimumWidth, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    Heights heights_;
    int minimumWidth_;
};

}  // namespace qm
