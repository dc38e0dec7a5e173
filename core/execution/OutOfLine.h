#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/base/Hashing.h"

namespace qm {

// An optional immutable value kept out of line: a large record that few items carry costs the
// others one pointer. It reads, compares and is assigned like std::optional<T>; copies share the
// value, which never changes.
template <class T>
class OutOfLine {
public:
    OutOfLine() = default;
    OutOfLine(std::nullopt_t) {}                                                 // NOLINT(google-explicit-constructor)
    OutOfLine(T value) : value_(std::make_shared<const T>(std::move(value))) {}  // NOLINT(google-explicit-constructor)
    OutOfLine(const std::optional<T>& value) {                                   // NOLINT(google-explicit-constructor)
        if (value) value_ = std::make_shared<const T>(*value);
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    // The value, or null when absent.
    const T* get() const { return value_.get(); }
    void reset() { value_.reset(); }

    // Equal when both are absent, or both hold equal values.
    bool operator==(const OutOfLine& other) const {
        if (!value_ || !other.value_) return value_ == other.value_;
        return value_ == other.value_ || *value_ == *other.value_;
    }

private:
    std::shared_ptr<const T> value_;
};

}  // namespace qm

// Hashes the value, as equality compares it.
template <class T>
struct std::hash<qm::OutOfLine<T>> {
    std::size_t operator()(const qm::OutOfLine<T>& value) const { return value ? qm::hashValues(*value) : 0; }
};
