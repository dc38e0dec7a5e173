/*
 * Checks that a DuplicateInfo survives writing and reading, except that its messages come back as
 * plain text, and that a read fails when one of its keys is missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/model/DuplicateInfo.h"
#include "tests/core/model/JsonRoundTrip.h"
#include "tests/core/model/ModelSamples.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::roundTrip;

DuplicateInfo sampleDuplicate() {
    return {"/Users/a/Archive/photo.jpg",
            testing::sampleIdentity(),
            std::string(64, 'f'),
            {LocalizedMessage::verbatim("Only the first has Finder tags.")},
            testing::sampleTime()};
}

TEST(DuplicateInfo, SurvivesTheJsonFormWithMessagesAsText) {
    const auto duplicate = sampleDuplicate();
    EXPECT_EQ(roundTrip(duplicate), duplicate);

    auto keyed = duplicate;
    // Only the English text is carried by the JSON form, so a keyed message returns as the
    // verbatim "Tags differ." and no longer equals the one written.
    keyed.metadataDifferences = {LocalizedMessage("core.test.tags", "Tags differ.", {})};
    const auto readBack = roundTrip(keyed);
    EXPECT_NE(readBack, keyed) << "the message comes back without its key";
    EXPECT_EQ(readBack.metadataDifferences.at(0), LocalizedMessage::verbatim("Tags differ."));
}

TEST(DuplicateInfo, AllFiveKeysAreRequired) {
    for (const std::string key : {"survivorPath", "survivorIdentity", "sha256", "metadataDifferences", "verifiedAt"}) {
        // The object is parsed afresh for each key, so exactly one key is missing per read. A
        // misspelt key would erase nothing, the read would succeed, and readFailure would report
        // it.
        auto object = json::Value::parse(compactJson(sampleDuplicate()));
        object.erase(key);
        EXPECT_EQ(readFailure<DuplicateInfo>(object.dump()).kind(), json::DecodingError::Kind::keyNotFound) << key;
    }
}

}  // namespace
}  // namespace qm
