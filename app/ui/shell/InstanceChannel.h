#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

class QLocalServer;

namespace qm {

// Keeps one running app per home: the first start listens on a local socket in the user's
// runtime folder (user access only); a later start sends it "show" and ends. Anything but
// "show" is ignored.
class InstanceChannel final : public QObject {
    Q_OBJECT

public:
    // The socket's path for a home, in the user's runtime folder: one app per home.
    static QString nameFor(const std::string& home);

    // Sends "show" to a running app; true when one took it.
    static bool askRunningToShow(const QString& name);

    // Listens, taking over a socket that no app answers any more; `onShow` runs on the GUI thread
    // for each "show". Throws std::runtime_error when it cannot listen.
    InstanceChannel(const QString& name, std::function<void()> onShow, QObject* parent = nullptr);
    ~InstanceChannel() override;

private:
    void accept();

    QLocalServer* server_;
    std::function<void()> onShow_;
};

}  // namespace qm
