#pragma once

#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>

#include "core/base/Hashing.h"

namespace qm {

// Hash of a record that declares its JSON fields: those fields in order. For the record's own
// std::hash, which cannot call hashValue on the record (hashValue defers to that std::hash).
template <class T>
std::size_t hashFields(const T& value) {
    std::size_t seed = 0;
    std::apply([&](const auto&... fields) { (hashCombine(seed, hashValue(fields.read(value))), ...); },
               qmJsonFields(std::type_identity<T>{}));
    return seed;
}

// The std::hash of such a record, a template of that one type as WrappedValueHash is.
template <class Record>
struct RecordFieldsHash {
    template <std::same_as<Record> R>
    std::size_t operator()(const R& record) const {
        return hashFields(record);
    }
};

}  // namespace qm
