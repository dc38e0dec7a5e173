#pragma once

#include <QObject>

namespace qm {

// Tells the screens that the app came to the front again, so what they show of the system can be
// read anew. The desktop's tells it from the application's state; a test emits it itself.
class AppActivation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void activated();
};

}  // namespace qm
