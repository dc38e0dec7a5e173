#pragma once

#include <functional>

#include <QObject>

namespace qm {

class AppModel;

// A request to quit (SIGTERM or SIGINT, the main window closed during a removal run) that is
// never lost. Outside a run the app quits at once, without asking its windows first: an open
// sheet refuses to close, and would take the request with it. During a run the run stops after
// the current item, as Cancel Remaining does (the sheet says so), and the app quits once the run
// has ended and its report is written. GUI thread only.
class QuitRequest final : public QObject {
    Q_OBJECT

public:
    // `model` is none when start-up failed; `quit` ends the event loop.
    QuitRequest(AppModel* model, std::function<void()> quit, QObject* parent = nullptr);

    void request();
    // Whether a request waits for the run to end.
    bool isPending() const { return pending_; }
    // Whether a removal run is in progress now.
    bool runInProgress() const;

private:
    AppModel* model_;
    std::function<void()> quit_;
    bool pending_ = false;
};

}  // namespace qm
