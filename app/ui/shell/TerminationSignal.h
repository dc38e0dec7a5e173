#pragma once

#include <QObject>

class QSocketNotifier;

namespace qm {

// Turns SIGTERM and SIGINT into a clean quit of the event loop: the handler only writes a byte
// to a pipe that the GUI thread watches. One per process.
class TerminationSignal final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qm
