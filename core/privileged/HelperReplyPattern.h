#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "core/catalog/LocalizedMessage.h"

namespace qm::HelperReply {

// How one reason message of the helper is recognised in its English text: the literal pieces
// around its arguments, derived by calling the message's builder with probe arguments, so that no
// text is written twice. Immutable once made; may be used from any thread.
struct Pattern {
    // Rebuilds the message from argument texts in the builder's order; none when a text cannot be
    // converted to the builder's argument type.
    using Make = std::function<std::optional<LocalizedMessage>(const std::vector<std::string>& arguments)>;

    // The pieces before, between and after the arguments (one more than there are arguments); none
    // when deriving failed, and then the pattern never matches.
    std::optional<std::vector<std::string>> parts;
    // For each argument in text order, its index in the builder's order.
    std::vector<std::size_t> order;
    Make make;

    // The pattern of a message without variable arguments: its whole English text.
    static Pattern exact(const LocalizedMessage& message);
    // The pattern derived by probing `make` with the decimal texts 1900000101, 1900000102, ...
    // (valid signed 32-bit numbers) and finding each in the English text it returns.
    static Pattern probed(std::size_t argumentCount, Make make);

    // The argument texts of `text` in text order, or none when it does not fit the pieces: it must
    // begin with the first and end with the last (without overlap), and each inner piece is found
    // left to right, first occurrence, in what remains.
    std::optional<std::vector<std::string>> captures(std::string_view text) const;
};

}  // namespace qm::HelperReply
