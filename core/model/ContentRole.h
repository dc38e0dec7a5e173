#pragma once

#include "core/model/Json.h"

namespace qm {

// The role under which a folder's contents are judged. A single-file inspection and a walk
// without a protection policy use `generic`.
enum class ContentRole { generic, dependencyTree, buildOutput, pluginBundle };
QM_JSON_ENUM(ContentRole, generic, dependencyTree, buildOutput, pluginBundle)

}  // namespace qm
