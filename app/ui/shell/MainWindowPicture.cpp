// The main window as the user sees it, for screenshots: its sheets are windows of their own, so a
// grab of the window alone shows nothing of them.
#include <QDialog>
#include <QPainter>

#include "app/ui/shell/MainWindow.h"

namespace qm {

QPixmap MainWindow::picture() {
    QPixmap picture = grab();
    std::vector<QDialog*> sheets;
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal) sheets.push_back(dialog);
    }
    if (sheets.empty()) return picture;
    QPainter painter(&picture);
    // The window dims behind a sheet.
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
    const int top = sheetTop();
    for (QDialog* sheet : sheets) {
        const QPixmap face = sheet->grab();
        const qreal left = (picture.deviceIndependentSize().width() - face.deviceIndependentSize().width()) / 2;
        painter.drawPixmap(QPointF(left, top), face);
    }
    return picture;
}

}  // namespace qm
