#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "core/model/Json.h"

namespace qm {

// Every case of a string-valued enumeration, in declaration order: the order of its raw-value
// table, which is also the order in which its cases are listed and shown.
template <json::RawEnum E>
constexpr auto allCases() {
    constexpr auto table = qmJsonRawValues(std::type_identity<E>{});
    std::array<E, table.size()> cases{};
    for (std::size_t index = 0; index < table.size(); ++index) cases[index] = table[index].value;
    return cases;
}

}  // namespace qm
