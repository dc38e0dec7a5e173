/*
 * Moves events from a blocking stream to the GUI thread. A worker reads the stream and gathers
 * events in a shared buffer, and calls queued on the application object empty it. The handlers and
 * the buffer are shared pointers, so they outlive this function for as long as the worker or a
 * queued call needs them.
 */
#include "app/model/ExecutionEventPump.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "app/model/PendingEvents.h"
#include "app/model/WorkerFlow.h"

namespace qm::ExecutionEventPump {

void drain(QObject* guard, std::shared_ptr<ExecutionEventStream> stream,
           std::function<void(std::vector<ExecutionEvent>)> onEvents, std::function<void()> onEnd) {
    auto handle = std::make_shared<std::function<void(std::vector<ExecutionEvent>)>>(std::move(onEvents));
    auto end = std::make_shared<std::function<void()>>(std::move(onEnd));
    auto pending = std::make_shared<PendingEvents<ExecutionEvent>>();
    QPointer<QObject> guarded(guard);
    WorkerFlow::workers().start([stream = std::move(stream), handle, end, pending, guarded] {
        // One worker posts every call to the same receiver, so they arrive in the order posted:
        // the end comes after the hand-over of the last event.
        auto post = [guarded](std::function<void()> call) {
            auto* application = QCoreApplication::instance();
            if (application == nullptr) return;
            QMetaObject::invokeMethod(
                application,
                [guarded, call = std::move(call)] {
                    // Checked when the call runs, not when it is posted, since the guard may be
                    // destroyed in between.
                    if (guarded) call();
                },
                Qt::QueuedConnection);
        };
        while (std::optional<ExecutionEvent> event = stream->next()) {
            // take runs later, on the GUI thread, so events added meanwhile can join the same
            // batch.
            if (pending->add(std::move(*event))) post([handle, pending] { (*handle)(pending->take()); });
        }
        post([end] { (*end)(); });
    });
}

}  // namespace qm::ExecutionEventPump
