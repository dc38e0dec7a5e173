#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemView;

namespace qm {

// A view's current row is where its keyboard focus is, and a screen reader hears the current
// cell as focused whatever has the focus. So while another control has the focus (in this window
// or another) the view's current index is put aside, the selection staying; it comes back as the
// view takes the focus again, before the view would make a row current of its own, and without
// scrolling.
class CurrentRowFocus final : public QObject {
    Q_OBJECT

public:
    // Watches `view` for its life (the view owns it).
    explicit CurrentRowFocus(QAbstractItemView& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view() const;
    // Whether another control than the view has the focus.
    bool focusElsewhere() const;
    void putAside();
    void setCurrent(const QModelIndex& index);

    QPersistentModelIndex aside_;
    bool moving_ = false;
};

}  // namespace qm
