#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace qm {

// What a piece of work off the GUI thread ended with: its value, or the exception it threw
// (a cancellation included, which the resumed code rethrows or tells apart as it needs).
template <typename T>
class WorkOutcome {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    static WorkOutcome succeeded(Value value) { return WorkOutcome(std::move(value), nullptr); }
    static WorkOutcome failed(std::exception_ptr error) { return WorkOutcome(std::nullopt, std::move(error)); }

    bool hasValue() const { return value_.has_value(); }
    const std::exception_ptr& error() const { return error_; }
    // The value, or the work's exception thrown again.
    Value& value() {
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }

private:
    WorkOutcome(std::optional<Value> value, std::exception_ptr error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<Value> value_;
    std::exception_ptr error_;
};

}  // namespace qm
