#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#include "core/execution/ExecutionEventStream.h"

namespace qm::ExecutionEventPump {

// Reads a run's event stream to its end on a worker and hands the events, in stream order, to
// `onEvents` on the GUI thread, then calls `onEnd` there once, after the last event. Events that
// arrive while the GUI thread is busy come in one batch, so a busy GUI thread does not fall
// further behind with every item. Neither is called once `guard` is gone. The GUI thread never
// waits on the stream.
void drain(QObject* guard, std::shared_ptr<ExecutionEventStream> stream,
           std::function<void(std::vector<ExecutionEvent>)> onEvents, std::function<void()> onEnd);

}  // namespace qm::ExecutionEventPump
