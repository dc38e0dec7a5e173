/*
 * Builds the window-modal plan dialog around one placeholder screen that fills it to the edges.
 */
#include "app/shell/PlanSheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/shell/PlaceholderScreen.h"
#include "core/catalog/L.h"

namespace qm {

PlanSheet::PlanSheet(AppModel& model, QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PlaceholderScreen(model.localizer(), L::common::reviewDeletionPlan()));
}

// An ignored close event keeps a Qt window open; the empty reject() covers Escape, which doesn't
// come through here.
void PlanSheet::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace qm
