/*
 * Builds the message of a decoding error from its path and description.
 */
#include "core/model/JsonError.h"

#include <utility>

namespace qm::json {

namespace {

std::string pathText(const std::vector<std::string>& codingPath) {
    std::string text;
    for (const auto& component : codingPath) {
        text.append(text.empty() ? "" : ".").append(component);
    }
    return text.empty() ? "(top level)" : text;
}

}  // namespace

// The base is initialised first, so the message is built from both parameters before they are
// moved into the members.
DecodingError::DecodingError(Kind kind, std::vector<std::string> codingPath, std::string description)
    : std::runtime_error(pathText(codingPath) + ": " + description),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      description_(std::move(description)) {}

}  // namespace qm::json
