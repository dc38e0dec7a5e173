#pragma once

#include <QWidget>

#include "app/model/LanguageChoice.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace qm {

class AppModel;
class Localizer;
class ScreenHeader;

// The Language page: Automatic, Korean or English, what Automatic means right now, and what a
// change does. The choice lives in the localizer; a failed save shows the model's alert while
// the picked language stays in force for this run.
class LanguageScreen final : public QWidget {
    Q_OBJECT

public:
    explicit LanguageScreen(AppModel& model, QWidget* parent = nullptr);

    QRadioButton& option(LanguageChoice choice);
    QLabel& currentLabel() { return *current_; }
    QLabel& automaticFootnote() { return *automaticFootnote_; }
    QLabel& manualFootnote() { return *manualFootnote_; }
    QLabel& appliesNowLabel() { return *appliesNow_; }

private:
    void pick(LanguageChoice choice);
    void retranslate();

    AppModel& model_;
    Localizer& localizer_;
    ScreenHeader* header_;
    QWidget* picker_;
    QButtonGroup* options_;
    QLabel* current_;
    QLabel* automaticFootnote_;
    QLabel* manualFootnote_;
    QLabel* appliesNow_;
};

}  // namespace qm
