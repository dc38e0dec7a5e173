#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "core/base/Hashing.h"

namespace qm {

// An optional value kept out of line: a large record that few items carry costs the others one
// pointer, the value and its reference count sharing one block. It reads, compares, hashes and is assigned like std::optional<T>; copies share the
// value, and edit() gives a holder its own copy before it is changed, so no other holder sees it.
template <class T>
class OutOfLine {
public:
    using value_type = T;

    OutOfLine() = default;
    OutOfLine(std::nullopt_t) {}                                      // NOLINT(google-explicit-constructor)
    OutOfLine(T value) : value_(new Block{{1}, std::move(value)}) {}  // NOLINT(google-explicit-constructor)
    OutOfLine(std::optional<T> value) {                               // NOLINT(google-explicit-constructor)
        if (value) value_ = new Block{{1}, std::move(*value)};
    }
    OutOfLine(const OutOfLine& other) : value_(other.value_) {
        if (value_) value_->references.fetch_add(1, std::memory_order_relaxed);
    }
    OutOfLine(OutOfLine&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    OutOfLine& operator=(OutOfLine other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    ~OutOfLine() { release(); }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return value_->value; }
    const T* operator->() const { return get(); }
    // The value, or null when absent.
    const T* get() const { return value_ ? &value_->value : nullptr; }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return value_->value;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? value_->value : static_cast<T>(std::forward<U>(fallback));
    }
    // A copy as std::optional, for code that takes one.
    operator std::optional<T>() const {  // NOLINT(google-explicit-constructor)
        return value_ ? std::optional<T>(value_->value) : std::nullopt;
    }
    void reset() { OutOfLine().swap(*this); }
    template <class... Arguments>
    const T& emplace(Arguments&&... arguments) {
        OutOfLine(T(std::forward<Arguments>(arguments)...)).swap(*this);
        return value_->value;
    }

    // The present value to change in place; a value other holders share is copied first.
    T& edit() {
        if (value_->references.load(std::memory_order_acquire) > 1) OutOfLine(value_->value).swap(*this);
        return value_->value;
    }

    // Equal when both are absent, or both hold equal values.
    bool operator==(const OutOfLine& other) const {
        if (!value_ || !other.value_) return value_ == other.value_;
        return value_ == other.value_ || value_->value == other.value_->value;
    }
    bool operator==(std::nullopt_t) const { return !value_; }
    bool operator==(const T& other) const { return value_ && value_->value == other; }

private:
    struct Block {
        std::atomic<std::uint32_t> references;
        T value;
    };

    void swap(OutOfLine& other) noexcept { std::swap(value_, other.value_); }
    void release() {
        if (value_ && value_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete value_;
    }

    // Its value is changed only through edit(), and only while this holder is its only one.
    Block* value_ = nullptr;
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
