#pragma once

#include <exception>
#include <optional>
#include <type_traits>

#include "core/catalog/LocalizedMessage.h"
#include "core/concurrency/CancellationError.h"

namespace qm {

// What a call that may fail ended with: its value, or what the user is told of its failure (the
// error's own message, else its description as it is).
template <typename T>
struct Attempt {
    std::optional<T> value;
    std::optional<LocalizedMessage> failure;
};

// Runs the call, keeping its failure as a message; a cancellation passes through.
template <typename Call>
Attempt<std::invoke_result_t<Call&>> attempt(Call&& call) {
    Attempt<std::invoke_result_t<Call&>> outcome;
    try {
        outcome.value = call();
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        outcome.failure = LocalizedMessage::describing(error);
    }
    return outcome;
}

}  // namespace qm
