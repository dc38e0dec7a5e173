#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "core/execution/ExecutionEventStream.h"

namespace qm::ExecutionEventPump {

// Reads a run's event stream to its end on a worker and hands every event, in stream order, to
// `onEvent` on the GUI thread, then calls `onEnd` there once, after the last event. Neither is
// called once `guard` is gone. The GUI thread never waits on the stream.
void drain(QObject* guard, std::shared_ptr<ExecutionEventStream> stream, std::function<void(ExecutionEvent)> onEvent,
           std::function<void()> onEnd);

}  // namespace qm::ExecutionEventPump
