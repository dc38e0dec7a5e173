#pragma once

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm::testing {

// The English text of each message, in order, so a test can compare what a user would read.
std::vector<std::string> englishOf(const std::vector<LocalizedMessage>& messages);

}  // namespace qm::testing
