/*
 * Turns a removal refusal into the message shown for it, worded once for the plan and once for the
 * run. The run's version builds on the plan's: it has its own answer for some kinds, passes two
 * through in the plan's words, and wraps the plan's message for the rest. Neither switch has a
 * default, so a compiler that warns about unhandled enumerators points at both when a kind is
 * added.
 */
#include "core/execution/RemovalReasons.h"

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/execution/ExecutionEngine.h"

namespace qm::RemovalReasons {

namespace {
using Kind = RemovalRefusal::Kind;
}  // namespace

LocalizedMessage ofPlan(const RemovalRefusal& refusal) {
    switch (refusal.kind) {
        case Kind::invalidPath:
            return L::planner::reasonInvalidPath();
        case Kind::systemLocation:
            return L::planner::reasonSystemLocation();
        case Kind::pluginBundleElsewhere:
            return L::planner::reasonPluginOnlyByPluginCleaner();
        case Kind::pluginBundleNotToTrash:
            return L::planner::reasonPluginTrashOnly();
        case Kind::notPluginBundleHere:
            return L::planner::reasonNotPluginBundleHere();
        case Kind::protectedNow:
            return DeletionPlanner::nowProtectedReason(refusal.reason.value_or(LocalizedMessage{}));
        case Kind::protectedInside:
            return L::planner::reasonContainsAlwaysKeepOrProtected();
        case Kind::ruleUnitElsewhere:
            return L::planner::reasonOtherSourceHiddenFolder();
        case Kind::ruleUnitNotToTrash:
            return L::planner::reasonHiddenFolderTrashOnly();
        case Kind::pluginZone:
        case Kind::ruleZone:
            break;
    }
    // Reached by the two zone kinds, whose wording travels in the refusal itself. With no reason
    // given, the result is a default-constructed message.
    return refusal.reason.value_or(LocalizedMessage{});
}

LocalizedMessage ofRun(const RemovalRefusal& refusal) {
    switch (refusal.kind) {
        case Kind::invalidPath:
        case Kind::systemLocation:
            return ofPlan(refusal);
        case Kind::notPluginBundleHere:
            return L::exec::reasonNotPluginBundleHere();
        case Kind::protectedNow:
            return DeletionPlanner::nowProtectedReason(refusal.reason.value_or(LocalizedMessage::verbatim("")));
        case Kind::protectedInside:
            return L::exec::reasonContainsProtectedOrAlwaysKeep();
        case Kind::pluginBundleElsewhere:
        case Kind::pluginBundleNotToTrash:
        case Kind::pluginZone:
        case Kind::ruleZone:
        case Kind::ruleUnitElsewhere:
        case Kind::ruleUnitNotToTrash:
            break;
    }
    // For pluginBundleNotToTrash this wraps reasonPluginTrashOnly; for a zone kind it wraps the
    // refusal's own reason.
    return ExecutionEngine::wrapped(ofPlan(refusal));
}

}  // namespace qm::RemovalReasons
