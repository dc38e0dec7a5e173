/*
 * Checks what a source gets when it lists its start folder and which coverage rows are sent along
 * the way. An absent folder is passed over silently, something present that cannot be listed gets
 * a row, and listOrEmpty turns both into an empty list. When the context holds shared listings, a
 * successful listing is kept for later callers while a failed one is tried again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scan/SourceListing.h"
#include "support/FixtureTree.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

// What listOrReport gave and the rows it sent, as "path · status" texts.
struct Listed {
    // Empty when no listing came back, which is different from 0 for a folder that was listed and
    // has no entries.
    std::optional<std::size_t> entries;
    std::vector<std::string> rows;
};

Listed listOrReport(const std::string& path) {
    testing::ProviderEvents events;
    // Rows arrive through the emitter during this call, so events has to exist before it and is
    // read only afterwards.
    const auto listing = SourceListing::listOrReport(path, "installers", events.emit());
    Listed listed;
    if (listing) listed.entries = listing->size();
    for (const LocationCoverage& row : events.coverage) {
        EXPECT_EQ(row.providerID, ProviderID("installers"));
        listed.rows.push_back(row.path + " · " + row.status.summary().english);
    }
    return listed;
}

TEST(SourceListingTest, OnlySomethingThereThatCannotBeListedGetsARow) {
    testing::FixtureTree tree;
    tree.file("folder/a", 1);
    tree.file("plain", 1);
    tree.symlink("linked", "folder");
    const std::string missing = tree.path("missing").string();
    EXPECT_EQ(listOrReport(tree.path("folder").string()).entries, 1U);
    EXPECT_TRUE(listOrReport(tree.path("folder").string()).rows.empty());
    EXPECT_EQ(listOrReport(missing).entries, std::nullopt);
    EXPECT_TRUE(listOrReport(missing).rows.empty());
    // Below a file nothing can be found, which is absence too.
    EXPECT_TRUE(listOrReport(tree.path("plain/inner").string()).rows.empty());

    const std::string plain = tree.path("plain").string();
    const Listed file = listOrReport(plain);
    EXPECT_EQ(file.entries, std::nullopt);
    EXPECT_EQ(
        file.rows,
        (std::vector<std::string>{plain + " · Not scanned · It could not be read (Not a directory: " + plain + ")."}));
    // The link points to a folder that can be listed, yet it is refused: links are not followed
    // here. Only the start of the text is compared, leaving the reason in brackets open.
    const Listed link = listOrReport(tree.path("linked").string());
    EXPECT_EQ(link.entries, std::nullopt);
    ASSERT_EQ(link.rows.size(), 1U);
    EXPECT_TRUE(link.rows[0].starts_with(tree.path("linked").string() + " · Not scanned · It could not be read ("))
        << link.rows[0];
}

TEST(SourceListingTest, ListOrEmptyGivesNothingForWhatCannotBeListed) {
    testing::FixtureTree tree;
    tree.file("folder/a", 1);
    tree.file("plain", 1);
    tree.symlink("linked", "folder");
    EXPECT_EQ(SourceListing::listOrEmpty(tree.path("folder").string()).size(), 1U);
    // An absent name, a plain file and a link to a folder all give the same empty list, so a
    // caller cannot tell them apart from an empty folder.
    for (const std::string name : {"missing", "plain", "linked"}) {
        EXPECT_TRUE(SourceListing::listOrEmpty(tree.path(name).string()).empty()) << name;
    }
    EXPECT_TRUE(SourceListing::listOrEmpty("relative/folder").empty());
}

// Within one scan a start folder is listed once: a later source gets the first listing, however it
// spells the path. A folder that could not be listed is tried and reported again.
TEST(SourceListingTest, AScansStartFoldersAreListedOnceAndFailuresAgain) {
    testing::FixtureTree tree;
    tree.file("home/folder/a", 1);
    ScanContext context = testing::makeContext(tree.path("home").string());
    context.sharedListings = std::make_shared<SharedListings>();
    const std::string folder = tree.path("home/folder").string();
    const std::string later = tree.path("home/later").string();
    // Gives the entry paths followed by the number of coverage rows, so a lone "0 rows" means
    // nothing was found and nothing was reported. The context is captured by reference, so the
    // change to it further down affects later calls.
    const auto names = [&](const std::string& path) {
        testing::ProviderEvents events;
        std::vector<std::string> found;
        if (const auto listing = SourceListing::listOrReport(context, path, "installers", events.emit())) {
            for (const MeasuredEntry& entry : *listing) found.push_back(entry.path);
        }
        found.push_back(std::to_string(events.coverage.size()) + " rows");
        return found;
    };
    EXPECT_EQ(names(folder), (std::vector<std::string>{folder + "/a", "0 rows"}));
    EXPECT_EQ(names(later), (std::vector<std::string>{"0 rows"}));
    // These are added after the first round. The listing of folder was kept, so b stays unseen
    // even when the path is spelled with a trailing slash. The absent later folder left nothing to
    // keep, so it is listed anew and c is found.
    tree.file("home/folder/b", 1);
    tree.file("home/later/c", 1);
    tree.file("home/unreadable", 1);
    EXPECT_EQ(names(folder + "/"), (std::vector<std::string>{folder + "/a", "0 rows"}));
    EXPECT_EQ(names(later), (std::vector<std::string>{later + "/c", "0 rows"}));
    const std::string file = tree.path("home/unreadable").string();
    // This is a plain file, so listing it fails. The second call sends a row again, which shows
    // that the failure was not kept.
    EXPECT_EQ(names(file), (std::vector<std::string>{"1 rows"}));
    EXPECT_EQ(names(file), (std::vector<std::string>{"1 rows"}));

    // Without shared listings the folder is read from disk again, and b finally appears beside a.
    context.sharedListings = nullptr;
    EXPECT_EQ(names(folder), (std::vector<std::string>{folder + "/a", folder + "/b", "0 rows"}));
}

}  // namespace
}  // namespace qm
