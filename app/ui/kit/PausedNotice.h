#pragma once

#include "app/ui/kit/WarningNotice.h"

namespace qm {

class AppModel;

// Shown while the settings or the Always keep list cannot be read: what is paused and why, and
// a button to the screen where it can be mended. Hidden otherwise.
class PausedNotice final : public WarningNotice {
    Q_OBJECT

public:
    explicit PausedNotice(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& model_;
};

}  // namespace qm
