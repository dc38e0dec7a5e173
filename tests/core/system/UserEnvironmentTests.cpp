/*
 * Looks up users by id, the errors for an unknown user or a bad home folder, and group membership.
 * Most lookups go to the machine's own databases and therefore rely on entries a Unix system has,
 * such as root with id 0. The test of member lists puts a group file of its own over /etc/group
 * and is skipped where mounting is not permitted.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/system/UserEnvironment.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::PrivateMount;

TEST(UserEnvironmentTest, RootIdentityComesFromTheUserDatabase) {
    const UserIdentity root = UserEnvironment::identity(0);
    EXPECT_EQ(root.uid, 0u);
    EXPECT_EQ(root.gid, 0u);
    EXPECT_EQ(root.userName, "root");
    EXPECT_EQ(root.homeDirectory.front(), '/');
}

TEST(UserEnvironmentTest, CurrentIsTheRealUser) { EXPECT_EQ(UserEnvironment::current().uid, ::getuid()); }

TEST(UserEnvironmentTest, UnknownUidThrowsWithTheUid) {
    // High enough to be free on an ordinary machine, yet below 4,294,967,295, the largest 32-bit
    // value, which Unix calls use to mean "no id".
    constexpr std::uint32_t unknown = 3'999'999'999u;
    try {
        UserEnvironment::identity(unknown);
        FAIL() << "no error";
    } catch (const UserEnvironmentError& error) {
        EXPECT_EQ(error.value(), UserEnvironmentError::Case(UserEnvironmentError::UnknownUser{unknown}));
        EXPECT_EQ(error.caseName(), "UserEnvironmentError.unknownUser");
    }
}

TEST(UserEnvironmentTest, InvalidHomeNamesItsCase) {
    const UserEnvironmentError error(UserEnvironmentError::InvalidHomeDirectory{"relative/home"});
    EXPECT_EQ(error.caseName(), "UserEnvironmentError.invalidHomeDirectory");
    EXPECT_NE(std::string(error.what()).find("relative/home"), std::string::npos);
}

TEST(UserEnvironmentTest, MembershipThroughThePrimaryGroup) {
    // The name is in no member list; the group id 0 alone makes it a member, because that is
    // root's own group. An unknown group gives false instead of an error.
    EXPECT_TRUE(UserEnvironment::isMember("nobody-listed", 0, "root"));
    EXPECT_FALSE(UserEnvironment::isMember("root", 0, "qm-no-such-group"));
    EXPECT_FALSE(UserEnvironment::isMember("nobody-listed", 12345, "root"));
}

// Against a group database of the test's own, since a new machine has no group with members.
TEST(UserEnvironmentTest, MemberListsCountTheExactNameOnly) {
    FixtureTree tree;
    const auto groups = tree.file("group", "root:x:0:\nqm-staff:x:4000:ann,bob\nadmin:x:4001:root\n");
    const auto database = PrivateMount::binding(groups, "/etc/group");
    if (!database.mounted()) GTEST_SKIP() << "no permission to mount here";
    // No line of the file has the group id 4,000,000,000, so the member list alone decides. "bo"
    // and "bobx" would pass a comparison by prefix or by part of the text.
    EXPECT_TRUE(UserEnvironment::isMember("bob", 4'000'000'000u, "qm-staff"));
    EXPECT_FALSE(UserEnvironment::isMember("bo", 4'000'000'000u, "qm-staff"));
    EXPECT_FALSE(UserEnvironment::isMember("bobx", 4'000'000'000u, "qm-staff"));
    EXPECT_TRUE(UserEnvironment::identity(0).isAdmin) << "root is listed in the group admin";
}

TEST(UserIdentityTest, EveryFieldCounts) {
    const UserIdentity user{501, 20, "me", "/Users/me", false};
    UserIdentity admin = user;
    admin.isAdmin = true;
    EXPECT_NE(user, admin);
    EXPECT_EQ(user, (UserIdentity{501, 20, "me", "/Users/me", false}));
    EXPECT_EQ(std::hash<UserIdentity>{}(user),
              std::hash<UserIdentity>{}(UserIdentity{501, 20, "me", "/Users/me", false}));
}

}  // namespace
}  // namespace qm
