#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/DeletionPlan.h"
#include "core/model/DeletionMethod.h"

namespace qm {

class AppModel;

// What the review of one deletion plan shows, as values worked out from the plan and what the
// model holds now: the review only lays them out, and is refreshed by computing them again.
struct PlanReviewContent {
    // A left-out item: its name, where it lies from the home folder (empty for one that is not a
    // path) and why it is left out.
    struct LeftOut {
        LocalizedMessage name;
        std::string location;
        LocalizedMessage reason;
        bool operator==(const LeftOut&) const = default;
    };

    // The method of the files and folders: only the Trash for plug-ins, no picker without a
    // path, and a note instead of a choice when no item offers one.
    bool pluginTrashOnly = false;
    bool showsMethod = false;
    bool offersMethodChoice = false;
    bool showsSingleMethodNote = false;
    DeletionMethod method{DeletionMethod::MoveToTrash{}};

    // What the plan leaves out, refused first, then what other items contain.
    LocalizedMessage leftOutHeader;
    std::vector<LeftOut> leftOut{};

    // A plug-in host that must quit first, and the programs that hold items back.
    bool hostRunning = false;
    bool appsRunning = false;
    LocalizedMessage appsRunningWarning;

    LocalizedMessage summary;
    bool showsTrashNote = false;
    std::optional<LocalizedMessage> linkedOutsideNote{};
    LocalizedMessage appliedProtection;
    std::vector<LocalizedMessage> authentication{};

    // The first paused item's reason, and the hint when some items could still go.
    std::optional<LocalizedMessage> brakeReason{};
    bool showsBrakeHint = false;

    LocalizedMessage confirmTitle;
    bool confirmDestructive = false;
    bool confirmEnabled = false;

    static PlanReviewContent of(const AppModel& model, const DeletionPlan& plan);

    bool operator==(const PlanReviewContent&) const = default;
};

}  // namespace qm
