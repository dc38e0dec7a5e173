/*
 * Copies out the English text of each message, keeping order and duplicates; no messages give
 * none.
 */
#include "support/EnglishTexts.h"

namespace qm::testing {

std::vector<std::string> englishOf(const std::vector<LocalizedMessage>& messages) {
    std::vector<std::string> texts;
    texts.reserve(messages.size());
    for (const auto& message : messages) texts.push_back(message.english);
    return texts;
}

}  // namespace qm::testing
