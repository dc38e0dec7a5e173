/*
 * Puts removal, inspection and Spotlight requests through the request validator and compares the
 * English reason it gives for refusing them, or the absence of one. A helper turns the two
 * expected exception types into text, so accepted and refused requests fit in the same tables. The
 * tests share a fixture with a folder tree, a home path and adjustable plug-in rules, and what
 * they change in it is seen by the validator on the next call. Further tests look at what an
 * accepted request carries, at the order of the checks and at the protection built for each
 * request.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/fs/FileSystemError.h"
#include "core/privileged/HelperValidationError.h"
#include "core/privileged/RebuildConfirmation.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/rules/ZoneRestriction.h"
#include "support/Thrown.h"
#include "tests/core/privileged/HelperFixture.h"

namespace qm {
namespace {

using testing::HelperFixture;

// The default uid equals the default connection uid of refusal(), so a case gets a mismatch only
// by asking for one. The expected identity and reviewed content stay at their defaults, which the
// validator lets pass: these tests judge the path, the uids and the protected paths.
PrivilegedRequest removalOf(std::string path, std::uint32_t uid = 1000, std::vector<std::string> keep = {}) {
    PrivilegedRequest::RemovePath request;
    request.path = std::move(path);
    request.requestingUID = uid;
    request.additionalProtectedPaths = std::move(keep);
    return {request};
}

// The English reason the helper would answer with, or none when the request may run.
std::optional<std::string> refusal(const HelperRequestValidator& validator, const PrivilegedRequest& request,
                                   std::uint32_t connectionUID = 1000) {
    // Only these two exception types count as refusals. Anything else, such as a failed home
    // lookup, leaves this function and fails the test instead of being read as a reason.
    try {
        validator.validate(request, connectionUID);
        return std::nullopt;
    } catch (const HelperValidationError& error) {
        return error.description();
    } catch (const FileSystemError& error) {
        return error.message().english;
    }
}

class HelperRequestValidatorTests : public ::testing::Test {
protected:
    HelperFixture fixture;
    // A reference, not a copy: when a test assigns fixture.home, this name follows. It must be
    // declared after the fixture, because members are initialised in that order.
    const std::string& home = fixture.home;
};

TEST_F(HelperRequestValidatorTests, RefusalsOfRemovals) {
    const std::string app = fixture.cache("app");
    fixture.tree.file("home/.cache/a/.Spotlight-V100/b", 1);
    fixture.tree.file("home/.cache/plain", 1);
    fixture.tree.folder("elsewhere/Caches");
    // A link in the middle of a path must be refused, while the link made on the next line is the
    // last component of its path and may itself be removed.
    fixture.tree.symlink("home/Library/Logs", fixture.tree.path("elsewhere/Caches"));
    fixture.tree.symlink("home/.npm/link", "/etc/passwd");
    // No reason means the request is accepted. The connection uid is kept apart from the uid named
    // inside the request, so that the two can disagree.
    struct Case {
        std::string name;
        PrivilegedRequest request;
        std::optional<std::string> reason;
        std::uint32_t connection = 1000;
    };
    // The expected texts also fix which check answers first. With connection uid 0 and request uid
    // 1000 the mismatch is reported, although 0 would be refused as a regular user too. A root
    // such as .npm cannot be removed itself, only what lies inside it. A refusal of a path under
    // /System/Volumes/Data names it without that prefix, and a link is reported by the component
    // that is the link, not by the item. An Always keep path below the item holds the item back as
    // well, since removing the folder would take the kept file with it.
    const std::vector<Case> cases{
        {"trailing slash", removalOf(app + "/"), "Invalid path: " + app + "/"},
        {"dot component", removalOf(home + "/Library/Caches/./app"), "Invalid path: " + home + "/Library/Caches/./app"},
        {"relative", removalOf("Library/Caches/app"), "Invalid path: Library/Caches/app"},
        {"climbing", removalOf(app + "/../app"), "Invalid path: " + app + "/../app"},
        {"a root itself", removalOf(home + "/.npm"), "Not inside a location the helper may modify: " + home + "/.npm"},
        {"a root holding protected caches", removalOf(home + "/Library/Caches"),
         "Not inside a location the helper may modify: " + home + "/Library/Caches"},
        {"protected caches inside a root", removalOf(home + "/Library/Caches/com.anthropic.claudefordesktop"),
         "Protected: AI assistant data, history, runtime or cache (Library/Caches/com.anthropic.claudefordesktop)."},
        {"outside the roots", removalOf(home + "/Library/Application Support/app"),
         "Not inside a location the helper may modify: " + home + "/Library/Application Support/app"},
        {"data-volume prefix accepted", removalOf("/System/Volumes/Data" + app), std::nullopt},
        {"data-volume prefix named folded", removalOf("/System/Volumes/Data" + home + "/Documents/x"),
         "Not inside a location the helper may modify: " + home + "/Documents/x"},
        {"system location inside a user folder", removalOf(home + "/.cache/a/.Spotlight-V100/b"),
         "macOS system location: " + home + "/.cache/a/.Spotlight-V100/b"},
        {"system location", removalOf("/usr/lib/x"), "macOS system location: /usr/lib/x"},
        {"uid mismatch", removalOf(app, 1001), "The request names uid 1001 but comes from uid 1000."},
        {"uid mismatch before the uid check", removalOf(app, 1000), "The request names uid 1000 but comes from uid 0.",
         0},
        {"link in the path", removalOf(home + "/Library/Logs/app"),
         "A symbolic link is in the path: " + home + "/Library/Logs"},
        {"the item itself may be a link", removalOf(home + "/.npm/link"), std::nullopt},
        // The search for links fails on a file where a folder must be: refused, not waved through.
        {"failed link search", removalOf(home + "/.cache/plain/sub/item"),
         "Not a directory: " + home + "/.cache/plain/sub"},
        {"protected by Always keep", removalOf(app, 1000, {app}), "Protected: Always keep: Always keep (from the app)"},
        {"holds an Always keep item", removalOf(app, 1000, {app + "/file"}),
         "Protected: Always keep: Always keep (from the app)"},
        {"Always keep path that does not normalise", removalOf(app, 1000, {"~/Music"}), "Invalid path: ~/Music"},
        {"relative Always keep path", removalOf(app, 1000, {"Music"}), "Invalid path: Music"},
        {"accepted", removalOf(app), std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(refusal(fixture.validator, entry.request, entry.connection), entry.reason);
    }
}

// An inspection is checked for links on the way as a removal is, and carries the item's folder
// as the check opened it: none where that folder is not there to open.
TEST_F(HelperRequestValidatorTests, InspectionsKeepTheFolderTheirLinkCheckOpened) {
    const std::string app = fixture.cache("app");
    fixture.tree.file("home/.cache/plain", 1);
    fixture.tree.folder("elsewhere/Caches");
    fixture.tree.symlink("home/Library/Logs", fixture.tree.path("elsewhere/Caches"));
    const auto inspection = [](const std::string& path) {
        return PrivilegedRequest{PrivilegedRequest::InspectPath{path}};
    };
    EXPECT_EQ(refusal(fixture.validator, inspection(home + "/Library/Logs/app")),
              "A symbolic link is in the path: " + home + "/Library/Logs");
    EXPECT_EQ(refusal(fixture.validator, inspection(home + "/.cache/plain/sub/item")),
              "Not a directory: " + home + "/.cache/plain/sub");
    // A folder that does not exist is no refusal: validate returns normally and the folder is
    // null, so a caller has to test it before use.
    EXPECT_EQ(fixture.validator.validate(inspection(home + "/.npm/gone/item"), 1000).itemFolder, nullptr);

    const auto checked = fixture.validator.validate(inspection(app), 1000);
    ASSERT_NE(checked.itemFolder, nullptr);
    // The descriptor is compared with the folder by inode and device, because an open descriptor
    // carries no path to compare. Both numbers are needed: inode numbers are unique only within
    // one device.
    struct stat opened {};
    struct stat folder {};
    ASSERT_EQ(::fstat(checked.itemFolder->get(), &opened), 0);
    ASSERT_EQ(::stat((home + "/Library/Caches").c_str(), &folder), 0);
    EXPECT_EQ(opened.st_ino, folder.st_ino);
    EXPECT_EQ(opened.st_dev, folder.st_dev);
}

// The path is judged as text first: one outside the caller's places is refused before the rules,
// which look at the disk as root, are asked about it. The home is looked up once a request.
TEST_F(HelperRequestValidatorTests, PathsOutsideTheRootsAreRefusedBeforeTheDiskIsRead) {
    // Captured by reference in the lookup below, so the counter has to outlive the validator.
    int homeLookups = 0;
    const HelperRequestValidator validator{[] { return std::vector<std::string>{"/"}; },
                                           [&](std::uint32_t) {
                                               ++homeLookups;
                                               return home;
                                           },
                                           fixture.pluginRules};
    // With a zone set, a path that reached the plug-in rules would be refused as protected.
    // Getting the "Not inside a location" text instead, with no zone test recorded, shows that the
    // rules were not asked.
    fixture.pluginRules->zone = LocalizedMessage::verbatim("plug-in folder");
    for (const std::string& path :
         std::vector<std::string>{"/root/secret/item", "/net/server/share/item", home + "/Documents/pipe"}) {
        SCOPED_TRACE(path);
        const std::string outside = "Not inside a location the helper may modify: " + path;
        EXPECT_EQ(refusal(validator, removalOf(path)), outside);
        EXPECT_EQ(refusal(validator, {PrivilegedRequest::InspectPath{path}}), outside);
    }
    EXPECT_TRUE(fixture.pluginRules->zoneTestsOnDisk.empty());
    // Three paths, each sent as a removal and as an inspection, make six requests and so six
    // lookups.
    EXPECT_EQ(homeLookups, 6);

    fixture.pluginRules->zone.reset();
    // The count restarts for an accepted removal, which goes through all the checks and must still
    // look the home up just once.
    homeLookups = 0;
    EXPECT_EQ(refusal(validator, removalOf(fixture.cache("app"))), std::nullopt);
    EXPECT_EQ(homeLookups, 1);
}

TEST_F(HelperRequestValidatorTests, RegularUsersAreUidsFromOneThousandButNotNobody) {
    const std::string app = fixture.cache("app");
    for (const std::uint32_t uid : {0u, 999u, 1000u, 1001u, 65534u}) {
        SCOPED_TRACE(uid);
        // The boundary is tested on both sides: 999 is refused and 1000 passes. 65534 lies above
        // the boundary and is refused all the same.
        const bool regular = uid == 1000 || uid == 1001;
        const std::optional<std::string> expected =
            regular ? std::nullopt
                    : std::optional<std::string>("Requests are accepted only on behalf of regular users (uid " +
                                                 std::to_string(uid) + ").");
        // The same uid goes into the request and the connection. If they differed, the mismatch
        // would be reported first and hide the check meant here.
        EXPECT_EQ(refusal(fixture.validator, removalOf(app, uid), uid), expected);
        EXPECT_EQ(refusal(fixture.validator, {PrivilegedRequest::InspectPath{app}}, uid), expected);
    }
}

// On macOS a path under /System/Volumes/Data names the same file as the path without that prefix.
// The checked request holds the short form for removals and inspections alike, so code that acts
// on it must take the path from there and not from the request it passed in.
TEST_F(HelperRequestValidatorTests, CheckedRequestCarriesTheFoldedPath) {
    const std::string app = fixture.cache("app");
    const auto checked = fixture.validator.validate(removalOf("/System/Volumes/Data" + app), 1000);
    EXPECT_EQ(std::get<PrivilegedRequest::RemovePath>(checked.request.value).path, app);
    const auto inspected =
        fixture.validator.validate({PrivilegedRequest::InspectPath{"/System/Volumes/Data" + app}}, 1000);
    EXPECT_EQ(std::get<PrivilegedRequest::InspectPath>(inspected.request.value).path, app);
}

TEST_F(HelperRequestValidatorTests, RootTrashLiesInsideTheRootsOfEveryRegularUser) {
    for (const std::uint32_t uid : {1000u, 1001u}) {
        const auto checked =
            fixture.validator.validate({PrivilegedRequest::InspectPath{"/private/var/root/.Trash/item"}}, uid);
        EXPECT_EQ(std::get<PrivilegedRequest::InspectPath>(checked.request.value).path,
                  "/private/var/root/.Trash/item");
    }
    // The count and both ends of the list are fixed here, so adding, dropping or reordering roots
    // means updating these expectations. The trash of root comes first and is not under the user's
    // home.
    const auto roots = fixture.validator.allowedRemovalRoots(1000);
    ASSERT_EQ(roots.size(), 11u);
    EXPECT_EQ(roots.front(), "/private/var/root/.Trash");
    EXPECT_EQ(roots.back(), home + "/.cache");
}

TEST_F(HelperRequestValidatorTests, RulesHoldPathsBack) {
    const std::string app = fixture.cache("app");
    const std::string manager = fixture.tree.folder("home/.cache/selenium/manager/0.4.15").string();
    // The expected reason is taken from the cleanup rules themselves. The dereference below relies
    // on them having a restriction for this folder; the version folder deeper down is refused for
    // a different reason.
    const std::string rules = home + "/.cache/selenium";
    EXPECT_EQ(refusal(fixture.validator, removalOf(rules)),
              "Protected: " + CleanupRules::zoneRestriction(rules, home)->english);
    EXPECT_EQ(refusal(fixture.validator, removalOf(manager)),
              "Protected: Hidden-folder caches are only moved to the Trash by the app, never removed through the "
              "helper.");
    fixture.pluginRules->zone = LocalizedMessage::verbatim("plug-in folder");
    EXPECT_EQ(refusal(fixture.validator, removalOf(app)), "Protected: plug-in folder");
    // Every question about the plug-in zones is asked with the test by device and inode.
    ASSERT_FALSE(fixture.pluginRules->zoneTestsOnDisk.empty());
    // One flag is recorded for each question, and none may be false. The assertion before this one
    // matters, since an empty list would also count zero.
    EXPECT_EQ(std::ranges::count(fixture.pluginRules->zoneTestsOnDisk, false), 0);
    // The zone is cleared first so that the next refusal can come only from the target path.
    fixture.pluginRules->zone.reset();
    fixture.pluginRules->targetPath = app;
    EXPECT_EQ(refusal(fixture.validator, removalOf(app)),
              "Protected: Plug-ins are only moved to the Trash by the app, never removed through the helper.");
    // An inspection changes nothing and is not held back.
    EXPECT_EQ(refusal(fixture.validator, {PrivilegedRequest::InspectPath{app}}), std::nullopt);
}

TEST_F(HelperRequestValidatorTests, SpotlightRequestsNameMountedVolumes) {
    using Request = PrivilegedRequest;
    // The path is checked before the token: "-a" is refused as a path although its token matches.
    // A token made for another volume is refused even when the volume named is mounted.
    // "/Volumes/Data" passes, but with a slash at the end it is an invalid path.
    const std::vector<std::pair<PrivilegedRequest, std::optional<std::string>>> cases{
        {{Request::SpotlightStatus{"/Volumes/Data/"}}, "Invalid path: /Volumes/Data/"},
        {{Request::SpotlightIndexSize{"/Volumes/Old"}}, "Not a mounted volume: /Volumes/Old"},
        {{Request::SpotlightStatus{"/Volumes/Data"}}, std::nullopt},
        {{Request::SpotlightRebuild{"/", RebuildConfirmation::token("/")}}, std::nullopt},
        {{Request::SpotlightRebuild{"/", RebuildConfirmation::token("/Volumes/Data")}},
         "The confirmation does not name this volume."},
        {{Request::SpotlightRebuild{"-a", RebuildConfirmation::token("-a")}}, "Invalid path: -a"},
    };
    for (const auto& [request, reason] : cases) {
        SCOPED_TRACE(request.value.index());
        // The connection uid is 0 here, so the accepted rows also show that Spotlight requests are
        // not limited to regular users.
        EXPECT_EQ(refusal(fixture.validator, request, 0), reason);
    }
}

TEST_F(HelperRequestValidatorTests, PingAndRootTrashListingPassForAnyUid) {
    // These are uids for which removals and inspections are refused. Neither request names a path
    // or a user.
    for (const std::uint32_t uid : {0u, 999u, 65534u}) {
        EXPECT_EQ(refusal(fixture.validator, {PrivilegedRequest::Ping{}}, uid), std::nullopt);
        EXPECT_EQ(refusal(fixture.validator, {PrivilegedRequest::ListRootTrash{}}, uid), std::nullopt);
    }
}

TEST_F(HelperRequestValidatorTests, HomeLookupErrorsPropagate) {
    // The lookup's own exception must come out unchanged, not dressed as a validation error, both
    // when a request is validated and when the protection is asked for directly.
    HelperRequestValidator validator{[] { return std::vector<std::string>{}; },
                                     [](std::uint32_t) -> std::string { throw std::runtime_error("no such user"); },
                                     fixture.pluginRules};
    EXPECT_THROW(validator.validate(removalOf("/Library/Caches/x"), 1000), std::runtime_error);
    EXPECT_THROW(validator.protection(1000, {}), std::runtime_error);
}

// The compiled profile is kept between requests, but each request's Always keep paths and the
// user's home folder as the database gives it now are what the protection follows.
TEST_F(HelperRequestValidatorTests, ProtectionFollowsEachRequestsAlwaysKeepPathsAndTheHomeNow) {
    const std::string kept = fixture.cache("kept");
    // The same validator is asked twice, with and without the kept path. If anything of the first
    // request stayed in the stored profile, the second answer would still be protected.
    EXPECT_TRUE(fixture.validator.protection(1000, {kept}).evaluate(kept).isProtected);
    EXPECT_FALSE(fixture.validator.protection(1000, {}).evaluate(kept).isProtected);
    // rfind with start position 0 tests for a prefix. An accepted request gives an empty string
    // here, for which rfind returns npos and the check fails.
    EXPECT_EQ(refusal(fixture.validator, removalOf(kept, 1000, {kept})).value_or("").rfind("Protected: ", 0), 0u);
    EXPECT_EQ(refusal(fixture.validator, removalOf(kept)), std::nullopt);

    // This has to be a copy, because home refers to fixture.home and changes with the assignment
    // on the next line.
    const std::string firstHome = home;
    fixture.home = fixture.tree.folder("other").string();
    const auto moved = fixture.validator.protection(1000, {});
    EXPECT_EQ(moved.home(), fixture.home);
    // Comparing with an engine built from scratch for the new home shows that no rule made for the
    // old home is left over.
    EXPECT_EQ(moved.pathRules(),
              ProtectionEngine(MusicProductionProfile::profile(fixture.home), {}, fixture.home).pathRules());
    // Going back to the first home, this time for another uid, must not return the protection kept
    // for the second one.
    fixture.home = firstHome;
    EXPECT_EQ(fixture.validator.protection(1001, {}).home(), firstHome);
}

// The token is the prefix directly followed by the mount point, with nothing of the confirmation's
// other values added. The prefix's length and closing colon are fixed as well, because both sides
// must build the same string.
TEST(RebuildConfirmationTests, TokenIsTheFixedPrefixAndTheMountPoint) {
    const RebuildConfirmation confirmation{"/Volumes/Data", "Data", {}};
    EXPECT_EQ(RebuildConfirmation::tokenPrefix.size(), 14u);
    EXPECT_TRUE(RebuildConfirmation::tokenPrefix.ends_with(':'));
    EXPECT_EQ(confirmation.token(), std::string(RebuildConfirmation::tokenPrefix) + "/Volumes/Data");
}

}  // namespace
}  // namespace qm
