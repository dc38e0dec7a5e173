/*
 * Pins down how a recreatability value explains itself and how it is stored. The first test asks a
 * case for its message directly. The second writes values to JSON, compares the text exactly and
 * reads it back; what survives is the case and the English sentence, not the whole message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/Recreatability.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readJson;

TEST(Recreatability, KnownCasesShowTheirOwnMessageAndUnknownTheCatalogs) {
    const LocalizedMessage how("core.test.rebuild", "Xcode rebuilds it.", {});
    EXPECT_EQ((Recreatability{Recreatability::Rebuild{how}}).message(), how);
    EXPECT_EQ((Recreatability{Recreatability::NotRecreatable{how}}).message(), how);
    EXPECT_EQ((Recreatability{Recreatability::Unknown{}}).message(),
              LocalizedMessage("core.model.recreatability.unknown", "Unknown.", {}));
}

TEST(Recreatability, IsWrittenAsItsCaseOverItsMessage) {
    const LocalizedMessage how("core.test.download", "Downloaded again when needed.", {});
    const std::vector<std::pair<Recreatability, std::string>> rows{
        {{Recreatability::Automatic{how}}, R"({"automatic":{"_0":"Downloaded again when needed."}})"},
        {{Recreatability::Redownload{how}}, R"({"redownload":{"_0":"Downloaded again when needed."}})"},
        {{Recreatability::Rebuild{how}}, R"({"rebuild":{"_0":"Downloaded again when needed."}})"},
        {{Recreatability::NotRecreatable{how}}, R"({"notRecreatable":{"_0":"Downloaded again when needed."}})"},
        {{Recreatability::Unknown{}}, R"({"unknown":{}})"},
    };
    for (const auto& [recreatability, text] : rows) {
        EXPECT_EQ(compactJson(recreatability), text);
        const auto readBack = readJson<Recreatability>(text);
        // Compares case index and English text instead of whole values, since the JSON holds no
        // trace of the key core.test.download.
        EXPECT_EQ(readBack.value.index(), recreatability.value.index());
        EXPECT_EQ(readBack.message().english, recreatability.message().english);
    }
    // An empty object suits unknown, but rebuild needs its _0 message and must not be read without
    // one.
    EXPECT_ANY_THROW(readJson<Recreatability>(R"({"rebuild": {}})"));
}

}  // namespace
}  // namespace qm
