#pragma once

#include <QWidget>

#include "app/model/AppStartup.h"

class QLabel;

namespace qm {

class Localizer;

// What the main window shows when the model could not be built: the failure's message in the
// interface language, and its technical summary as is, selectable so it can be copied.
class StartupFailureView final : public QWidget {
    Q_OBJECT

public:
    StartupFailureView(Localizer& localizer, AppStartup::Failure failure, QWidget* parent = nullptr);

    QLabel& messageLabel() { return *message_; }
    QLabel& summaryLabel() { return *summary_; }

private:
    void retranslate();

    Localizer& localizer_;
    AppStartup::Failure failure_;
    QLabel* message_;
    QLabel* summary_;
};

}  // namespace qm
