#pragma once

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/Hashing.h"

namespace qm {

// The elements in their order, each kept only where no equal element stands before it. Equality
// is the element's full equality, payloads included. Linear in the length of the list.
template <class List>
List uniqued(const List& elements) {
    using T = typename List::value_type;
    struct Hasher {
        std::size_t operator()(const T* element) const { return hashValue(*element); }
    };
    struct Equal {
        bool operator()(const T* first, const T* second) const { return *first == *second; }
    };
    std::unordered_set<const T*, Hasher, Equal> seen;
    std::vector<T> result;
    result.reserve(elements.size());
    for (const T& element : elements) {
        if (seen.insert(&element).second) result.push_back(element);
    }
    return List(std::move(result));
}

}  // namespace qm
