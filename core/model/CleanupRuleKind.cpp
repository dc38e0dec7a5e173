#include "core/model/CleanupRuleKind.h"

namespace qm {

ContentRole contentRole(CleanupRuleKind kind) {
    return kind == CleanupRuleKind::maestroDriverCache ? ContentRole::buildOutput : ContentRole::dependencyTree;
}

}  // namespace qm
