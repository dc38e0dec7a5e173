#pragma once

#include <QDialog>

namespace qm {

class AppModel;

// The window-modal sheet of the deletion plan, open exactly while the model has a plan flow.
// Escape and the window's close button leave it open: only the model ends a flow.
class PlanSheet final : public QDialog {
    Q_OBJECT

public:
    PlanSheet(AppModel& model, QWidget* parent);

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace qm
