/*
 * Turns Qt's application state changes into activated(), dropping every state but active, so
 * leaving the application emits nothing.
 */
#include "app/ui/shell/DesktopAppActivation.h"

#include <QGuiApplication>

namespace qm {

DesktopAppActivation::DesktopAppActivation(QObject* parent) : AppActivation(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) emit activated();
    });
}

}  // namespace qm
