#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

#include "app/model/AlertPart.h"
#include "app/model/WorkOutcome.h"
#include "core/base/Timestamp.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"

namespace qm {

class Localizer;

// What some answers of a put back changed, for the model to take in one change: the items that
// are no longer on their way, in the order of their answers; the states the answers gave (a
// failed move gives none); when the moved items went back.
struct PutBackProgress {
    std::vector<std::string> handled;
    std::map<std::string, PutBackState> states;
    std::map<std::string, Timestamp> times;
};

// The put-back requests in their order, the first running: its items one at a time on a worker,
// each after the one before. An answer changes its own item alone, and what the answers changed
// reaches the model at a bounded rate, however fast they come. Lives on the GUI thread.
//
// The items of other cleanups moved to the same Trash paths are not read again: no put back
// makes one of them ready or takes that from it (at most one item of a Trash path is ready,
// the latest move), so they keep what they show, a little behind the disk, until the list is
// read again; a move is always checked again on the worker before it is made.
class PutBackQueue final : public QObject {
    Q_OBJECT

public:
    // What moving one item back did: its state afterwards and whether it was moved.
    struct Attempt {
        PutBackState state;
        bool moved = false;
    };
    using Progress = PutBackProgress;
    // What the model lends the queue. The mover is called on the GUI thread, the function it
    // makes on a worker; the others on the GUI thread.
    struct Host {
        // Moves one item back and journals it.
        std::function<std::function<Attempt()>(const TrashedItem&)> mover;
        std::function<Timestamp()> clock;
        // Renders the explanations of the items kept in the Trash.
        const Localizer* localizer = nullptr;
        std::function<void(Progress)> publish;
        // One request ended (after its last progress): what the user is told of it, none when
        // every item went back, and whether one went back.
        std::function<void(std::vector<AlertPart> alert, bool anyPutBack)> ended;
    };

    // Often enough to follow with the eye, seldom enough that a page of many cleanups keeps up.
    static constexpr std::chrono::milliseconds publishingInterval{40};

    // At most one change reaches the model per `interval`, except the last of each request.
    PutBackQueue(Host host, std::chrono::milliseconds interval, QObject* parent = nullptr);
    ~PutBackQueue() override;

    // Queues the items (none already on their way, which the caller has marked so) after every
    // earlier request.
    void add(std::vector<TrashedItem> items);

private:
    struct Request;
    void startNext();
    void take(WorkOutcome<Attempt> outcome);
    void endRequest();
    // Hands the model what the answers changed since the last time, at most once per interval.
    void publishSoon();
    void publishNow();

    Host host_;
    std::deque<std::shared_ptr<Request>> requests_;
    Progress pending_;
    QTimer publishing_;
};

}  // namespace qm
