#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QListView>

#include "core/execution/PlanItem.h"
#include "core/model/CleanupBrake.h"

namespace qm {

class Localizer;

// The plan's items as they will be executed, in plan order: each row the item's name, its
// location from the home ("~/..."), the brake's reason when its source is paused, its method as a
// badge (red for what goes at once) and its estimated size ("—" when unknown), a divider under
// every row. Between 120 and 260 px high inside a rounded hairline; it scrolls beyond. Rows are
// painted, so a plan of thousands of items is shown at once.
class PlanItemList final : public QListView {
    Q_OBJECT

public:
    // Roles of a row: its name (DisplayRole), location, method badge, size and brake reason.
    enum Role { locationRole = Qt::UserRole + 1, methodRole, sizeRole, brakeReasonRole };
    static constexpr int minimumListHeight = 120;
    static constexpr int maximumListHeight = 260;

    PlanItemList(Localizer& localizer, std::string home, QWidget* parent = nullptr);

    // The items, and the brake in force (none: nothing is paused).
    void setItems(const std::vector<PlanItem>& items, const std::optional<CleanupBrake>& brake);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    class Rows;
    class Painter;

    Rows* rows_;
};

}  // namespace qm
