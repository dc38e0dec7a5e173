/*
 * Runs UserEnvironment against the real user and group database of the machine, so its
 * expectations rest on entries found on an ordinary Unix system, such as root with uid 0. Failures
 * are checked by their case value and case name. The last test needs no system data and checks
 * that equality and hash of an identity agree.
 */
#include <grp.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/execution/UserEnvironment.h"

namespace qm {
namespace {

TEST(UserEnvironmentTest, RootIdentityComesFromTheUserDatabase) {
    const UserIdentity root = UserEnvironment::identity(0);
    EXPECT_EQ(root.uid, 0u);
    EXPECT_EQ(root.gid, 0u);
    EXPECT_EQ(root.userName, "root");
    EXPECT_EQ(root.homeDirectory.front(), '/');
}

TEST(UserEnvironmentTest, CurrentIsTheRealUser) { EXPECT_EQ(UserEnvironment::current().uid, ::getuid()); }

TEST(UserEnvironmentTest, UnknownUidThrowsWithTheUid) {
    // The test needs a uid without an account, hence a number far above those normally handed out.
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

TEST(UserEnvironmentTest, MembershipThroughPrimaryGroupOrMemberList) {
    // The name is on no list, but primary group id 0 is that of the group root, which is enough.
    // An unknown group answers false instead of throwing.
    EXPECT_TRUE(UserEnvironment::isMember("nobody-listed", 0, "root"));
    EXPECT_FALSE(UserEnvironment::isMember("root", 0, "qm-no-such-group"));
    EXPECT_FALSE(UserEnvironment::isMember("nobody-listed", 12345, "root"));
    // A group of this machine with a member list, if there is one.
    std::optional<std::pair<std::string, std::string>> listed;
    ::setgrent();
    while (const group* entry = ::getgrent()) {
        if (entry->gr_gid != 0 && entry->gr_mem != nullptr && entry->gr_mem[0] != nullptr) {
            // The names are copied because getgrent may reuse its storage on the next call.
            listed = std::pair{std::string(entry->gr_name), std::string(entry->gr_mem[0])};
            break;
        }
    }
    ::endgrent();
    if (!listed) GTEST_SKIP() << "no group with members here";
    // The primary group id is chosen to match no group, so only the member list can give true. One
    // added letter must make it false: names are compared whole.
    EXPECT_TRUE(UserEnvironment::isMember(listed->second, 4'000'000'000u, listed->first));
    EXPECT_FALSE(UserEnvironment::isMember(listed->second + "x", 4'000'000'000u, listed->first));
}

TEST(UserIdentityTest, EveryFieldCounts) {
    const UserIdentity user{501, 20, "me", "/Users/me", false};
    UserIdentity admin = user;
    admin.isAdmin = true;
    EXPECT_NE(user, admin);
    EXPECT_EQ(user, (UserIdentity{501, 20, "me", "/Users/me", false}));
    EXPECT_EQ(std::hash<UserIdentity>{}(user), std::hash<UserIdentity>{}(UserIdentity{501, 20, "me", "/Users/me", false}));
}

}  // namespace
}  // namespace qm
