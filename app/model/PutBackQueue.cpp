/*
 * Works through put-back requests strictly one item at a time: add queues a request, startNext
 * sends its next item to a worker, and take records the answer, then starts another item or ends
 * the request. Answers gather in pending_, which goes to the host at a pace set by a single-shot
 * timer. A request stays at the front of the deque until its last item is answered, since
 * startNext and take both read it there.
 */
#include "app/model/PutBackQueue.h"

#include <cstdint>
#include <utility>

#include "app/model/Localizer.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

namespace qm {

struct PutBackQueue::Request {
    std::vector<TrashedItem> items;
    std::size_t next = 0;
    std::int64_t putBack = 0;
    std::int64_t notPutBack = 0;
    // "<name>: <explanation>" of every item kept in the Trash.
    std::vector<std::string> kept;
};

PutBackQueue::PutBackQueue(Host host, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    publishing_.setSingleShot(true);
    publishing_.setInterval(interval);
    // Rearms only after publishing something, so a quiet interval stops the timer and the next
    // answer goes out at once.
    connect(&publishing_, &QTimer::timeout, this, [this] {
        if (pending_.handled.empty() && pending_.states.empty()) return;
        publishNow();
        publishing_.start();
    });
}

PutBackQueue::~PutBackQueue() = default;

void PutBackQueue::add(std::vector<TrashedItem> items) {
    if (items.empty()) return;
    auto request = std::make_shared<Request>();
    request->items = std::move(items);
    requests_.push_back(std::move(request));
    // With an earlier request still queued, endRequest starts this one in its turn.
    if (requests_.size() == 1) startNext();
}

void PutBackQueue::startNext() {
    const Request& request = *requests_.front();
    WorkerFlow::run(this, host_.mover(request.items[request.next]),
                    [this](WorkOutcome<Attempt> outcome) { take(std::move(outcome)); });
}

void PutBackQueue::take(WorkOutcome<Attempt> outcome) {
    Request& request = *requests_.front();
    // Advances next here, so below it names the item to start, or equals the size once all are
    // answered.
    const TrashedItem& done = request.items[request.next++];
    pending_.handled.push_back(done.id());
    // A move that was cancelled leaves the item in the Trash, its state and the journal
    // untouched; one that failed otherwise is named with the error among those kept.
    if (auto failure = outcome.failure()) {
        if (outcome.wasCancelled()) {
            ++request.notPutBack;
        } else {
            request.kept.push_back(done.name + ": " + host_.localizer->text(*failure));
        }
    } else {
        Attempt& attempt = outcome.value();
        // An item already back in place without a move counts neither as put back nor as kept.
        if (attempt.moved) {
            ++request.putBack;
            pending_.times.insert_or_assign(done.id(), host_.clock());
        } else if (!attempt.state.is<PutBackState::BackInPlace>()) {
            request.kept.push_back(done.name + ": " + host_.localizer->text(attempt.state.explanation()));
        }
        // Moved from last, because the explanation above still reads the state.
        pending_.states.insert_or_assign(done.id(), std::move(attempt.state));
    }
    if (request.next < request.items.size()) {
        publishSoon();
        startNext();
        return;
    }
    // The last answer goes at once, with the end of the request.
    publishing_.stop();
    endRequest();
}

void PutBackQueue::endRequest() {
    const std::shared_ptr<Request> request = requests_.front();
    requests_.pop_front();
    // Goes before ended, so the host has the final states when it learns the outcome.
    publishNow();
    std::vector<AlertPart> parts;
    if (request->notPutBack >= 1) parts.push_back({L::alert::putBackAccessForgotten(request->notPutBack), "\n"});
    if (!request->kept.empty()) {
        std::string lines;
        for (const std::string& line : request->kept) lines += (lines.empty() ? "" : "\n") + line;
        parts.push_back({L::alert::putBackKeptInTrash(lines), "\n"});
    }
    // Everything put back shows no alert.
    if (!parts.empty()) {
        // Nothing follows the last part. The count goes in front afterwards and keeps its space.
        parts.back().separator.clear();
        if (request->putBack >= 1) {
            parts.insert(parts.begin(), AlertPart{L::alert::putBackPutBackCount(request->putBack), " "});
        }
    }
    host_.ended(std::move(parts), request->putBack >= 1);
    if (!requests_.empty()) startNext();
}

void PutBackQueue::publishSoon() {
    // Later answers wait for the timeout: at 40 ms, answers at 0, 10 and 30 publish at 0 and,
    // together, at 40.
    if (publishing_.isActive()) return;
    publishNow();
    publishing_.start();
}

void PutBackQueue::publishNow() {
    if (pending_.handled.empty() && pending_.states.empty()) return;
    host_.publish(std::exchange(pending_, Progress{}));
}

}  // namespace qm
