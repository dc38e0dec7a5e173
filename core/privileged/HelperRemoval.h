#pragma once
#include <string>
#include "core/model/FileIdentity.h"
#include "core/model/ReviewedContent.h"
#include "core/privileged/PrivilegedResponse.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::HelperRemoval {

// Measures the checked path (the validator's form, never the text received) again as root and
// removes the item permanently only when the fresh inspection has no gaps, nothing protected and
// the reviewed digest and entry count. The removal goes through the safe remover from the trusted
// root "/", entry by entry against the fresh manifest, so nothing swapped in since is removed.
//
// Answers `removed`; `rejected` with the English text of the first comparison that failed (nothing
// changed); `stopped` when the removal stopped at an error part-way; `failed` with the error's
// description when measuring or the remover failed before anything was removed. Never throws.
PrivilegedResponse perform(const std::string& path, const FileIdentity& expected, const ReviewedContent& reviewed,
                           const ProtectionEngine& protection);

}  // namespace qm::HelperRemoval
