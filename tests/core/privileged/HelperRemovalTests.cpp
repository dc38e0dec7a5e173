/*
 * Runs the helper's removal and inspection on real files in a temporary tree, by direct calls and
 * not over a socket. A removal test mostly builds an item, records a Review of it as the app
 * would, changes something, and then checks both the answer and what is left on disk. The review
 * has to come before the change: taken after it, it would match and the item would be removed.
 * Other tests put the validator in front, to show what happens when a folder is swapped between
 * the check and the work.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/fs/FileIdentityReading.h"
#include "core/model/FileIdentity.h"
#include "core/privileged/HelperInspection.h"
#include "core/privileged/HelperMeasurement.h"
#include "core/privileged/HelperRemoval.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/removal/RemovalStepTestHook.h"
#include "support/RejectedResponse.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/privileged/HelperFixture.h"

namespace qm {
namespace {

using testing::rejected;

namespace fs = std::filesystem;
using testing::HelperFixture;
using testing::present;
using testing::UnprivilegedChild;

// What the app recorded when the user reviewed the item: its identity and its contents.
struct Review {
    // A mismatch here is answered with Failed, a mismatch in the contents with Rejected.
    FileIdentity expected;
    ReviewedContent reviewed;
};

class HelperRemovalTests : public ::testing::Test {
protected:
    HelperFixture fixture;
    // Made by the fixture's validator, so it has to be declared after the fixture. The empty list
    // adds no protected paths for uid 1000.
    const ProtectionEngine protection = fixture.validator.protection(1000, {});

    Review review(const std::string& path) const {
        const auto measured = HelperMeasurement::measure(path, protection, false);
        return {lstatIdentity(path), ReviewedContent::fromInspection(measured.inspection)};
    }

    PrivilegedResponse remove(const std::string& path, const Review& recorded) const {
        return HelperRemoval::perform(path, recorded.expected, recorded.reviewed, protection);
    }

    // An item of two files in a subfolder: three entries below the item, four with it.
    std::string item() {
        fixture.tree.file("home/Library/Caches/app/a", 100);
        fixture.tree.file("home/Library/Caches/app/sub/b", 200);
        return fixture.home + "/Library/Caches/app";
    }
};

TEST_F(HelperRemovalTests, EverythingMatchingRemovesTheItem) {
    const std::string path = item();
    const auto answer = remove(path, review(path));
    const auto* removed = std::get_if<PrivilegedResponse::Removed>(&answer.value);
    ASSERT_NE(removed, nullptr) << PrivilegedCodec::encode(answer);
    EXPECT_EQ(removed->filesRemoved, 2);
    // The item's own folder counts: app and sub.
    EXPECT_EQ(removed->directoriesRemoved, 2);
    EXPECT_EQ(removed->keptUnreviewed, 0);
    EXPECT_GT(removed->bytesRemoved, 0u);
    EXPECT_FALSE(present(path));
}

// esbuild's installer links its binary into bin/ inside the same node_modules: removing the
// first link lowers the second's count, and the second is still the file reviewed.
TEST_F(HelperRemovalTests, AFolderHoldingTwoLinksOfOneFileIsRemovedWhole) {
    fixture.tree.file("home/lib/node_modules/@esbuild/linux-x64/bin/esbuild", 9000);
    fixture.tree.hardLink("home/lib/node_modules/esbuild/bin/esbuild",
                          "home/lib/node_modules/@esbuild/linux-x64/bin/esbuild");
    const std::string path = fixture.home + "/lib/node_modules";
    const auto answer = remove(path, review(path));
    const auto* removed = std::get_if<PrivilegedResponse::Removed>(&answer.value);
    ASSERT_NE(removed, nullptr) << PrivilegedCodec::encode(answer);
    // One file under two names counts as two files removed.
    EXPECT_EQ(removed->filesRemoved, 2);
    EXPECT_EQ(removed->keptUnreviewed, 0);
    EXPECT_FALSE(present(path));
}

TEST_F(HelperRemovalTests, ChangedContentsAreRefusedAndKept) {
    struct Case {
        std::string name;
        std::function<void(HelperFixture&)> change;
        std::string reason;
    };
    // The count includes the item itself: app, a, sub and sub/b make 4, so one more file gives 5
    // and one fewer gives 3.
    const std::vector<Case> cases{
        {"count changed", [](HelperFixture& f) { f.tree.file("home/Library/Caches/app/new", 1); },
         "The contents changed after review (4 items then, 5 now)."},
        {"file rewritten in place",
         [](HelperFixture& f) {
             // Neither the size nor the count changes, so the check must see more than those; the
             // time an hour ahead cannot equal the one recorded.
             f.tree.file("home/Library/Caches/app/a", 100, std::chrono::system_clock::now() + std::chrono::hours{1});
         },
         "The contents changed after review (4 items then, 4 now)."},
        {"file removed", [](HelperFixture& f) { fs::remove(f.tree.path("home/Library/Caches/app/a")); },
         "The contents changed after review (4 items then, 3 now)."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string path = item();
        const Review recorded = review(path);
        entry.change(fixture);
        EXPECT_EQ(remove(path, recorded), rejected(entry.reason));
        // No case touches this file, so if it is gone the removal took it.
        EXPECT_TRUE(present(fixture.tree.path("home/Library/Caches/app/sub/b")));
        // item() rewrites just its own two files, so a file left from one case would raise the
        // next case's count from 4 to 5.
        fs::remove_all(path);
    }
}

// The item is a single file here, so the count is 1 for the item itself, and growing it from 5 to
// 6 bytes changes the contents but not the count.
TEST_F(HelperRemovalTests, OneReviewedEntryIsWrittenInTheSingular) {
    const std::string path = fixture.tree.file("home/Library/Caches/single", 5).string();
    Review recorded = review(path);
    fixture.tree.file("home/Library/Caches/single", 6);
    EXPECT_EQ(remove(path, recorded), rejected("The contents changed after review (1 item then, 1 now)."));
}

TEST_F(HelperRemovalTests, ProtectedItemsInsideAreRefused) {
    const std::string path = item();
    // Reviewed under the same protection that the removal gets, so the contents match and the
    // protected paths alone are the reason to refuse.
    const auto keeping = fixture.validator.protection(1000, {path + "/a", path + "/sub/b"});
    const auto measured = HelperMeasurement::measure(path, keeping, false);
    const Review recorded{lstatIdentity(path), ReviewedContent::fromInspection(measured.inspection)};
    EXPECT_EQ(HelperRemoval::perform(path, recorded.expected, recorded.reviewed, keeping),
              rejected("Contains 2 protected items."));
    // The review still dates from when both paths were protected; the number in the answer follows
    // the protection handed to perform.
    const auto keepingOne = fixture.validator.protection(1000, {path + "/a"});
    EXPECT_EQ(HelperRemoval::perform(path, recorded.expected, recorded.reviewed, keepingOne),
              rejected("Contains 1 protected item."));
    EXPECT_TRUE(present(path + "/a"));
}

// A removal that stops at an entry named in other bytes inside the item says where it stopped in
// UTF-8: left raw, no answer could be sent, and the app would not learn what was removed.
TEST_F(HelperRemovalTests, AStopAtAnEntryNamedInOtherBytesIsAnswered) {
    // Root passes over permission bits, so the removal has to run as another user, and it takes
    // root to give the files to that user.
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "denying a folder to its remover needs root";
    fixture.tree.file("home/Library/Caches/app/bad\xff/b", 200);
    const std::string caches = fixture.home + "/Library/Caches";
    // The iterator below yields what is inside the folder but not the folder itself, which the
    // remover must be able to write to in order to take the item out of it.
    ASSERT_EQ(::chown(caches.c_str(), UnprivilegedChild::kNobody, UnprivilegedChild::kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(caches)) {
        ASSERT_EQ(::chown(entry.path().c_str(), UnprivilegedChild::kNobody, UnprivilegedChild::kNobody), 0);
    }
    // Recorded after the change of owner, so that the item the child finds is the one reviewed.
    const Review recorded = review(caches + "/app");
    const auto outcome = UnprivilegedChild().run([&] {
        // Its file removed, the folder cannot be moved out of the item, closed to its remover now.
        const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
            // By this step b is gone and its folder is empty. Mode 0500 takes write permission
            // from app, and without it no entry can be moved out, so the removal stops with one
            // file removed.
            if (step == RemovalStepTestHook::Step::moveIn && relativePath == "bad\xff") {
                ::chmod((caches + "/app").c_str(), 0500);
            }
        });
        // Encoded inside the child, so a reason that is not UTF-8 would fail the run here.
        return PrivilegedCodec::encode(remove(caches + "/app", recorded));
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    const auto answer = PrivilegedCodec::decode<PrivilegedResponse>(outcome.value);
    const auto* stopped = std::get_if<PrivilegedResponse::Stopped>(&answer.value);
    ASSERT_NE(stopped, nullptr) << outcome.value;
    EXPECT_EQ(stopped->filesRemoved, 1);
    // The byte that is not UTF-8 arrives as the replacement character U+FFFD.
    EXPECT_EQ(stopped->reason, "Access denied: " + caches + "/app/bad\uFFFD");
}

TEST_F(HelperRemovalTests, IdentityMismatchFailsAndRemovesNothing) {
    const std::string path = item();
    Review recorded = review(path);
    // The path and contents still match; the inode alone is off by one, as when another item has
    // taken the name.
    recorded.expected.inode += 1;
    EXPECT_EQ(remove(path, recorded),
              PrivilegedResponse{PrivilegedResponse::Failed{"The item changed since it was scanned: " + path}});
    EXPECT_TRUE(present(path + "/sub/b"));
}

TEST_F(HelperRemovalTests, MissingItemFails) {
    const std::string path = fixture.home + "/Library/Caches/gone";
    const auto answer = remove(path, Review{});
    EXPECT_TRUE(std::holds_alternative<PrivilegedResponse::Failed>(answer.value)) << PrivilegedCodec::encode(answer);
}

TEST_F(HelperRemovalTests, InspectionReportsWhatItFindsAndChangesNothing) {
    const std::string path = item();
    const auto keeping = fixture.validator.protection(1000, {path + "/a"});
    // Protection does not stop an inspection: the protected file is reported in protectedCount and
    // still counted among the 4 entries and 2 files.
    const auto answer = HelperInspection::perform(path, keeping);
    const auto* inspected = std::get_if<PrivilegedResponse::Inspected>(&answer.value);
    ASSERT_NE(inspected, nullptr) << PrivilegedCodec::encode(answer);
    EXPECT_EQ(inspected->inspection.entryCount, 4);
    EXPECT_EQ(inspected->inspection.protectedCount, 1);
    EXPECT_EQ(inspected->size.fileCount, 2);
    EXPECT_TRUE(present(path + "/a"));
    EXPECT_TRUE(std::holds_alternative<PrivilegedResponse::Failed>(
        HelperInspection::perform(fixture.home + "/Library/Caches/gone", keeping).value));
}

// The folder on the way is swapped for a link to a look-alike tree after the request was checked:
// the removal, anchored from "/" without following links, removes neither tree.
TEST_F(HelperRemovalTests, FolderSwappedForALinkAfterValidationIsNotFollowed) {
    const std::string path = item();
    const Review recorded = review(path);
    PrivilegedRequest::RemovePath request{path, recorded.expected, recorded.reviewed, 1000, {}};
    // Checked while the path still leads to the real item; the swap happens between this and the
    // removal.
    const auto checked = fixture.validator.validate({request}, 1000);

    // The same names and sizes as the item, so following the link would find a tree that looks
    // right.
    fixture.tree.file("victim/Caches/app/a", 100);
    fixture.tree.file("victim/Caches/app/sub/b", 200);
    fs::rename(fixture.tree.path("home/Library/Caches"), fixture.tree.path("home/Library/Caches.real"));
    fixture.tree.symlink("home/Library/Caches", fixture.tree.path("victim/Caches"));

    const auto answer = remove(std::get<PrivilegedRequest::RemovePath>(checked.request.value).path, recorded);
    // Any answer but Removed will do here; what counts is that neither tree lost a file.
    EXPECT_FALSE(std::holds_alternative<PrivilegedResponse::Removed>(answer.value)) << PrivilegedCodec::encode(answer);
    EXPECT_TRUE(present(fixture.tree.path("victim/Caches/app/a")));
    EXPECT_TRUE(present(fixture.tree.path("victim/Caches/app/sub/b")));
    EXPECT_TRUE(present(fixture.tree.path("home/Library/Caches.real/app/sub/b")));
}

// An inspection after the same swap does not measure the look-alike tree as root.
TEST_F(HelperRemovalTests, InspectionDoesNotFollowAFolderSwappedForALink) {
    const std::string path = item();
    // The folder the check opened is not handed on, so the inspection has to find its way by path
    // and meets the link.
    fixture.validator.validate({PrivilegedRequest::InspectPath{path}}, 1000);
    fixture.tree.file("victim/Caches/app/secret", 1);
    fs::rename(fixture.tree.path("home/Library/Caches"), fixture.tree.path("home/Library/Caches.real"));
    fixture.tree.symlink("home/Library/Caches", fixture.tree.path("victim/Caches"));
    EXPECT_EQ(HelperInspection::perform(path, protection),
              PrivilegedResponse{
                  PrivilegedResponse::Failed{"Refusing to follow symbolic link: " + fixture.home + "/Library/Caches"}});
}

// The same swap after an inspection's check: the measurement starts from the folder the check
// opened, so it measures the checked tree, never the look-alike.
TEST_F(HelperRemovalTests, InspectionMeasuresTheFolderItsCheckOpened) {
    const std::string path = item();
    const auto checked = fixture.validator.validate({PrivilegedRequest::InspectPath{path}}, 1000);
    ASSERT_NE(checked.itemFolder, nullptr);
    fixture.tree.file("victim/Caches/app/secret", 1);
    fs::rename(fixture.tree.path("home/Library/Caches"), fixture.tree.path("home/Library/Caches.real"));
    fixture.tree.symlink("home/Library/Caches", fixture.tree.path("victim/Caches"));
    // Passing the folder on ties the inspection to what was checked: an open folder stays the same
    // one when its name is given to something else.
    const auto answer = HelperInspection::perform(path, *checked.protection, checked.itemFolder);
    const auto* inspected = std::get_if<PrivilegedResponse::Inspected>(&answer.value);
    ASSERT_NE(inspected, nullptr) << PrivilegedCodec::encode(answer);
    // The look-alike would give 2 entries and 1 byte; the checked tree gives 4 entries and 100 +
    // 200 = 300 bytes.
    EXPECT_EQ(inspected->inspection.entryCount, 4);
    EXPECT_EQ(inspected->size.logical, ByteCount{300});
}

// The whole way of a removal: the app encodes the request (under the data-volume prefix the app
// may record), the helper decodes it within its bounds, checks it and removes the checked path.
TEST_F(HelperRemovalTests, RequestFromTheAppRemovesTheReviewedItem) {
    const std::string path = item();
    fixture.tree.file("home/Library/Caches/neighbour", 3);
    const Review recorded = review(path);
    const PrivilegedRequest sent{PrivilegedRequest::RemovePath{
        "/System/Volumes/Data" + path, recorded.expected, recorded.reviewed, 1000, {fixture.home + "/Music"}}};
    const std::string bytes = PrivilegedCodec::encode(sent);

    const PrivilegedRequest received = PrivilegedCodec::decodeRequest(bytes);
    ASSERT_EQ(std::get<PrivilegedRequest::RemovePath>(received.value).path, "/System/Volumes/Data" + path);
    const auto checked = fixture.validator.validate(received, 1000);
    // Identity, contents and path are all taken from the checked request, not from the one
    // received, whose path still has the prefix.
    const auto& removal = std::get<PrivilegedRequest::RemovePath>(checked.request.value);
    ASSERT_TRUE(checked.protection);
    const PrivilegedResponse answer =
        HelperRemoval::perform(removal.path, removal.expected, removal.reviewed, *checked.protection);

    const auto reply = PrivilegedCodec::decode<PrivilegedResponse>(PrivilegedCodec::encode(answer));
    const auto* removed = std::get_if<PrivilegedResponse::Removed>(&reply.value);
    ASSERT_NE(removed, nullptr) << PrivilegedCodec::encode(answer);
    // Two files and two folders, the same 4 entries the review counted.
    EXPECT_EQ(removed->filesRemoved + removed->directoriesRemoved, 4);
    EXPECT_FALSE(present(path));
    EXPECT_TRUE(present(fixture.home + "/Library/Caches/neighbour"));
}

}  // namespace
}  // namespace qm
