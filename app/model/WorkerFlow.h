#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include "app/model/WorkOutcome.h"

// The app's one way to run a blocking core call (the disk, a tool, the helper, PAM) off the GUI
// thread and carry on with its result on the GUI thread. Rules:
// - `work` runs on a worker to its end even when nobody waits for it any more; it touches no
//   QObject of the GUI thread and owns (or copies) everything it reads.
// - `resume` runs on the GUI thread only while `guard` is alive; anything else it uses after the
//   wait is owned by the closure or checked through its own QPointer.
// - `resume` runs inside a queued call, where a throw ends the app: it takes a failed outcome
//   (WorkOutcome::failure) as its flow's error and leaves the model usable again.
// - A flow of several steps chains calls: each step's `resume` starts the next one.
namespace qm::WorkerFlow {

// The workers: a pool of its own, sized for calls that mostly wait. It is never destroyed, so
// quitting never waits for a scan or a password prompt to end.
QThreadPool& workers();

// What quitting does with a call that has not started yet: a read is dropped, a write of the
// user's data (settings, language, Always Keep) still runs, or the next start shows the old value.
enum class AtQuit { drop, keep };

namespace detail {
// Starts `job` on the workers; a kept job stays listed until a worker takes it.
void start(std::function<void()> job, AtQuit atQuit);
}  // namespace detail

// Quitting: drops the calls that have not started but the kept ones, which then still run.
void dropWaitingReads();

template <typename Work, typename Resume>
void run(QObject* guard, Work&& work, Resume&& resume, AtQuit atQuit = AtQuit::drop) {
    using Result = std::invoke_result_t<std::decay_t<Work>&>;
    using Outcome = WorkOutcome<Result>;
    auto task = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
    auto then = std::make_shared<std::decay_t<Resume>>(std::forward<Resume>(resume));
    QPointer<QObject> guarded(guard);
    detail::start(
        [task, then, guarded] {
            auto outcome = std::make_shared<std::optional<Outcome>>();
            try {
                if constexpr (std::is_void_v<Result>) {
                    (*task)();
                    outcome->emplace(Outcome::succeeded({}));
                } else {
                    outcome->emplace(Outcome::succeeded((*task)()));
                }
            } catch (...) {
                outcome->emplace(Outcome::failed(std::current_exception()));
            }
            auto* application = QCoreApplication::instance();
            if (application == nullptr) return;
            // The pointer is read on the GUI thread, where the guard lives and may be destroyed.
            QMetaObject::invokeMethod(
                application,
                [then, guarded, outcome] {
                    if (guarded) (*then)(std::move(**outcome));
                },
                Qt::QueuedConnection);
        },
        atQuit);
}

}  // namespace qm::WorkerFlow
