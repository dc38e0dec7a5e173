/*
 * Swaps in a Qt message handler that gathers widget warnings in one process-wide list, emptied by
 * each new recorder.
 */
#include "support/qt/WidgetWarnings.h"

#include <QString>

namespace qm::testing {
namespace {

std::vector<std::string>& widgetWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

// Qt takes a plain function, which has no object to reach, hence the static list. Messages that
// don't match are dropped, not passed on.
void recordWidgetWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QWidget::")) widgetWarnings().push_back(message.toStdString());
}

}  // namespace

WidgetWarnings::WidgetWarnings() {
    widgetWarnings().clear();
    previous_ = qInstallMessageHandler(recordWidgetWarning);
}

WidgetWarnings::~WidgetWarnings() { qInstallMessageHandler(previous_); }

const std::vector<std::string>& WidgetWarnings::recorded() const { return widgetWarnings(); }

}  // namespace qm::testing
