#include "app/model/ExecutionEventPump.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "app/model/WorkerFlow.h"

namespace qm::ExecutionEventPump {

void drain(QObject* guard, std::shared_ptr<ExecutionEventStream> stream, std::function<void(ExecutionEvent)> onEvent,
           std::function<void()> onEnd) {
    auto handle = std::make_shared<std::function<void(ExecutionEvent)>>(std::move(onEvent));
    auto end = std::make_shared<std::function<void()>>(std::move(onEnd));
    QPointer<QObject> guarded(guard);
    WorkerFlow::workers().start([stream = std::move(stream), handle, end, guarded] {
        // One worker posts every call to the same receiver, so they arrive in the order posted.
        auto post = [guarded](std::function<void()> call) {
            auto* application = QCoreApplication::instance();
            if (application == nullptr) return;
            QMetaObject::invokeMethod(
                application,
                [guarded, call = std::move(call)] {
                    if (guarded) call();
                },
                Qt::QueuedConnection);
        };
        while (std::optional<ExecutionEvent> event = stream->next()) {
            post([handle, event = std::move(*event)] { (*handle)(event); });
        }
        post([end] { (*end)(); });
    });
}

}  // namespace qm::ExecutionEventPump
