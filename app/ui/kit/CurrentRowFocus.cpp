#include "app/ui/kit/CurrentRowFocus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

namespace qm {

CurrentRowFocus::CurrentRowFocus(QAbstractItemView& view) : QObject(&view) {
    view.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (focusElsewhere()) putAside();
    });
    // A row made current while another control has the focus (the model's choice shown) is put
    // aside at once.
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!moving_ && index.isValid() && focusElsewhere()) putAside();
    });
    if (focusElsewhere()) putAside();
}

QAbstractItemView* CurrentRowFocus::view() const {
    // None while the view is being destroyed: it is a plain widget by then.
    return qobject_cast<QAbstractItemView*>(parent());
}

bool CurrentRowFocus::focusElsewhere() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != view();
}

bool CurrentRowFocus::eventFilter(QObject* watched, QEvent* event) {
    const QAbstractItemView* shown = view();
    if (shown && watched == shown && event->type() == QEvent::FocusIn && aside_.isValid() &&
        !shown->currentIndex().isValid()) {
        setCurrent(aside_);
        aside_ = QPersistentModelIndex();
    }
    return QObject::eventFilter(watched, event);
}

void CurrentRowFocus::putAside() {
    const QAbstractItemView* shown = view();
    if (!shown || !shown->currentIndex().isValid()) return;
    aside_ = shown->currentIndex();
    setCurrent(QModelIndex());
}

void CurrentRowFocus::setCurrent(const QModelIndex& index) {
    QAbstractItemView* shown = view();
    if (!shown) return;
    // The row comes back where it is: taking the focus scrolls nothing.
    const bool scrolls = shown->hasAutoScroll();
    shown->setAutoScroll(false);
    moving_ = true;
    shown->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    moving_ = false;
    shown->setAutoScroll(scrolls);
}

}  // namespace qm
