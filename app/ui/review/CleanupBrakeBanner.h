#pragma once

#include "app/ui/kit/WarningNotice.h"

namespace qm {

class AppModel;

// Says that cleaning is paused while the cleanup brake is in force: for this whole version, for
// one source by name, or for some sources. Hidden while no brake is in force.
class CleanupBrakeBanner final : public WarningNotice {
    Q_OBJECT

public:
    explicit CleanupBrakeBanner(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& model_;
};

}  // namespace qm
