#pragma once

#include <cstddef>
#include <set>

#include "core/model/Hashing.h"

namespace qm::detail {

// Ordered sets hash their elements in their own sorted order, so equal sets hash alike whatever
// order they were filled in. Records with a set field include this beside their JSON field table.
template <class T, class C, class A>
struct ValueHasher<std::set<T, C, A>> {
    std::size_t operator()(const std::set<T, C, A>& values) const {
        std::size_t seed = values.size();
        for (const auto& value : values) hashCombine(seed, hashValue(value));
        return seed;
    }
};

}  // namespace qm::detail
