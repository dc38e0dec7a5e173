#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/base/Hashing.h"

namespace qm {

// An optional value kept out of line: a large record that few items carry costs the others one
// pointer. It reads, compares, hashes and is assigned like std::optional<T>; copies share the
// value, and edit() gives a holder its own copy before it is changed, so no other holder sees it.
template <class T>
class OutOfLine {
public:
    using value_type = T;

    OutOfLine() = default;
    OutOfLine(std::nullopt_t) {}                                           // NOLINT(google-explicit-constructor)
    OutOfLine(T value) : value_(std::make_shared<T>(std::move(value))) {}  // NOLINT(google-explicit-constructor)
    OutOfLine(std::optional<T> value) {                                    // NOLINT(google-explicit-constructor)
        if (value) value_ = std::make_shared<T>(std::move(*value));
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    // The value, or null when absent.
    const T* get() const { return value_.get(); }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    // A copy as std::optional, for code that takes one.
    operator std::optional<T>() const {  // NOLINT(google-explicit-constructor)
        return value_ ? std::optional<T>(*value_) : std::nullopt;
    }
    void reset() { value_.reset(); }
    template <class... Arguments>
    const T& emplace(Arguments&&... arguments) {
        value_ = std::make_shared<T>(std::forward<Arguments>(arguments)...);
        return *value_;
    }

    // The present value to change in place; a value other holders share is copied first.
    T& edit() {
        if (value_.use_count() > 1) value_ = std::make_shared<T>(*value_);
        return *value_;
    }

    // Equal when both are absent, or both hold equal values.
    bool operator==(const OutOfLine& other) const {
        if (!value_ || !other.value_) return value_ == other.value_;
        return value_ == other.value_ || *value_ == *other.value_;
    }
    bool operator==(std::nullopt_t) const { return !value_; }
    bool operator==(const T& other) const { return value_ && *value_ == other; }

private:
    // Changed only through edit(), and only while this holder is its only one.
    std::shared_ptr<T> value_;
};

}  // namespace qm

// Hashes as std::optional<T> does: a present/absent marker, then the value.
template <class T>
struct std::hash<qm::OutOfLine<T>> {
    std::size_t operator()(const qm::OutOfLine<T>& value) const {
        std::size_t seed = value ? 1 : 0;
        if (value) qm::hashCombine(seed, qm::hashValue(*value));
        return seed;
    }
};
