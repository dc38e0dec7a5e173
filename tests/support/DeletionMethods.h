#pragma once

#include "core/model/DeletionMethod.h"

namespace qm::testing {

// The two ways a path item can be removed, as plans and candidates in tests offer them.
inline const DeletionMethod trash{DeletionMethod::MoveToTrash{}};
inline const DeletionMethod permanent{DeletionMethod::PermanentDelete{}};

}  // namespace qm::testing
