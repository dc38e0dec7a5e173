/*
 * Wraps the model's callback so that a rules change posts it to the application's event loop.
 */
#include "app/model/CleanupBrakeStoreConnection.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qm {

void CleanupBrakeStoreConnection::setOnRulesChange(std::function<void()> callback) {
    store_->setOnRulesChange([callback = std::move(callback)] {
        auto* application = QCoreApplication::instance();
        if (application == nullptr) return;
        // Queued, so it never runs inside the store's call.
        QMetaObject::invokeMethod(application, callback, Qt::QueuedConnection);
    });
}

}  // namespace qm
