/*
 * Checks putting trashed items back where they came from, on real files in a temporary tree. A
 * sample report is turned into a trashed item carrying the file identity noted at that time; the
 * state compares that record with the disk, and the move goes ahead only for a ready item. Allowed
 * roots are checked before the state, and the identity is checked again on what arrived, since the
 * entry can change in between. The last tests cover the listing of items from reports, the
 * messages and the sample reports the others are built on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/catalog/L.h"
#include "core/execution/PutBack.h"
#include "core/execution/PutBackError.h"
#include "core/execution/PutBackMoveTestHook.h"
#include "core/execution/SampleReports.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/IsoTime.h"
#include "support/Thrown.h"

namespace qm {
namespace {

using testing::at;

namespace fs = std::filesystem;
using State = PutBackState;

// A home with a Trash holding "song.wav", which came from "Music/Old/song.wav".
class PutBackTest : public ::testing::Test {
protected:
    // The file must exist before the item is made, because its identity is read from the disk at
    // that moment.
    PutBackTest() {
        tree.file("home/.Trash/song.wav", "take 3");
        tree.folder("home/Music/Old");
        item = itemFor(tree.path("home/.Trash/song.wav"), tree.path("home/Music/Old/song.wav"));
    }

    // Goes through a one-move report and the real listing, so the item has the shape the app would
    // get. The size 6 is the length of "take 3"; a file that is absent gets a default identity.
    TrashedItem itemFor(const fs::path& trashed, const fs::path& original) const {
        const auto identity = lstatIdentityIfPresent(trashed.string());
        const auto sample =
            SampleReports::report({SampleReports::Move{"song.wav", original.string(), trashed.string(),
                                                       identity.value_or(FileIdentity{}), ByteCount{6}}},
                                  at("2026-03-01T09:15:00Z"), "n");
        return PutBack::trashedItems({sample}).front();
    }

    State stateOf(const TrashedItem& trashed) const { return PutBack::state(trashed, root(), trashFolders()); }
    // Home is the one allowed root here, so an item whose original path lies elsewhere in the tree
    // is refused.
    void putBack(const TrashedItem& trashed) const {
        PutBack::putBack(trashed, {tree.path("home").string()}, root(), trashFolders());
    }
    std::string root() const { return tree.path().string(); }
    std::vector<std::string> trashFolders() const { return {tree.path("home/.Trash").string()}; }

    testing::FixtureTree tree;
    TrashedItem item;
};

TEST_F(PutBackTest, MovesTheItemBackAndThenReadsBackInPlace) {
    EXPECT_EQ(stateOf(item), State{State::Ready{}});
    putBack(item);
    EXPECT_EQ(testing::contentsOf(tree.path("home/Music/Old/song.wav")), "take 3");
    EXPECT_FALSE(fs::exists(tree.path("home/.Trash/song.wav")));
    // The move keeps the file's identity, which is how the item is known at its original path. A
    // different file there, with the Trash entry gone, reads as not in the Trash instead.
    EXPECT_EQ(stateOf(item), State{State::BackInPlace{}});
}

// Each case changes one thing after the identity was recorded, then asks for the state without
// moving anything.
TEST_F(PutBackTest, StatesOfTheTrashEntryAndTheWayBack) {
    const struct {
        const char* name;
        std::function<void(testing::FixtureTree&)> change;
        State expected;
    } cases[] = {
        {"nothing changed", [](testing::FixtureTree&) {}, State{State::Ready{}}},
        {"original occupied", [](testing::FixtureTree& t) { t.file("home/Music/Old/song.wav", "new"); },
         State{State::OriginalOccupied{}}},
        {"original folder deleted", [](testing::FixtureTree& t) { fs::remove(t.path("home/Music/Old")); },
         State{State::FolderMissing{}}},
        {"original folder now a file",
         [](testing::FixtureTree& t) {
             fs::remove(t.path("home/Music/Old"));
             // A file where the folder was counts as a missing folder, since nothing can be put
             // inside it.
             t.file("home/Music/Old", "x");
         },
         State{State::FolderMissing{}}},
        {"Trash entry replaced by another file",
         [](testing::FixtureTree& t) {
             fs::remove(t.path("home/.Trash/song.wav"));
             t.file("home/.Trash/other", "x");  // keeps the old inode number from being reused
             // The name and content match the old file, so the identity alone tells that the entry
             // was replaced.
             t.file("home/.Trash/song.wav", "take 3");
         },
         State{State::Changed{}}},
        {"emptied Trash, other item at the original path",
         [](testing::FixtureTree& t) {
             fs::remove(t.path("home/.Trash/song.wav"));
             // The missing Trash entry is reported ahead of the occupied original path.
             t.file("home/Music/Old/song.wav", "other");
         },
         State{State::NotInTrash{}}},
        {"emptied Trash, nothing at the original path",
         [](testing::FixtureTree& t) { fs::remove(t.path("home/.Trash/song.wav")); }, State{State::NotInTrash{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tree of its own for every case keeps one change from reaching the next; the fixture's
        // tree is not touched here.
        testing::FixtureTree fresh;
        fresh.file("home/.Trash/song.wav", "take 3");
        fresh.folder("home/Music/Old");
        const auto trashed = itemFor(fresh.path("home/.Trash/song.wav"), fresh.path("home/Music/Old/song.wav"));
        c.change(fresh);
        EXPECT_EQ(PutBack::state(trashed, fresh.path().string(), {fresh.path("home/.Trash").string()}), c.expected);
    }
}

TEST_F(PutBackTest, AFolderOnTheWayBackTurnedIntoALinkIsNamed) {
    // The link's target has an "Old" folder too, so following the link would find a complete way
    // back and the item would read as ready.
    tree.folder("elsewhere/Old");
    fs::rename(tree.path("home/Music"), tree.path("moved"));
    tree.symlink("home/Music", tree.path("elsewhere"));
    // The link itself is named, not the folder below it.
    EXPECT_EQ(stateOf(item), State{State::UnsafeFolder{tree.path("home/Music").string()}});
    EXPECT_EQ(testing::thrown<PutBackError>([&] { putBack(item); }),
              PutBackError::notReady(State{State::UnsafeFolder{tree.path("home/Music").string()}}));

    // Removing a symbolic link leaves its target alone, so "elsewhere/Old" is still there for the
    // second half, where the last folder on the way is the link.
    fs::remove(tree.path("home/Music"));
    fs::rename(tree.path("moved"), tree.path("home/Music"));
    fs::remove(tree.path("home/Music/Old"));
    tree.symlink("home/Music/Old", tree.path("elsewhere/Old"));
    EXPECT_EQ(stateOf(item), State{State::UnsafeFolder{tree.path("home/Music/Old").string()}});
    EXPECT_TRUE(fs::exists(tree.path("home/.Trash/song.wav")));
    // Had the link been followed, the song would have arrived here.
    EXPECT_FALSE(fs::exists(tree.path("elsewhere/Old/song.wav")));
}

// Another process exchanging the Trash entry after it was checked: what arrives is not the
// recorded item, so it goes back to the Trash and nothing is reported put back.
TEST_F(PutBackTest, AnEntryExchangedBeforeTheMoveGoesBackToTheTrash) {
    // Renaming the real item aside, rather than deleting it, keeps its inode in use, so the
    // intruder is sure to have another identity.
    const auto exchange = [&] {
        fs::rename(tree.path("home/.Trash/song.wav"), tree.path("aside.wav"));
        tree.file("home/.Trash/song.wav", "intruder");
    };
    {
        // The exchange runs at the move step, after the state was found ready; an earlier exchange
        // would be refused by the state alone. The block ends this hook's life before the next one
        // is made.
        const PutBackMoveTestHook hook([&](PutBackMoveTestHook::Step step) {
            if (step == PutBackMoveTestHook::Step::move) exchange();
        });
        EXPECT_EQ(testing::thrown<PutBackError>([&] { putBack(item); }),
                  PutBackError::notReady(State{State::Changed{}}));
    }
    EXPECT_EQ(testing::contentsOf(tree.path("home/.Trash/song.wav")), "intruder");
    EXPECT_FALSE(fs::exists(tree.path("home/Music/Old/song.wav")));

    // With the Trash name taken again before the return, the intruder stays where it arrived, and
    // the error says where it is rather than replacing anything in the Trash.
    fs::remove(tree.path("home/.Trash/song.wav"));
    // The recorded item returns under its old name, so the second attempt starts from a ready
    // state again.
    fs::rename(tree.path("aside.wav"), tree.path("home/.Trash/song.wav"));
    const PutBackMoveTestHook hook([&](PutBackMoveTestHook::Step step) {
        if (step == PutBackMoveTestHook::Step::move) exchange();
        // Takes the name after the intruder left it and before the intruder can be returned to it.
        if (step == PutBackMoveTestHook::Step::moveBack) tree.file("home/.Trash/song.wav", "third");
    });
    const auto original = tree.path("home/Music/Old/song.wav").string();
    // The error gives the Trash path the entry could not return to, then the path where it is now.
    EXPECT_EQ(
        testing::thrown<PutBackError>([&] { putBack(item); }),
        PutBackError::fileSystem(FileSystemError::strayEntry(tree.path("home/.Trash/song.wav").string(), original)));
    EXPECT_EQ(testing::contentsOf(original), "intruder");
    EXPECT_EQ(testing::contentsOf(tree.path("home/.Trash/song.wav")), "third");
    // The recorded item is still whole where the exchange left it.
    EXPECT_EQ(testing::contentsOf(tree.path("aside.wav")), "take 3");
}

// A report is outside input: one that names a file outside the Trash must not move it.
TEST_F(PutBackTest, AnItemOutsideTheUsersTrashIsNeverMoved) {
    tree.file("home/Documents/thesis.txt", "chapter 1");
    tree.file("home/.Trash/inner/deeper.txt", "x");
    // The second file is in the Trash but inside a folder there; only an entry directly in a Trash
    // folder can be put back.
    const struct { const char* trash; } cases[] = {{"home/Documents/thesis.txt"}, {"home/.Trash/inner/deeper.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trash);
        // The identity is read from the real file and matches, so the place alone is the reason
        // for the refusal.
        const auto foreign = itemFor(tree.path(c.trash), tree.path("home/Music/Old/thesis.txt"));
        EXPECT_EQ(stateOf(foreign), State{State::Unverifiable{}});
        EXPECT_EQ(testing::thrown<PutBackError>([&] { putBack(foreign); }),
                  PutBackError::notReady(State{State::Unverifiable{}}));
        EXPECT_TRUE(fs::exists(tree.path(c.trash)));
    }
    EXPECT_FALSE(fs::exists(tree.path("home/Music/Old/thesis.txt")));
}

TEST_F(PutBackTest, AllowedRootsAreCheckedBeforeTheState) {
    const auto error = [&](const TrashedItem& trashed, std::vector<std::string> roots) {
        return testing::thrown<PutBackError>([&] { PutBack::putBack(trashed, roots, root(), trashFolders()); });
    };
    // An empty list of roots allows nothing.
    EXPECT_EQ(error(item, {}), PutBackError::outsideAllowedRoots(item.originalPath));
    // "hom" begins the text of "home" but is not a folder above the item, so roots must be
    // compared by whole path components.
    EXPECT_EQ(error(item, {tree.path("hom").string()}), PutBackError::outsideAllowedRoots(item.originalPath));

    // The data-volume form of a path is folded before the roots are compared.
    auto folded = item;
    folded.originalPath = "/System/Volumes/Data" + item.originalPath;
    // Being refused as not ready, rather than as outside the roots, shows that the roots check was
    // passed. The folded path fits the plain home root, and the data volume itself works as a root
    // too.
    EXPECT_EQ(error(folded, {tree.path("home").string()}), PutBackError::notReady(State{State::FolderMissing{}}));
    EXPECT_EQ(error(folded, {"/System/Volumes/Data"}), PutBackError::notReady(State{State::FolderMissing{}}));
    // The state is not consulted first: ready, yet outside the roots.
    EXPECT_EQ(stateOf(item), State{State::Ready{}});
    EXPECT_TRUE(fs::exists(tree.path("home/.Trash/song.wav")));
}

TEST_F(PutBackTest, RefusesWhatThePlanDidNotRecordAndPathsThatNameNoItem) {
    // Three ways an item cannot be checked: no identity to compare, a Trash path that is not
    // absolute, and an original path that names no entry in a folder.
    auto unrecorded = item;
    unrecorded.identity.reset();
    auto relative = item;
    relative.trashPath = "home/.Trash/song.wav";
    auto rootOriginal = item;
    rootOriginal.originalPath = "/";
    for (const auto* trashed : {&unrecorded, &relative, &rootOriginal}) {
        EXPECT_EQ(stateOf(*trashed), State{State::Unverifiable{}});
    }
    EXPECT_EQ(testing::thrown<PutBackError>([&] { putBack(unrecorded); }),
              PutBackError::notReady(State{State::Unverifiable{}}));
    auto dotted = item;
    // The text begins with the allowed root, yet the ".." leads out of it. Such a path is thrown
    // out as invalid instead of being resolved.
    dotted.originalPath = tree.path("home").string() + "/../x";
    EXPECT_EQ(testing::thrown<FileSystemError>([&] { putBack(dotted); }),
              FileSystemError::invalidPath(dotted.originalPath));
}

TEST(PutBackListing, ItemsComeNewestFirstWithThePlansIdentities) {
    const FileIdentity identity{7, 8};
    auto older = SampleReports::report({{"a", "/Users/a/x", "/Users/a/.Trash/x", identity, ByteCount{3}}},
                                       at("2026-03-01T09:00:00Z"), "n");
    auto newer = SampleReports::report({{"a", "/Users/a/x", "/Users/a/.Trash/x 2", identity, ByteCount{3}}},
                                       at("2026-03-02T09:00:00Z"), "n");
    // Without its plan items the newer report can still list the trashed entry from its results,
    // but the identity and size come from the plan and are left empty.
    newer.plan.items.clear();
    // The newer report now has a second result, which was skipped and so must not be listed: three
    // results in all give two items.
    newer.execution.results.push_back(older.execution.results.front());
    newer.execution.results.back().outcome = ItemOutcome::skipped("s");

    // The older report is passed first, so the order of the items comes from the report dates and
    // not from the arguments.
    const auto items = PutBack::trashedItems({older, newer});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].trashPath, "/Users/a/.Trash/x 2");
    EXPECT_EQ(items[0].identity, std::nullopt);
    EXPECT_EQ(items[0].estimatedBytes, std::nullopt);
    EXPECT_EQ(items[0].id(), newer.id.text() + "/path:/Users/a/x");
    EXPECT_EQ(items[1].identity, identity);
    EXPECT_EQ(items[1].estimatedBytes, ByteCount{3});
    EXPECT_EQ(items[1].reportCreatedAt, at("2026-03-01T09:00:00Z"));
    // Both items have the same candidate id; the report id in front keeps them apart.
    EXPECT_NE(items[0].id(), items[1].id());
}

TEST(PutBackMessages, ExplanationsAndErrorsReadAsTheUserSeesThem) {
    EXPECT_EQ(PutBackError::notReady(State{State::Changed{}}).message(),
              LocalizedMessage::verbatim("Not put back: Something else is at its place in the Trash now."));
    EXPECT_EQ(PutBackError::outsideAllowedRoots("/Users/ab/x").message().english,
              "Not put back: /Users/ab/x is outside the locations this app may change.");
    EXPECT_EQ(PutBackError::fileSystem(FileSystemError::isSymlink("/a/b")).message(),
              L::putBack::errorFileSystem(FileSystemError::isSymlink("/a/b").message()));

    const auto denied = FileSystemError::accessDenied("/Users/a/x").message();
    EXPECT_EQ(State{State::Unreadable{denied}}.explanation(), L::putBack::explanationUnreadable(denied));
    EXPECT_EQ(State{State::Unreadable{denied}}.explanation().english,
              "Tide Well could not check it: " + denied.english);
    // Unlike the denied message above, this one is shown as it stands, without the "could not
    // check it" wording around it.
    const auto noAccess = L::model::putBackNotCheckedNoAccess();
    EXPECT_EQ(State{State::Unreadable{noAccess}}.explanation(), noAccess);
    EXPECT_EQ(State{State::UnsafeFolder{"/a"}}.explanation().english,
              "/a is now a symbolic link, so it stays in the Trash.");
}

TEST(SampleReportsTest, BuildsAConsistentReportWithFreshIds) {
    const auto date = at("2026-03-01T09:00:00Z");
    // No moves must give zero totals and empty lists, not a failure, while the note is still kept.
    const auto empty = SampleReports::report({}, date, "note");
    EXPECT_TRUE(empty.plan.items.empty());
    EXPECT_TRUE(empty.execution.results.empty());
    EXPECT_EQ(empty.plan.estimatedBytes, ByteCount{});
    EXPECT_EQ(empty.execution.estimatedTrashedBytes, ByteCount{});
    EXPECT_EQ(empty.notes, std::vector<std::string>{"note"});

    const std::vector<SampleReports::Move> rows{
        {"a", "/Users/a/a", "/Users/a/.Trash/a", FileIdentity{1, 2}, ByteCount{10}},
        {"b", "/Users/a/b", "/Users/a/.Trash/b", FileIdentity{1, 3}, ByteCount{5}}};
    const auto first = SampleReports::report(rows, date, "note");
    // The same rows and date give new report and plan ids each time, so two samples never share
    // item ids.
    const auto second = SampleReports::report(rows, date, "note");
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.plan.id, second.plan.id);
    EXPECT_EQ(first.execution.planID, first.plan.id);
    // Both totals are the sum of the rows, 10 + 5 = 15: the plan's estimate and what the run moved
    // to the Trash agree.
    EXPECT_EQ(first.plan.estimatedBytes, ByteCount{15});
    EXPECT_EQ(first.execution.estimatedTrashedBytes, ByteCount{15});
    EXPECT_EQ(first.plan.protectionProfileName, "Music Production");
    const auto items = PutBack::trashedItems({first});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].identity, (FileIdentity{1, 3}));
    EXPECT_EQ(items[1].estimatedBytes, ByteCount{5});
    // The candidate id is "path:" followed by the original path, not the Trash path or the row's
    // name.
    EXPECT_EQ(items[0].candidateID.rawValue, "path:/Users/a/a");
}

}  // namespace
}  // namespace qm
