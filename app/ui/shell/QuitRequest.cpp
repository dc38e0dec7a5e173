/*
 * Quits at once or, during a run, cancels what remains and waits: the flowChanged handler calls
 * quit_ when a request is pending and the flow is no longer Running.
 */
#include "app/ui/shell/QuitRequest.h"

#include "app/model/AppModel.h"

namespace qm {

QuitRequest::QuitRequest(AppModel* model, std::function<void()> quit, QObject* parent)
    : QObject(parent), model_(model), quit_(std::move(quit)) {
    if (!model_) return;
    connect(model_, &AppModel::flowChanged, this, [this] {
        if (pending_ && !runInProgress()) {
            pending_ = false;
            quit_();
        }
    });
}

bool QuitRequest::runInProgress() const {
    return model_ && model_->flow() && std::holds_alternative<PlanFlow::Running>(model_->flow()->value);
}

void QuitRequest::request() {
    if (pending_) return;
    if (!runInProgress()) {
        quit_();
        return;
    }
    // Set before cancelling, so a flowChanged sent from within cancelRemaining already finds the
    // request.
    pending_ = true;
    model_->cancelRemaining();
}

}  // namespace qm
