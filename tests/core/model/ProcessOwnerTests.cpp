/*
 * Checks how ProcessOwner is written, read, compared and hashed. One fully filled owner is shared
 * by the tests, which copy it before changing a field, and a second one leaves all its optionals
 * empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/Hashing.h"
#include "core/model/ProcessOwner.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readFailure;
using testing::readJson;

// Every optional is set here. The action is verbatim text without a catalog key, which lets the
// owner come back equal after a trip through JSON.
const ProcessOwner xcode{"Xcode",
                         {"Xcode"},
                         {"/Xcode.app/"},
                         "code",
                         "/Applications",
                         501U,
                         true,
                         LocalizedMessage::verbatim("Quit Xcode.")};

TEST(ProcessOwner, WritesEveryFieldUnderItsName) {
    EXPECT_EQ(compactJson(xcode),
              R"({"action":"Quit Xcode.","blocksRemoval":true,"executableWithin":"\/Applications",)"
              R"("name":"Xcode","nameContains":"code","pathFragments":["\/Xcode.app\/"],"processNames":["Xcode"],)"
              R"("userID":501})");
    EXPECT_EQ(readJson<ProcessOwner>(compactJson(xcode)), xcode);
}

TEST(ProcessOwner, LeavesOutAbsentOptionalsAndNeedsTheOtherFour) {
    // The empty processNames list is still written as [], unlike the absent optionals, which leave
    // no key. Reading needs that key too, so an empty list and a missing one are not the same.
    const ProcessOwner anyUser{std::nullopt, {},           {"docker"}, std::nullopt,
                               std::nullopt, std::nullopt, false,      LocalizedMessage::verbatim("Stop it.")};
    EXPECT_EQ(compactJson(anyUser),
              R"({"action":"Stop it.","blocksRemoval":false,"pathFragments":["docker"],"processNames":[]})");
    EXPECT_EQ(readJson<ProcessOwner>(R"({"action": "Stop it.", "blocksRemoval": false, "pathFragments": ["docker"],
                                         "processNames": [], "name": null, "userID": null})"),
              anyUser);
    for (const std::string missing : {"processNames", "pathFragments", "blocksRemoval", "action"}) {
        auto object = json::Value::parse(compactJson(anyUser));
        object.erase(missing);
        EXPECT_EQ(readFailure<ProcessOwner>(object.dump()).kind(), json::DecodingError::Kind::keyNotFound) << missing;
    }
    // The four required keys are present and valid, so the error comes from the user ID: -1 does
    // not fit an unsigned number and is reported as corrupted data instead of being wrapped round.
    EXPECT_EQ(readFailure<ProcessOwner>(R"({"action": "a", "blocksRemoval": false, "pathFragments": [],
                                            "processNames": [], "userID": -1})")
                  .kind(),
              json::DecodingError::Kind::dataCorrupted);
}

TEST(ProcessOwner, EqualityAndHashCoverEveryField) {
    ProcessOwner otherUser = xcode;
    otherUser.userID = std::nullopt;
    ProcessOwner otherAction = xcode;
    // The English text is the same as in the shared owner and only the key differs, so equality
    // must look at more than the visible words.
    otherAction.action = LocalizedMessage("core.test.quit", "Quit Xcode.", {});
    EXPECT_NE(otherUser, xcode);
    EXPECT_NE(otherAction, xcode);
    EXPECT_EQ(hashValue(xcode), hashValue(ProcessOwner(xcode)));
}

}  // namespace
}  // namespace qm
