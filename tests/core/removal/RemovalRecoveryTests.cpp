#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/base/OptionalSeconds.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalRecovery.h"
#include "core/removal/RemovalSession.h"
#include "core/removal/RemovalStepTestHook.h"
#include "core/removal/SafeRemover.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"
#include "tests/core/removal/ManifestRecorder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::PrivateMount;

// Runs `body` in a forked child and returns its wait status.
int inChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// An item whose file "changed" is written to right before it is moved to be removed, so one
// entry is moved back; and a removal of it that a hook kills at a given step.
class StoppedRemoval : public ::testing::Test {
protected:
    void SetUp() override { RemovalRecord::useFolder(tree.path("records")); }
    void TearDown() override { RemovalRecord::useFolder(""); }

    void build() {
        // The parent's contents go, not the parent: it may be a mount point.
        if (fs::exists(tree.path("parent"))) {
            for (const auto& entry : fs::directory_iterator(tree.path("parent"))) fs::remove_all(entry.path());
        }
        for (const char* file : {"item/a", "item/b/c", "item/b/d", "item/e/f/g", "item/changed"}) {
            tree.file(std::string("parent/") + file, 12);
        }
        manifest = testing::recordManifest(item());
    }

    fs::path item() const { return tree.path("parent/item"); }

    // Removes the item in a child killed just before its `stopAt`-th step (never when past the
    // last); returns the number of steps reached.
    int removeKilledAt(int stopAt) {
        const fs::path counter = tree.path("steps");
        const FileIdentity identity = lstatIdentity(item());
        inChild([&] {
            int step = 0;
            const RemovalStepTestHook hook([&](RemovalStepTestHook::Step kind, const std::string& relativePath) {
                if (step++ == stopAt) ::raise(SIGKILL);
                std::ofstream(counter) << step;
                if (kind == RemovalStepTestHook::Step::moveIn && relativePath == "changed") {
                    std::ofstream(item() / "changed", std::ios::app) << "saved again";
                }
            });
            SafeRemover::removePermanently(item(), identity, manifest, tree.path());
        });
        int steps = 0;
        std::ifstream(counter) >> steps;
        return steps;
    }

    // Removes the item in a child killed just before `stop` is reached for `stopPath`.
    void removeKilledBefore(RemovalStepTestHook::Step stop, const std::string& stopPath) {
        const FileIdentity identity = lstatIdentity(item());
        inChild([&] {
            const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
                if (step == RemovalStepTestHook::Step::moveIn && relativePath == "changed") {
                    std::ofstream(item() / "changed", std::ios::app) << "saved again";
                }
                if (step == stop && relativePath == stopPath) ::raise(SIGKILL);
            });
            SafeRemover::removePermanently(item(), identity, manifest, tree.path());
        });
    }

    // What the parent folder holds besides the items; anything is a fault.
    std::vector<std::string> strays(const std::vector<std::string>& items = {"item"}) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tree.path("parent"))) {
            const std::string name = entry.path().filename();
            if (std::ranges::find(items, name) == items.end()) names.push_back(name);
        }
        for (const auto& entry : fs::directory_iterator(tree.path("records"))) {
            if (isStagingFolderName(entry.path().filename().string())) names.push_back(entry.path());
        }
        return names;
    }

    // Every reviewed entry is gone or in its place as reviewed (a folder gone with all below it);
    // "changed" is in its place, whatever was written to it; nothing else is in the item.
    void expectRemovedAsReviewedOrInPlace() const { expectRemovedAsReviewedOrInPlace(item(), manifest); }
    void expectRemovedAsReviewedOrInPlace(const fs::path& removed, const SafeRemover::Manifest& review) const {
        for (const auto& [relative, reviewed] : review) {
            const fs::path path = relative.empty() ? removed : removed / relative;
            if (!fs::exists(fs::symlink_status(path))) {
                EXPECT_NE(relative, "changed");
                continue;
            }
            if (relative != "changed") {
                EXPECT_TRUE(lstatIdentity(path).isUnchangedForRemoval(reviewed)) << relative;
            }
        }
        if (!fs::exists(removed)) return;
        for (const auto& entry : fs::recursive_directory_iterator(removed)) {
            EXPECT_TRUE(review.contains(fs::relative(entry.path(), removed).string())) << entry.path();
        }
    }

    testing::FixtureTree tree;
    SafeRemover::Manifest manifest;
};

TEST_F(StoppedRemoval, RecoveryAtEachStepRemovesAsReviewedOrPutsBack) {
    build();
    const int steps = removeKilledAt(-1);
    ASSERT_GT(steps, 10);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(item()), {}), 1) << "only the file saved again is kept";
    // Each record is written over the file of the one before: of the same place, or of a removal
    // elsewhere whose place and notes were longer, so that its bytes lie past this record's own.
    const auto longerRecordBefore = [&] {
        const std::string folder = "elsewhere/" + std::string(120, 'p') + "/" + std::string(100, 'i');
        const fs::path elsewhere = tree.file(folder + "/" + std::string(60, 'd') + "/" + std::string(150, 'f'), 5);
        const fs::path longItem = tree.path(folder);
        SafeRemover::removePermanently(longItem, lstatIdentity(longItem), testing::recordManifest(longItem),
                                       tree.path());
        ASSERT_FALSE(fs::exists(elsewhere));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> before{
        {"the same place", [] {}},
        {"a longer record", longerRecordBefore},
    };
    for (const auto& [name, recordBefore] : before) {
        for (int stopAt = 0; stopAt <= steps; ++stopAt) {
            SCOPED_TRACE(std::string("after ") + name + ", killed before step " + std::to_string(stopAt));
            recordBefore();
            build();
            removeKilledAt(stopAt);
            RemovalRecovery::recoverAll();
            RemovalRecovery::takeOutcomes();
            EXPECT_EQ(strays(), std::vector<std::string>{});
            expectRemovedAsReviewedOrInPlace();
        }
    }
}

// A note names the entry moved into staging and those the next moves bring, as many as its room
// takes: a folder of many long names needs several notes. Killed at any step, recovery removes the
// entry in staging when a note named it, whichever entry that note was written for, and puts
// anything else back in its own place.
TEST_F(StoppedRemoval, KilledBetweenNotesOfSeveralEntriesRecoveryRemovesWhatTheyNamed) {
    const auto buildMany = [&] {
        if (fs::exists(item())) fs::remove_all(item());
        for (int index = 0; index < 40; ++index) {
            tree.file("parent/item/many/" + std::string(150, 'n') + std::to_string(index), 12);
        }
        tree.file("parent/item/many/inner/x", 12);
        tree.file("parent/item/z", 12);
        manifest = testing::recordManifest(item());
    };
    buildMany();
    std::vector<std::pair<RemovalStepTestHook::Step, std::string>> steps;
    {
        const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
            steps.emplace_back(step, relativePath);
        });
        SafeRemover::removePermanently(item(), lstatIdentity(item()), manifest, tree.path());
    }
    ASSERT_FALSE(fs::exists(item()));
    for (std::size_t stopAt = 0; stopAt < steps.size(); ++stopAt) {
        const auto& [step, relativePath] = steps[stopAt];
        SCOPED_TRACE("killed before step " + std::to_string(stopAt) + " of " + relativePath);
        buildMany();
        removeKilledAt(static_cast<int>(stopAt));
        RemovalRecovery::recoverAll();
        const auto outcomes = RemovalRecovery::takeOutcomes();
        if (step == RemovalStepTestHook::Step::remove) {
            const std::string path = (item() / relativePath).lexically_normal().string();
            EXPECT_EQ(outcomes,
                      (std::vector<RecoveredEntry>{{relativePath.empty() ? item().string() : path, true, {}}}));
        } else {
            EXPECT_EQ(outcomes, std::vector<RecoveredEntry>{});
        }
        EXPECT_EQ(strays(), std::vector<std::string>{});
        expectRemovedAsReviewedOrInPlace();
    }
}

// Items removed one after another through one session share the staging folder made for the
// first and its record. Killed at any step of either, recovery removes what the note in force
// named, of the item it names, and puts anything else back in its own place.
TEST_F(StoppedRemoval, ItemsSharingAStagingFolderAreRecoveredAtEachStep) {
    const fs::path first = tree.path("parent/first");
    SafeRemover::Manifest firstManifest;
    const auto buildBoth = [&] {
        build();
        for (const char* file : {"first/x", "first/y/z"}) tree.file(std::string("parent/") + file, 7);
        firstManifest = testing::recordManifest(first);
    };
    const auto removeBoth = [&] {
        const FileIdentity firstIdentity = lstatIdentity(first);
        const FileIdentity itemIdentity = lstatIdentity(item());
        RemovalSession session;
        SafeRemover::removePermanently(first, firstIdentity, firstManifest, tree.path(), nullptr, &session);
        SafeRemover::removePermanently(item(), itemIdentity, manifest, tree.path(), nullptr, &session);
    };
    buildBoth();
    int steps = 0;
    std::set<std::string> stagingFolders;
    {
        const RemovalStepTestHook hook([&](RemovalStepTestHook::Step, const std::string&) {
            ++steps;
            for (const auto& entry : fs::directory_iterator(tree.path("parent"))) {
                if (isStagingFolderName(entry.path().filename().string())) stagingFolders.insert(entry.path());
            }
        });
        removeBoth();
    }
    EXPECT_EQ(stagingFolders.size(), 1u) << "one folder for both";
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(strays(), std::vector<std::string>{});
    for (int stopAt = 0; stopAt <= steps; ++stopAt) {
        SCOPED_TRACE("killed before step " + std::to_string(stopAt));
        buildBoth();
        inChild([&] {
            int step = 0;
            const RemovalStepTestHook hook([&](RemovalStepTestHook::Step kind, const std::string& relativePath) {
                if (step++ == stopAt) ::raise(SIGKILL);
                if (kind == RemovalStepTestHook::Step::moveIn && relativePath == "changed") {
                    std::ofstream(item() / "changed", std::ios::app) << "saved again";
                }
            });
            removeBoth();
        });
        RemovalRecovery::recoverAll();
        RemovalRecovery::takeOutcomes();
        EXPECT_EQ(strays({"item", "first"}), std::vector<std::string>{});
        expectRemovedAsReviewedOrInPlace();
        expectRemovedAsReviewedOrInPlace(first, firstManifest);
    }
}

// A removal of a session that stops at an error closes the staging folder it shared, with what
// it holds; the next item beside it recovers that folder and is removed through a folder of its own.
TEST_F(StoppedRemoval, AnItemStoppedAtAnErrorLeavesTheNextOfItsSessionWhole) {
    build();
    const fs::path first = tree.path("parent/first");
    for (const char* file : {"first/x", "first/y/z"}) tree.file(std::string("parent/") + file, 7);
    const SafeRemover::Manifest firstManifest = testing::recordManifest(first);
    RemovalStats stats;
    {
        RemovalSession session;
        {
            const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
                if (step == RemovalStepTestHook::Step::remove && relativePath == "x") {
                    throw FileSystemError::posix(relativePath, EIO);
                }
            });
            EXPECT_ANY_THROW(SafeRemover::removePermanently(first, lstatIdentity(first), firstManifest, tree.path(),
                                                            nullptr, &session));
        }
        stats = SafeRemover::removePermanently(item(), lstatIdentity(item()), manifest, tree.path(), nullptr, &session);
    }
    EXPECT_EQ(stats.keptUnreviewed, 0);
    EXPECT_FALSE(fs::exists(item()));
    const std::string x = first / "x";
    EXPECT_EQ(RemovalRecovery::takeOutcomes(), (std::vector<RecoveredEntry>{{x, true, {}}}));
    // Whether y/z went before the error depends on the folder's listing order (tmpfs lists it
    // before x): either way it is gone as reviewed or still in place.
    expectRemovedAsReviewedOrInPlace(first, firstManifest);
    EXPECT_EQ(strays({"first"}), std::vector<std::string>{});
}

// A run removes items in many folders through one session: the staging folders it keeps, each
// holding descriptors and a locked record, stay few, however many folders the run goes through.
TEST_F(StoppedRemoval, ASessionKeepsFewStagingFoldersOverManyFolders) {
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    constexpr int folders = 64;
    for (int folder = 0; folder < folders; ++folder) tree.file(fmt::format("many/{}/item", folder), 3);
    const auto before = openDescriptors();
    RemovalSession session;
    for (int folder = 0; folder < folders; ++folder) {
        const fs::path file = tree.path(fmt::format("many/{}/item", folder));
        SafeRemover::removePermanently(file, lstatIdentity(file), std::nullopt, tree.path(), nullptr, &session);
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_LT(openDescriptors() - before, 40);
    int kept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree.path("many"))) {
        if (isStagingFolderName(entry.path().filename().string())) ++kept;
    }
    EXPECT_LE(kept, 8);
}

TEST_F(StoppedRemoval, ARemovalInTheSameFolderRecoversFirstAndSaysWhatItDid) {
    // Killed with "changed", saved again, in the staging folder, right before it is moved back;
    // then with a reviewed file in it, right before it is removed there.
    struct Case {
        RemovalStepTestHook::Step step;
        std::string relativePath;
        RecoveredEntry expected;
    };
    const std::string itemPath = item();
    const std::vector<Case> cases{
        {RemovalStepTestHook::Step::moveBack, "changed", {itemPath + "/changed", false, itemPath + "/changed"}},
        {RemovalStepTestHook::Step::remove, "b/c", {itemPath + "/b/c", true, ""}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.relativePath);
        build();
        removeKilledBefore(each.step, each.relativePath);
        const fs::path other = tree.file("parent/other", 3);
        SafeRemover::removePermanently(other, lstatIdentity(other), std::nullopt, tree.path());
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{each.expected});
        EXPECT_EQ(strays(), std::vector<std::string>{});
        expectRemovedAsReviewedOrInPlace();
    }
}

TEST_F(StoppedRemoval, ARecordWhoseParentIsNotThereNowIsKeptForALaterStart) {
    // Killed with "changed", saved again, in the staging folder. Until the parent it was made in
    // is back where it was, recovery keeps the record and the saved file stays where it is.
    const fs::path parent = tree.path("parent");
    const fs::path moved = tree.path("moved");
    struct Case {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    };
    const std::vector<Case> cases{
        {"renamed", [&] { fs::rename(parent, moved); }, [&] { fs::rename(moved, parent); }},
        {"another folder in its place",
         [&] {
             fs::rename(parent, moved);
             fs::create_directory(parent);
         },
         [&] {
             fs::remove(parent);
             fs::rename(moved, parent);
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        build();
        removeKilledBefore(RemovalStepTestHook::Step::moveBack, "changed");
        each.away();
        RemovalRecovery::recoverAll();
        RemovalRecovery::recoverAll();
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{});
        each.back();
        ASSERT_EQ(strays().size(), 2u) << "the staging folder and its record";
        RemovalRecovery::recoverAll();
        const std::string changed = item() / "changed";
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), (std::vector<RecoveredEntry>{{changed, false, changed}}));
        EXPECT_EQ(strays(), std::vector<std::string>{});
        expectRemovedAsReviewedOrInPlace();
    }
}

TEST_F(StoppedRemoval, ARecordWaitsForItsVolumeToComeBack) {
    // The parent is a volume of its own; unmounted, its mount point is an empty folder of another
    // volume, where the staging folder is missing but not gone.
    const PrivateMount volume = PrivateMount::smallVolume(tree.folder("volume"));
    if (!volume.mounted()) GTEST_SKIP() << "this machine does not allow mounting a small volume";
    const fs::path parent = tree.folder("parent");
    {
        const PrivateMount shown = PrivateMount::binding(tree.path("volume"), parent);
        ASSERT_TRUE(shown.mounted());
        build();
        removeKilledBefore(RemovalStepTestHook::Step::moveBack, "changed");
    }
    RemovalRecovery::recoverAll();
    EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{});
    EXPECT_EQ(strays().size(), 1u) << "the record";
    const PrivateMount shown = PrivateMount::binding(tree.path("volume"), parent);
    ASSERT_TRUE(shown.mounted());
    RemovalRecovery::recoverAll();
    const std::string changed = item() / "changed";
    EXPECT_EQ(RemovalRecovery::takeOutcomes(), (std::vector<RecoveredEntry>{{changed, false, changed}}));
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

// Where a note's texts start after the header: past its length's 16 hex digits.
constexpr std::size_t lengthOfNoteStart = 16 + 3;

// The texts of the header of the one record in `records` and what follows them, to be written
// back changed, as a record that says other things of its place.
struct RecordTexts {
    fs::path file;
    std::vector<std::string> header;  // the tag, the place's four texts and its identities
    std::string rest;                 // the note

    static RecordTexts of(const fs::path& records, std::size_t headerTexts) {
        RecordTexts texts;
        for (const auto& entry : fs::directory_iterator(records)) {
            if (isStagingFolderName(entry.path().filename().string())) texts.file = entry.path();
        }
        std::stringstream bytes;
        bytes << std::ifstream(texts.file, std::ios::binary).rdbuf();
        const std::string all = bytes.str();
        std::size_t at = 0;
        for (std::size_t index = 0; index < headerTexts; ++index) {
            const std::size_t nul = all.find('\0', at);
            texts.header.push_back(all.substr(at, nul - at));
            at = nul + 1;
        }
        texts.rest = all.substr(at);
        return texts;
    }

    void write() const {
        std::string bytes;
        for (const std::string& text : header) bytes += text + '\0';
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes + rest;
    }

    // The note as a record of the forms before writes it: without the name of its item.
    void dropNotedItem() {
        const std::size_t length = std::stoull(rest.substr(0, 16), nullptr, 16);
        const std::size_t item = rest.find('\0', 16) + 1 - 16;
        rest = fmt::format("{:016x}", length - item) + rest.substr(16 + item);
    }
};

TEST_F(StoppedRemoval, ARecordWhoseVolumeCameBackUnderAnotherDeviceNumberIsRecovered) {
    // The parent's volume is mounted again under another device number, as a loop image or a USB
    // drive is: the record names the device it had. The parent is known by what stays.
    struct Case {
        const char* name;
        bool fileSystemIdKept;
        std::function<void(const fs::path& staging)> change;
        bool recovered;
    };
    const auto asMade = [](const fs::path&) {};
    const std::vector<Case> cases{
        {"its file system's id", true, asMade, true},
        {"its staging folder as made", false, asMade, true},
        {"another folder under the staging folder's name", false,
         [](const fs::path& staging) {
             fs::rename(staging, staging.string() + "-aside");
             fs::create_directory(staging);
             fs::permissions(staging, fs::perms::owner_all);
         },
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        build();
        removeKilledBefore(RemovalStepTestHook::Step::moveBack, "changed");
        RecordTexts record = RecordTexts::of(tree.path("records"), 7);
        unsigned long long device = 0, inode = 0, fileSystemId = 0;
        ASSERT_EQ(std::sscanf(record.header[5].c_str(), "%llu %llu %llu", &device, &inode, &fileSystemId), 3);
        ASSERT_NE(fileSystemId, 0u) << "this file system gives its id";
        record.header[5] = fmt::format("{} {} {}", device + 1, inode, each.fileSystemIdKept ? fileSystemId : 0);
        record.write();
        const fs::path staging = tree.path("parent") / record.file.filename();
        each.change(staging);
        RemovalRecovery::recoverAll();
        const std::string changed = item() / "changed";
        const std::vector<RecoveredEntry> putBack{{changed, false, changed}};
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), each.recovered ? putBack : std::vector<RecoveredEntry>{});
        EXPECT_EQ(fs::exists(record.file), !each.recovered);
        if (!each.recovered) {
            fs::remove_all(staging);
            fs::rename(staging.string() + "-aside", staging);
            fs::remove(record.file);
            RemovalRecovery::takeLeft();
        }
    }
}

TEST_F(StoppedRemoval, ARecordOfAFormBeforeIsRecovered) {
    // The third form was written before notes named their item: what they name is of the place's
    // item. The second, before records knew the file system and the staging folder: the device
    // and inode alone; the first, with no identity of the parent. Killed with "changed" in the
    // staging folder, it is put back; with the reviewed "a" there, it goes as the note says.
    const std::string changed = item() / "changed";
    const std::string a = item() / "a";
    const struct {
        RemovalStepTestHook::Step stop;
        std::string stopPath;
        RecoveredEntry recovered;
    } stops[] = {{RemovalStepTestHook::Step::moveBack, "changed", {changed, false, changed}},
                 {RemovalStepTestHook::Step::remove, "a", {a, true, {}}}};
    for (const int form : {3, 2, 1}) {
        for (const auto& [stop, stopPath, recovered] : stops) {
            SCOPED_TRACE("form " + std::to_string(form) + ", killed at " + stopPath);
            build();
            removeKilledBefore(stop, stopPath);
            RecordTexts record = RecordTexts::of(tree.path("records"), 7);
            record.header[0] = "quillmoor removal record " + std::to_string(form);
            if (form <= 2) {
                record.header[5] = record.header[5].substr(0, record.header[5].rfind(' '));
                record.header.pop_back();
            }
            if (form == 1) record.header.pop_back();
            record.dropNotedItem();
            record.write();
            RemovalRecovery::recoverAll();
            EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{recovered});
            EXPECT_EQ(strays(), std::vector<std::string>{});
            expectRemovedAsReviewedOrInPlace();
        }
    }
}

TEST_F(StoppedRemoval, ARecordThatCannotBeActedOnIsToldOnceWithWhereItsRemovalLeftWhatItHeld) {
    // Killed with "changed", saved again, in the staging folder; then the record or its parent is
    // changed so that recovery cannot act on it. It is kept, and where to look is told once.
    struct Case {
        const char* name;
        std::function<void(const RecordTexts& record)> change;
        bool toldAsRecord;  // the record itself, since it cannot say where its folder is
    };
    const std::vector<Case> cases{
        {"cut in its header", [](const RecordTexts& record) { fs::resize_file(record.file, 40); }, true},
        {"garbled",
         [](const RecordTexts& record) {
             RecordTexts garbled = record;
             garbled.header[0] = "quillmoor removal record ?";
             garbled.write();
         },
         true},
        {"replaced by a link",
         [](const RecordTexts& record) {
             fs::rename(record.file, record.file.string() + "-aside");
             fs::create_symlink(record.file.string() + "-aside", record.file);
         },
         true},
        {"left readable by all",
         [](const RecordTexts& record) { fs::permissions(record.file, fs::perms::others_read, fs::perm_options::add); },
         true},
        {"its note cut",
         [](const RecordTexts& record) {
             RecordTexts cut = record;
             cut.rest.resize(lengthOfNoteStart);
             cut.write();
         },
         false},
        {"its parent renamed", [&](const RecordTexts&) { fs::rename(tree.path("parent"), tree.path("moved")); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        build();
        removeKilledBefore(RemovalStepTestHook::Step::moveBack, "changed");
        const RecordTexts record = RecordTexts::of(tree.path("records"), 7);
        const fs::path staging = tree.path("parent") / record.file.filename();
        each.change(record);
        RemovalRecovery::recoverAll();
        RemovalRecovery::recoverAll();
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{});
        EXPECT_EQ(RemovalRecovery::takeLeft(),
                  std::vector<std::string>{each.toldAsRecord ? record.file.string() : staging.string()});
        if (fs::exists(tree.path("moved"))) fs::rename(tree.path("moved"), tree.path("parent"));
        EXPECT_FALSE(fs::is_empty(staging)) << "left as it was";
        fs::remove_all(staging);
        fs::remove(record.file);
        fs::remove(record.file.string() + "-aside");
    }
}

// The record of a removal killed in "parent" is there under its staging folder's name but cannot
// be used, or names another parent: the staging folder counts as no record's, and is told of beside
// the next item removed there. Each test looks into "parent" once, as a process does.
TEST_F(StoppedRemoval, AStagingFolderWhoseRecordCannotBeUsedIsToldOfAsNoRecords) {
    build();
    removeKilledBefore(RemovalStepTestHook::Step::moveBack, "changed");
    const RecordTexts record = RecordTexts::of(tree.path("records"), 7);
    fs::permissions(record.file, fs::perms::others_read, fs::perm_options::add);
    const fs::path other = tree.file("parent/other", 3);
    SafeRemover::removePermanently(other, lstatIdentity(other), std::nullopt, tree.path());
    EXPECT_EQ(RemovalRecovery::takeLeft(), (std::vector<std::string>{
                                               record.file.string(),
                                               (tree.path("parent") / record.file.filename()).string(),
                                           }));
}

TEST_F(StoppedRemoval, AStagingFolderWhoseRecordNamesAnotherParentIsToldOfAsNoRecords) {
    build();
    removeKilledBefore(RemovalStepTestHook::Step::moveBack, "changed");
    RecordTexts record = RecordTexts::of(tree.path("records"), 7);
    record.header[1] = tree.path("elsewhere").string();
    record.write();
    const fs::path other = tree.file("parent/other", 3);
    SafeRemover::removePermanently(other, lstatIdentity(other), std::nullopt, tree.path());
    EXPECT_EQ(RemovalRecovery::takeLeft(),
              std::vector<std::string>{(tree.path("parent") / record.file.filename()).string()});
}

// Killed after its record was made and before its staging folder was, or after the folder was
// removed and before the record was: the record names a folder missing from the very parent it
// was made in, so it is done with; nothing of the item is touched.
TEST_F(StoppedRemoval, ARecordWithoutItsStagingFolderIsDiscarded) {
    build();
    struct stat parent {};
    ASSERT_EQ(::stat(tree.path("parent").c_str(), &parent), 0);
    {
        const auto record =
            RemovalRecord::create({tree.path("parent"), tree.path(), "item", ".quillmoor-removal-00000000000000dd",
                                   parent.st_dev, parent.st_ino});
        ASSERT_TRUE(record.has_value());
    }
    ASSERT_EQ(strays().size(), 1u) << "the record";
    RemovalRecovery::recoverAll();
    EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{});
    EXPECT_EQ(strays(), std::vector<std::string>{});
    expectRemovedAsReviewedOrInPlace();
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(item()), {}) + 1, std::ssize(manifest)) << "all of it";
}

TEST_F(StoppedRemoval, AStagingFolderNoRecordNamesIsReportedOnce) {
    build();
    const fs::path unrecorded = tree.folder("parent/.quillmoor-removal-00000000000000aa");
    tree.file("parent/.quillmoor-removal-00000000000000aa/5", 3);
    for (const char* name : {"one", "two"}) {
        const fs::path other = tree.file(std::string("parent/") + name, 3);
        SafeRemover::removePermanently(other, lstatIdentity(other), std::nullopt, tree.path());
    }
    EXPECT_EQ(RemovalRecovery::takeLeft(), std::vector<std::string>{unrecorded.string()});
    EXPECT_TRUE(fs::exists(unrecorded / "5")) << "left as it is";
}

// A stopped removal of an entry named in other bytes inside the item: recovery removes it as
// reviewed or puts it back under its exact name, and tells of it in UTF-8, as reports are.
TEST_F(StoppedRemoval, AnEntryNamedInOtherBytesIsRecoveredExactlyAndToldOfInUtf8) {
    const std::string staging = ".quillmoor-removal-00000000000000dd";
    const std::string told = item().string() + "/bad\uFFFD";
    const struct {
        const char* name;
        bool changedSinceReview;
        RecoveredEntry expected;
    } cases[] = {
        {"as reviewed", false, {told, true, ""}},
        {"changed since", true, {told, false, told}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        build();
        const fs::path entry = tree.file("parent/item/bad\xff", 12);
        const FileIdentity reviewed = lstatIdentity(entry);
        {
            std::optional<RemovalRecord> record = RemovalRecord::create({tree.path("parent"), "/", "item", staging});
            ASSERT_TRUE(record.has_value());
            fs::permissions(tree.folder("parent/" + staging), fs::perms::owner_all);
            ASSERT_EQ(record->note({"0", "bad\xff", reviewed}), 0);
            fs::rename(entry, tree.path("parent/" + staging + "/0"));
        }
        if (each.changedSinceReview) std::ofstream(tree.path("parent/" + staging + "/0"), std::ios::app) << "saved";
        RemovalRecovery::recoverAll();
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{each.expected});
        EXPECT_EQ(fs::exists(entry), each.changedSinceReview);
        EXPECT_EQ(strays(), std::vector<std::string>{});
    }
}

TEST_F(StoppedRemoval, PlantedRecordsAreRefused) {
    // Each planted record names a folder of the user's, owner-only, as a staging folder and its
    // file as the entry it was removing; followed, it would remove the file or move it out.
    struct Case {
        const char* name;
        std::string folder;  // the folder named as the staging folder, in the parent
        RemovalRecord::Place place;
        RemovalRecord::Entry entry;
        std::function<void(const fs::path& record)> plant;
    };
    const std::string parent = tree.path("parent");
    const std::string staging = ".quillmoor-removal-00000000000000bb";
    const auto asIs = [](const fs::path&) {};
    const std::vector<Case> cases{
        {"readable by all",
         staging,
         {parent, "/", "item", staging},
         {"keys", "", {}},
         [](const fs::path& record) { fs::permissions(record, fs::perms::owner_read | fs::perms::others_read); }},
        {"of another owner",
         staging,
         {parent, "/", "item", staging},
         {"keys", "", {}},
         [](const fs::path& record) { ::chown(record.c_str(), 65534, 65534); }},
        {"naming a folder that is no staging folder",
         "Keychains",
         {parent, "/", "item", "Keychains"},
         {"keys", "", {}},
         asIs},
        {"naming another staging folder",
         ".quillmoor-removal-00000000000000cc",
         {parent, "/", "item", ".quillmoor-removal-00000000000000cc"},
         {"keys", "", {}},
         asIs},
        {"with an item name that leads up", staging, {parent, "/", "..", staging}, {"keys", "moved", {}}, asIs},
        {"with a noted path that leads up", staging, {parent, "/", "item", staging}, {"keys", "../../moved", {}}, asIs},
        {"with a parent not in normal form",
         staging,
         {parent + "/../parent", "/", "item", staging},
         {"keys", "", {}},
         asIs},
    };
    for (Case each : cases) {
        SCOPED_TRACE(each.name);
        build();
        const fs::path folder = tree.folder("parent/" + each.folder);
        fs::permissions(folder, fs::perms::owner_all);
        const fs::path keys = tree.file("parent/" + each.folder + "/keys", 7);
        each.entry.reviewed = lstatIdentity(keys);
        {
            std::optional<RemovalRecord> record = RemovalRecord::create(each.place);
            ASSERT_TRUE(record.has_value());
            ASSERT_EQ(record->note(each.entry), 0);
        }
        // Every record sits under a staging name, as recovery looks for them.
        const fs::path planted = tree.path("records") / each.place.stagingName;
        if (each.place.stagingName != staging) fs::rename(planted, tree.path("records") / staging);
        each.plant(tree.path("records") / staging);
        RemovalRecovery::recoverAll();
        EXPECT_EQ(RemovalRecovery::takeOutcomes(), std::vector<RecoveredEntry>{});
        EXPECT_TRUE(fs::exists(keys));
        fs::remove_all(tree.path("records") / staging);
    }
}

// The identity a note keeps reads back as it was noted, whatever its birth time: a negative
// one read back as none would let recovery take another item made under the same inode for it.
TEST_F(StoppedRemoval, ANotedIdentityReadsBackAsNoted) {
    build();
    const std::vector<OptionalSeconds> birthTimes{std::nullopt, 1.5, -1.5, -0.0, 1e300, 1767000000.123456789, 4.9e-324};
    for (std::size_t index = 0; index < birthTimes.size(); ++index) {
        SCOPED_TRACE(index);
        // What a note keeps of an identity.
        const FileIdentity noted{.device = 5,
                                 .inode = 7,
                                 .size = 12,
                                 .modificationTime = -2.25,
                                 .linkCount = 2,
                                 .fileType = FileType::directory,
                                 .birthTime = birthTimes[index]};
        const std::string name = fmt::format(".quillmoor-removal-{:016x}", index);
        std::optional<RemovalRecord> record = RemovalRecord::create({tree.path("parent"), tree.path(), "item", name});
        ASSERT_TRUE(record.has_value());
        ASSERT_EQ(record->note({"staged", "", noted}), 0);
        const auto entries = record->entries();
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1u);
        const auto& entry = entries->front();
        EXPECT_EQ(entry.reviewed, noted);
        if (noted.birthTime && entry.reviewed.birthTime) {
            EXPECT_EQ(std::signbit(*entry.reviewed.birthTime), std::signbit(*noted.birthTime));
        }
        record->discard();
    }
}

TEST_F(StoppedRemoval, ARecordBeingMadeIsNeverTakenForAStoppedOne) {
    // Recovery keeps running beside removals starting: it must neither take a record being made
    // (it would find no place in it and discard it) nor keep one from being locked.
    build();
    std::atomic<bool> making = true;
    std::thread recovering([&] {
        while (making) RemovalRecovery::recoverAll();
    });
    int lost = 0;
    for (unsigned index = 0; index < 2000; ++index) {
        char name[64];
        std::snprintf(name, sizeof name, ".quillmoor-removal-%016x", index);
        try {
            std::optional<RemovalRecord> record =
                RemovalRecord::create({tree.path("parent"), tree.path(), "item", name});
            if (!fs::exists(tree.path("records") / name)) ++lost;
            if (record) record->discard();
        } catch (const FileSystemError&) {
            ++lost;
        }
    }
    making = false;
    recovering.join();
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm
