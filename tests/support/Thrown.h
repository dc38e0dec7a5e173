#pragma once

#include <stdexcept>

namespace qm::testing {

// Runs `body` and gives the Error it throws. Throws std::logic_error when `body` returns
// normally, and lets any other exception through, so either way the calling test fails.
template <class Error, class Body>
Error thrown(Body body) {
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    throw std::logic_error("the expected error was not thrown");
}

}  // namespace qm::testing
