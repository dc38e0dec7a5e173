#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qm::testing {

// A SHA-256-shaped hex text (64 digits) that stands for the number: distinct numbers, distinct hashes.
inline std::string hashNumber(std::uint64_t number) {
    char text[65];
    std::snprintf(text, sizeof text, "%064llx", static_cast<unsigned long long>(number));
    return text;
}

}  // namespace qm::testing
