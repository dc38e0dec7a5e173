#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/model/Json.h"

namespace qm::testing {

// The compact, sorted text a value is written as (the plan-digest form).
template <class T>
std::string compactJson(const T& value) {
    return json::Encoder::planDigest().text(value);
}

// The value read from text written with ISO 8601 dates.
template <class T>
T readJson(const std::string& text) {
    return json::Decoder::iso8601().read<T>(text);
}

// The value written by the shared encoder and read back.
template <class T>
T roundTrip(const T& value) {
    return readJson<T>(json::Encoder::shared().text(value));
}

// The error a read fails with; a test failure when it succeeds.
template <class T>
json::DecodingError readFailure(const std::string& text) {
    try {
        readJson<T>(text);
    } catch (const json::DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "reading succeeded: " << text;
    return json::DecodingError(json::DecodingError::Kind::dataCorrupted, {}, "");
}

}  // namespace qm::testing
