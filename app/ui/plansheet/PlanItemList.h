#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ui/kit/PaintedRowList.h"
#include "app/ui/kit/PaintedRows.h"
#include "core/execution/PlanItem.h"
#include "core/model/CleanupBrake.h"

namespace qm {

class Localizer;

// The plan's items as they will be executed, in plan order: each row the item's name, its
// location from the home ("~/..."), the brake's reason when its source is paused, its method as a
// badge (red for what goes at once) and its estimated size ("—" when unknown), a divider under
// every row. Between 120 and 260 px high inside a rounded hairline, also when the plan has no
// items; it scrolls beyond. Each row reads "name, method, size".
class PlanItemList final : public PaintedRowList {
    Q_OBJECT

public:
    // Roles of a row: its name (DisplayRole), location, method badge, size and brake reason.
    enum Role { locationRole = Qt::UserRole + 1, methodRole, sizeRole, brakeReasonRole };
    static constexpr int minimumListHeight = 120;
    static constexpr int maximumListHeight = 260;

    PlanItemList(Localizer& localizer, std::string home, QWidget* parent = nullptr);

    // The items, and the brake in force (none: nothing is paused).
    void setItems(const std::vector<PlanItem>& items, const std::optional<CleanupBrake>& brake);

private:
    struct Row;
    class Painter;

    Localizer& localizer_;
    std::string home_;
    PaintedRows<Row>* rows_;
};

}  // namespace qm
