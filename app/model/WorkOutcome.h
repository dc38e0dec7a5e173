#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

namespace detail {
// What the user is told of a work's exception: the error's own message, else its description as
// it is; and whether the exception is the cancellation of the work.
LocalizedMessage describeWorkError(const std::exception_ptr& error);
bool isCancellation(const std::exception_ptr& error);
}  // namespace detail

// What a piece of work off the GUI thread ended with: its value, or the exception it threw
// (a cancellation included). A resume runs inside a queued call of the event loop, where a throw
// ends the app, so it asks failure() first and takes value() only after a success.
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

    // What the user is told of the work's failure: the error's own message, else its description
    // as it is; none when the work succeeded.
    std::optional<LocalizedMessage> failure() const {
        if (!error_) return std::nullopt;
        return detail::describeWorkError(error_);
    }
    // Whether the work ended by its cancellation, which is no failure to report.
    bool wasCancelled() const { return error_ && detail::isCancellation(error_); }

private:
    WorkOutcome(std::optional<Value> value, std::exception_ptr error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<Value> value_;
    std::exception_ptr error_;
};

}  // namespace qm
