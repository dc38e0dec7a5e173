#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm::testing {

// One row of a catalog table test: what an entry returned and the key, English text and
// arguments it must carry.
struct ExpectedEntry {
    LocalizedMessage message;
    std::string key;
    std::string english;
    std::vector<LocalizedMessage::Argument> arguments;
};

inline void expectEntries(const std::vector<ExpectedEntry>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.message.key, row.key);
        EXPECT_EQ(row.message.english, row.english);
        EXPECT_EQ(row.message.arguments(), row.arguments);
    }
}

}  // namespace qm::testing
