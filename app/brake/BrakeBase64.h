#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 with padding and no line breaks, as the saved answer keeps the document's bytes.
namespace qm::BrakeBase64 {

std::string encode(std::string_view bytes);
// None for text that is not canonical padded Base64 of the standard alphabet.
std::optional<std::string> decode(std::string_view text);

}  // namespace qm::BrakeBase64
