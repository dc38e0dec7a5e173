/*
 * Pins down which original media files count as good enough before generated Final Cut media may
 * be removed. The fixture builds one library with one event; tests add proxies and originals, then
 * run the clip check, which looks for an original per generated clip, or the library check, which
 * examines the originals of all events. Both return a total, a verified count and a list of
 * problems, from which the user's message is made. The last test runs the same checks as execution
 * preconditions, where the plan's own targets also count against an original.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fs/DatalessTestMark.h"
#include "core/providers/finalcut/FinalCutProvider.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using Check = FinalCutProvider::OriginalsCheck;

// One library with an event whose originals and proxies the tests fill.
class FinalCutOriginalsTest : public ::testing::Test {
protected:
    testing::FixtureTree tree;
    // These paths build on one another and on tree, so they must stay declared in this order:
    // members are initialized in the order of declaration.
    std::string library = tree.path("Trip.fcpbundle").string();
    std::string event = library + "/Day 1";
    std::string originals = event + "/Original Media";
    std::string proxies = event + "/Transcoded Media/Proxy Media";

    // Makes the proxy folder only. Original Media comes into being with the first original a test
    // adds, so a test can also run without it.
    void SetUp() override { tree.folder("Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media"); }

    // A size of 0 makes an original that must fail. Writing the same name again replaces the
    // earlier size, which a test below uses to spoil an original that had passed.
    void original(const std::string& name, std::uintmax_t size = 100) {
        tree.file("Trip.fcpbundle/Day 1/Original Media/" + name, size);
    }
    void proxy(const std::string& name) { tree.file("Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media/" + name, 50); }
    // alsoRemoved holds the paths that the same plan would remove. An original below one of them
    // does not count, because it would be gone too.
    Check clipCheck(const std::vector<std::string>& alsoRemoved = {}) const {
        return FinalCutProvider::checkClipOriginals(proxies, originals, library, alsoRemoved);
    }
    std::vector<std::string> problems(const Check& check) const {
        std::vector<std::string> texts;
        for (const LocalizedMessage& problem : check.problems) texts.push_back(problem.english);
        return texts;
    }
};

TEST_F(FinalCutOriginalsTest, AnEmptyGeneratedFolderVerifiesNothing) {
    // A good original does not help here: the check counts generated clips, and with 0 clips there
    // is nothing to confirm, so isVerified must be false although no problem is listed.
    original("A001.mov");
    const Check check = clipCheck();
    EXPECT_EQ(check, (Check{0, 0, {}, Check::Kind::generatedClip}));
    EXPECT_FALSE(check.isVerified());
    EXPECT_EQ(check.message().english,
              "No original media could be verified for this event, so generated media is kept.");
}

// Clips and originals are matched by base name alone: extension and case do not count, so any
// original of that name stands for the clip, and every one of them must pass.
TEST_F(FinalCutOriginalsTest, ClipsMatchOriginalsByBaseName) {
    proxy("A001.mov");
    // The .DS_Store files must be ignored on both sides. If this one counted as a clip, the total
    // would be 2 and its empty namesake among the originals would add a problem.
    proxy(".DS_Store");
    original("A001.MOV");
    original("a001.mxf");
    original("A001");
    original(".DS_Store", 0);
    Check check = clipCheck();
    EXPECT_EQ(check, (Check{1, 1, {}, Check::Kind::generatedClip}));
    EXPECT_EQ(check.message().english, "Every generated clip has a verified original on this Mac (1 checked)");

    original("a001.mxf", 0);  // one of the same-named originals fails: the clip is not verified
    check = clipCheck();
    EXPECT_EQ(problems(check), std::vector<std::string>{"a001.mxf is empty"});
    EXPECT_EQ(check.verified, 0);

    // The earlier problem of a001.mxf is still there, so only the last entry is compared.
    proxy("B002.mov");
    EXPECT_EQ(problems(clipCheck()).back(), "B002.mov has no original with the same name");
}

TEST_F(FinalCutOriginalsTest, WhatAnOriginalMustBe) {
    // One way to set up the original of the clip C.mov, with the single problem the check should
    // report for it.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string problem;  // empty: it passes
    };
    const std::vector<Case> cases{
        {"a plain file", [&] { original("C.mov"); }, ""},
        {"a link to a file",
         [&] {
             tree.file("media/C.mov", 10);
             // The link target is relative to the folder of the link: three steps up from Original
             // Media lead through Day 1 and the library to the root of the fixture tree, where
             // media lies outside the library.
             tree.symlink("Trip.fcpbundle/Day 1/Original Media/C.mov", "../../../media/C.mov");
         },
         ""},
        {"a link to a missing drive",
         [&] { tree.symlink("Trip.fcpbundle/Day 1/Original Media/C.mov", "/Volumes/Gone/C.mov"); },
         "C.mov links to a file that is not available (disconnected drive or moved)"},
        {"a link to a folder",
         [&] {
             tree.folder("media/C.mov");
             tree.symlink("Trip.fcpbundle/Day 1/Original Media/C.mov", "../../../media/C.mov");
         },
         "C.mov does not resolve to a media file"},
        {"empty", [&] { original("C.mov", 0); }, "C.mov is empty"},
        {"a package folder", [&] { tree.file("Trip.fcpbundle/Day 1/Original Media/C.photoslibrary/db", 10); },
         "C.photoslibrary is not a media file"},
        {"a named pipe", [&] { tree.fifo("Trip.fcpbundle/Day 1/Original Media/C.mov"); }, "C.mov is not a media file"},
        {"a link into transcoded media",
         [&] {
             tree.file("Trip.fcpbundle/Day 1/Transcoded Media/High Quality Media/C.mov", 10);
             // One step up from Original Media is Day 1, so this link stays within the event and
             // ends at generated media, which a cleanup could take away together with the clip.
             tree.symlink("Trip.fcpbundle/Day 1/Original Media/C.mov", "../Transcoded Media/High Quality Media/C.mov");
         },
         "C.mov resolves into Transcoded Media, which can be removed"},
        {"the generated clip itself",
         [&] {
             // The proxy exists already, so this gives the same file a second name under Original
             // Media. Two names for one file are no independent copy, and the clip check has to
             // notice that.
             tree.hardLink("Trip.fcpbundle/Day 1/Original Media/C.mov",
                           "Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media/C.mov");
         },
         "C.mov is the generated file itself, not an original"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from a bare tree, since a link or pipe left by the case before would
        // stand in the way of the next C.mov. SetUp then has to be called by hand, as the
        // framework runs it once per test and not per case.
        std::filesystem::remove_all(tree.path("Trip.fcpbundle"));
        std::filesystem::remove_all(tree.path("media"));
        SetUp();
        proxy("C.mov");
        test.arrange();
        const Check check = clipCheck();
        // The clip is counted whether or not its original passes, so a failure shows in the
        // problems and never as a smaller total.
        EXPECT_EQ(check.total, 1);
        EXPECT_EQ(problems(check),
                  test.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{test.problem});
    }
}

TEST_F(FinalCutOriginalsTest, CloudOnlyOriginalsAndPlanTargets) {
    proxy("C.mov");
    original("C.mov");
    {
        // The mark is limited to this block, because the checks after it need the same original to
        // count as downloaded again.
        const DatalessTestMark cloudOnly(originals + "/C.mov");
        EXPECT_EQ(problems(clipCheck()), std::vector<std::string>{"C.mov is in iCloud and not downloaded"});
    }
    // Another item of the plan being executed holds the original.
    EXPECT_EQ(problems(clipCheck({tree.path("Trip.fcpbundle/Day 1").string()})),
              std::vector<std::string>{"C.mov resolves into Day 1, which can be removed"});
    // A plan target that does not contain the original changes nothing.
    EXPECT_TRUE(clipCheck({tree.path("elsewhere").string()}).isVerified());
}

TEST_F(FinalCutOriginalsTest, TheLibraryCheckCoversEveryEvent) {
    original("A.mov");
    // A hard link of a proxy is an original as far as the library check can tell.
    proxy("B.mov");
    tree.hardLink("Trip.fcpbundle/Day 1/Original Media/B.mov",
                  "Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media/B.mov");
    // The originals themselves are counted here, A.mov and B.mov, so the total is 2. No generated
    // clip is compared with them, which is why the hard link passes.
    Check check = FinalCutProvider::checkLibraryOriginals(library, originals, {});
    EXPECT_EQ(check, (Check{2, 2, {}, Check::Kind::original}));
    EXPECT_EQ(check.message().english, "Every original has a verified original on this Mac (2 checked)");

    // The empty file lies in another event, yet it lowers the result for Day 1: the total becomes
    // 3 with 2 verified, and 3 - 2 = 1 original is reported as failing.
    tree.file("Trip.fcpbundle/Day 2/Original Media/C.mov", 0);
    check = FinalCutProvider::checkLibraryOriginals(library, originals, {});
    EXPECT_EQ(check.total, 3);
    EXPECT_EQ(check.verified, 2);
    EXPECT_FALSE(check.isVerified());
    EXPECT_EQ(check.message().english,
              "1 of 3 originals has no verifiable original (C.mov is empty). Keep them, or use File > Delete "
              "Generated Library Files in Final Cut Pro.");
    // Without originals of its own the event has nothing to verify.
    EXPECT_EQ(FinalCutProvider::checkLibraryOriginals(library, library + "/Day 3/Original Media", {}),
              (Check{0, 0, {}, Check::Kind::original}));
}

TEST(FinalCutOriginalsMessageTest, CountsAndTheFirstTwoProblems) {
    const std::vector<LocalizedMessage> three{LocalizedMessage::verbatim("a"), LocalizedMessage::verbatim("b"),
                                              LocalizedMessage::verbatim("c")};
    // The failing count is 5 - 2 = 3, and the third problem is left out of the text.
    EXPECT_EQ((Check{2, 5, three, Check::Kind::generatedClip}).message().english,
              "3 of 5 generated clips have no verifiable original (a; b). Keep them, or use File > Delete Generated "
              "Library Files in Final Cut Pro.");
    // The noun and verb follow the total: with 1 clip the text says "clip has" instead of "clips
    // have".
    EXPECT_EQ((Check{0, 1, {three[0]}, Check::Kind::generatedClip}).message().english,
              "1 of 1 generated clip has no verifiable original (a). Keep them, or use File > Delete Generated "
              "Library Files in Final Cut Pro.");
    // Three problems are more than the 2 counted items, so both numbers rise to 3 and the message
    // cannot name more failures than items.
    EXPECT_EQ((Check{0, 2, three, Check::Kind::original}).message().english,
              "3 of 3 originals have no verifiable original (a; b). Keep them, or use File > Delete Generated "
              "Library Files in Final Cut Pro.");
}

TEST_F(FinalCutOriginalsTest, PreconditionsRunTheChecksAgainstThePlan) {
    proxy("A.mov");
    original("A.mov");
    const ExecutionPrecondition clips{ExecutionPrecondition::FinalCutClipOriginals{proxies, originals, library}};
    const ExecutionPrecondition render{ExecutionPrecondition::FinalCutLibraryOriginals{library, originals}};
    // An empty result means the precondition holds. Removing the proxies themselves does not
    // endanger the original, so a plan with that one target passes.
    EXPECT_EQ(FinalCutProvider::checkPrecondition(clips, {proxies}), std::nullopt);
    EXPECT_EQ(FinalCutProvider::checkPrecondition(render, {event + "/Render Files"}), std::nullopt);
    // With Original Media in the plan as well, the same original that just passed must fail, and
    // both preconditions have to return a message that blocks the removal.
    const std::vector<std::string> plan{proxies, tree.path("Trip.fcpbundle/Day 1/Original Media").string()};
    EXPECT_EQ(FinalCutProvider::checkPrecondition(clips, plan),
              "1 of 1 generated clip has no verifiable original (A.mov resolves into Original Media, which can be "
              "removed). Keep them, or use File > Delete Generated Library Files in Final Cut Pro.");
    EXPECT_NE(FinalCutProvider::checkPrecondition(render, plan), std::nullopt);
}

}  // namespace
}  // namespace qm
