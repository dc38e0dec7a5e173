#pragma once
#include <string>
#include "core/catalog/LocalizedMessage.h"

// The reasons that cross from the helper to the app as English texts.
namespace qm::HelperReply {

// The helper's English reason turned back into the message it was made from. No reason pattern
// of the helper is known yet, so every text stays as it is, shown unchanged in every language.
LocalizedMessage message(const std::string& reason);

}  // namespace qm::HelperReply
