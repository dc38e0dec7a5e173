#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qm {

// Mixes one more hash into a running seed (the boost recipe, widened to 64 bits).
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t hashValue(const T& value);

namespace detail {

// Records that declare their JSON fields hash those fields in order; everything else uses std::hash.
template <class T>
struct ValueHasher {
    std::size_t operator()(const T& value) const {
        if constexpr (requires { std::hash<T>{}(value); }) {
            return std::hash<T>{}(value);
        } else {
            std::size_t seed = 0;
            std::apply([&](const auto&... fields) { (hashCombine(seed, hashValue(fields.read(value))), ...); },
                       qmJsonFields(std::type_identity<T>{}));
            return seed;
        }
    }
};

template <class T>
struct ValueHasher<std::optional<T>> {
    std::size_t operator()(const std::optional<T>& value) const {
        std::size_t seed = value.has_value() ? 1 : 0;
        if (value) {
            hashCombine(seed, hashValue(*value));
        }
        return seed;
    }
};

// Points in time hash by their exact tick count, as their equality compares them.
template <class Clock, class Duration>
struct ValueHasher<std::chrono::time_point<Clock, Duration>> {
    std::size_t operator()(const std::chrono::time_point<Clock, Duration>& time) const {
        return std::hash<typename Duration::rep>{}(time.time_since_epoch().count());
    }
};

// Ordered sets hash their elements in their own sorted order, so equal sets hash alike.
template <class T, class C, class A>
struct ValueHasher<std::set<T, C, A>> {
    std::size_t operator()(const std::set<T, C, A>& values) const {
        std::size_t seed = values.size();
        for (const auto& value : values) hashCombine(seed, hashValue(value));
        return seed;
    }
};

template <class T>
struct ValueHasher<std::vector<T>> {
    std::size_t operator()(const std::vector<T>& values) const {
        std::size_t seed = values.size();
        for (const auto& value : values) {
            hashCombine(seed, hashValue(value));
        }
        return seed;
    }
};

template <class... Ts>
struct ValueHasher<std::variant<Ts...>> {
    std::size_t operator()(const std::variant<Ts...>& value) const {
        std::size_t seed = value.index();
        std::visit([&](const auto& alternative) { hashCombine(seed, hashValue(alternative)); }, value);
        return seed;
    }
};

}  // namespace detail

// Hash of a value, covering exactly what its equality compares; optionals, lists and variants
// hash element-wise, everything else through std::hash.
template <class T>
std::size_t hashValue(const T& value) {
    return detail::ValueHasher<T>{}(value);
}

// Hash of several values in order.
template <class... Ts>
std::size_t hashValues(const Ts&... values) {
    std::size_t seed = sizeof...(Ts);
    (hashCombine(seed, hashValue(values)), ...);
    return seed;
}

// The std::hash of a type that wraps one `value` (a variant of cases, mostly). Its call is a
// template of that one type, so a batch that includes the type but never hashes it instantiates
// nothing of the variant's visit or its cases' fields.
template <class Wrapper>
struct WrappedValueHash {
    template <std::same_as<Wrapper> W>
    std::size_t operator()(const W& wrapper) const {
        return hashValue(wrapper.value);
    }
};

}  // namespace qm
