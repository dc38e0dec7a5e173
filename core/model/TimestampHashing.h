#pragma once

#include <functional>

#include "core/model/Hashing.h"
#include "core/model/Timestamp.h"

namespace qm::detail {

// Points in time hash by their exact tick count, as their equality compares them. Records with a
// Timestamp field include this beside their JSON field table so that hashValue covers them.
template <>
struct ValueHasher<Timestamp> {
    std::size_t operator()(const Timestamp& time) const {
        return std::hash<Timestamp::rep>{}(time.time_since_epoch().count());
    }
};

}  // namespace qm::detail
