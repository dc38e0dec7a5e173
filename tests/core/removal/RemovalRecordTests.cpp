#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/removal/FullRecordsVolumeTestHook.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/SafeRemover.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* recordTestStaging = ".quillmoor-removal-00000000000000ee";

// A records folder of its own, with its spare record, for each test.
class RecordsFolder : public ::testing::Test {
protected:
    void SetUp() override { RemovalRecord::useFolder(records()); }
    void TearDown() override { RemovalRecord::useFolder(""); }

    fs::path records() const { return tree.path("records"); }

    testing::FixtureTree tree;
};

std::string textOf(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

TEST_F(RecordsFolder, AKeptFileIsWrittenOverOnlyWhenItIsOneARecordIsMadeAs) {
    // The file the last removal kept is written over by the next record, and the spare is when the
    // volume has no room: each planted in the records folder as a second name of the user's thesis
    // (big enough to hold a record), or as a symbolic link to it.
    struct Case {
        const char* name;
        const char* kept;
        std::function<void(const fs::path& thesis, const fs::path& kept)> plant;
        bool full;
        std::string expected;
    };
    const auto hardLink = [](const fs::path& thesis, const fs::path& kept) { fs::create_hard_link(thesis, kept); };
    const auto symlink = [](const fs::path& thesis, const fs::path& kept) { fs::create_symlink(thesis, kept); };
    const std::string noRoom = "no room in " + records().string();
    const std::vector<Case> cases{
        {"reused, a hard link", "reused", hardLink, false, "thesis as written, kept name gone, record made"},
        {"reused, a symbolic link", "reused", symlink, false, "thesis as written, kept name gone, record made"},
        {"spare, a hard link", "spare", hardLink, true, "thesis as written, kept name gone, " + noRoom},
        {"spare, a symbolic link", "spare", symlink, true, "thesis as written, kept name gone, " + noRoom},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const fs::path thesis = tree.file("Documents/thesis.tex", std::string(32 * 1024, 't'));
        fs::permissions(thesis, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(records() / each.kept);
        each.plant(thesis, records() / each.kept);
        std::string said = "record made";
        {
            std::optional<FullRecordsVolumeTestHook> full;
            if (each.full) full.emplace();
            try {
                std::optional<RemovalRecord> record =
                    RemovalRecord::create({tree.path("Caches"), tree.path(), "item", recordTestStaging});
                if (!record) said = "no record";
            } catch (const FileSystemError& error) {
                said = error.isVolumeFull() ? "no room in " + error.path() : error.description();
            }
        }
        EXPECT_EQ(std::string(textOf(thesis) == std::string(32 * 1024, 't') ? "thesis as written" : "thesis changed") +
                      ", kept name " + (fs::exists(fs::symlink_status(records() / each.kept)) ? "there" : "gone") +
                      ", " + said,
                  each.expected);
        EXPECT_EQ(fs::hard_link_count(thesis), 1u);
        fs::remove(records() / recordTestStaging);
        RemovalRecord::useFolder(records());  // its spare again
    }
}

TEST_F(RecordsFolder, AFullRecordsFolderOnAnotherVolumeIsSaidToBeFull) {
    // The item's volume has room; the one of the records folder has none, and no spare is left.
    const fs::path item = tree.file("Library/Caches/item", 10);
    fs::remove(records() / "spare");
    const FullRecordsVolumeTestHook full;
    std::string said = "removed";
    try {
        SafeRemover::removePermanently(item, lstatIdentity(item), std::nullopt, tree.path());
    } catch (const FileSystemError& error) {
        said = error.isVolumeFull() ? "no room in " + error.path() : error.description();
    }
    EXPECT_EQ(said, "no room in " + records().string());
    EXPECT_TRUE(fs::exists(item));
}

}  // namespace
}  // namespace qm
