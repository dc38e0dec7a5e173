#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalStepTestHook.h"
#include "core/removal/SafeRemover.h"
#include "support/FixtureTree.h"
#include "tests/core/removal/ManifestRecorder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::present;

// Every window is tried, so a few entries of each kind show every kind of window.
constexpr int filesPerFolder = 4;
constexpr int documents = 4;

// Runs `removal` with `act` done in one window where another process could change the tree:
// window 0 is before the removal starts, window k just before its k-th step that acts on an entry
// by name. Returns false when the removal had fewer steps, so `act` never ran.
bool removeActingInWindow(int window, const std::function<void()>& act, const std::function<void()>& removal) {
    if (window == 0) act();
    int steps = 0;
    // Removing in the staging folder is no window: nobody else reaches that folder.
    const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string&) {
        if (step != RemovalStepTestHook::Step::remove && ++steps == window) act();
    });
    removal();
    return steps >= window;
}

// Runs `scenario(window)`, which builds a fresh fixture and calls removeActingInWindow, for every
// window of its removal, one after another, and stops at the first failure. Returns the number of
// windows that were acted in, or -1 after a failure.
int inEveryWindow(const std::function<bool(int window)>& scenario) {
    int window = 0;
    while (scenario(window)) {
        if (::testing::Test::HasFailure()) return -1;
        ++window;
    }
    return ::testing::Test::HasFailure() ? -1 : window;
}

// Exchanges two names atomically (when both still exist): a reviewed folder and a link to a
// folder outside the item, or a file and a folder, trade places.
void exchange(const fs::path& first, const fs::path& second) {
    ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
}

void removeIgnoringRefusals(const fs::path& item, const FileIdentity& identity,
                            const std::optional<SafeRemover::Manifest>& manifest, const fs::path& trustedRoot) {
    try {
        SafeRemover::removePermanently(item, identity, manifest, trustedRoot);
    } catch (const FileSystemError&) {
        // A refusal is a correct answer to a swapped folder.
    } catch (const PartialRemovalError&) {
    }
}

bool isLinked(const FileDescriptor& opened) {
    struct stat status {};
    return ::fstat(opened.get(), &status) == 0 && status.st_nlink > 0;
}

// The files outside are hard links of the reviewed files, so their identities match the review
// exactly: only the refusal to follow a link keeps them from being removed.
TEST(SafeRemoverRace, AReviewedFolderSwappedForALinkNeverLeadsOutsideTheItem) {
    const int windows = inEveryWindow([](int window) {
        testing::FixtureTree tree;
        for (int i = 0; i < filesPerFolder; ++i) {
            const std::string name = fmt::format("f{}", i);
            tree.file("item/keep/" + name, 100);
            tree.file("item/swapped/" + name, 100);
            tree.hardLink("outside/" + name, "item/swapped/" + name);
        }
        const auto item = tree.path("item");
        const auto identity = lstatIdentity(item);
        const auto manifest = testing::recordManifest(item);
        tree.symlink("item/link", "../outside");
        const bool acted = removeActingInWindow(
            window, [&] { exchange(tree.path("item/swapped"), tree.path("item/link")); },
            [&] { removeIgnoringRefusals(item, identity, manifest, tree.path()); });
        for (int i = 0; i < filesPerFolder; ++i) {
            EXPECT_TRUE(fs::exists(tree.path("outside/f" + std::to_string(i)))) << "window " << window;
        }
        return acted;
    });
    if (windows >= 0) {
        EXPECT_GT(windows, 2 * filesPerFolder);
    }
}

// The folder above the item is swapped for a link to a folder that holds a hard link of the item
// under the same name: a removal that resolved the parent by path would delete that other name.
TEST(SafeRemoverRace, AParentFolderSwappedForALinkNeverLeadsOutside) {
    const int windows = inEveryWindow([](int window) {
        testing::FixtureTree tree;
        tree.file("root/parent/item", 100);
        tree.hardLink("outside/parent/item", "root/parent/item");
        const auto item = tree.path("root/parent/item");
        const auto identity = lstatIdentity(item);
        tree.symlink("root/link", "../outside/parent");
        const bool acted = removeActingInWindow(
            window, [&] { exchange(tree.path("root/parent"), tree.path("root/link")); },
            [&] { removeIgnoringRefusals(item, identity, std::nullopt, tree.path("root")); });
        EXPECT_TRUE(fs::exists(tree.path("outside/parent/item"))) << "window " << window;
        return acted;
    });
    if (windows >= 0) {
        EXPECT_EQ(windows, 2);  // before the removal, and before the item is moved
    }
}

// The item "item" of the tree, with `filesPerFolder` files beside what the test put in it, as
// reviewed now.
struct Reviewed {
    fs::path item;
    FileIdentity identity;
    SafeRemover::Manifest manifest;
};

Reviewed reviewWithFiles(testing::FixtureTree& tree) {
    for (int i = 0; i < filesPerFolder; ++i) tree.file("item/f" + std::to_string(i), 10);
    const auto item = tree.path("item");
    return {item, lstatIdentity(item), testing::recordManifest(item)};
}

// Saves a new version of a document the usual way: written to a temporary file and renamed over
// the old one. The version stays open, so whether it was removed shows afterwards.
FileDescriptor saveNewVersion(const fs::path& document) {
    const fs::path temporary = document.string() + ".saving";
    FileDescriptor version(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    EXPECT_TRUE(version.isOpen());
    EXPECT_EQ(::rename(temporary.c_str(), document.c_str()), 0) << document;
    return version;
}

// In every window, each document gets a new version; whether the removal had examined the old
// one already or not, the new version is never removed.
TEST(SafeRemoverRace, ANewVersionSavedDuringRemovalIsNeverRemoved) {
    const int windows = inEveryWindow([](int window) {
        testing::FixtureTree tree;
        for (int i = 0; i < documents; ++i) tree.file("item/document" + std::to_string(i), 10);
        const auto reviewed = reviewWithFiles(tree);
        std::vector<FileDescriptor> saved;
        const bool acted = removeActingInWindow(
            window,
            [&] {
                for (int i = 0; i < documents; ++i)
                    saved.push_back(saveNewVersion(reviewed.item / ("document" + std::to_string(i))));
            },
            [&] { removeIgnoringRefusals(reviewed.item, reviewed.identity, reviewed.manifest, tree.path()); });
        for (const FileDescriptor& version : saved) EXPECT_TRUE(isLinked(version)) << "window " << window;
        return acted;
    });
    if (windows >= 0) {
        EXPECT_GT(windows, filesPerFolder + documents);
    }
}

// A fresh empty folder is put in place of a reviewed one (a rename replaces an empty folder); it
// stays open, so whether it was removed shows afterwards.
TEST(SafeRemoverRace, AnUnreviewedEmptyFolderPutInPlaceIsNeverRemoved) {
    const int windows = inEveryWindow([](int window) {
        testing::FixtureTree tree;
        tree.folder("item/empty");
        const auto reviewed = reviewWithFiles(tree);
        FileDescriptor fresh;
        const bool acted = removeActingInWindow(
            window,
            [&] {
                const fs::path made = tree.folder("fresh");
                fresh = FileDescriptor(::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                EXPECT_EQ(::rename(made.c_str(), tree.path("item/empty").c_str()), 0);
            },
            [&] { removeIgnoringRefusals(reviewed.item, reviewed.identity, reviewed.manifest, tree.path()); });
        if (acted) {
            EXPECT_TRUE(isLinked(fresh)) << "window " << window;
        }
        return acted;
    });
    if (windows >= 0) {
        EXPECT_GT(windows, filesPerFolder + 1);
    }
}

// A reviewed file and a reviewed folder trade names: whichever the removal meets where it
// expected the other is kept, and the removal never stops for it.
TEST(SafeRemoverRace, AFileAndAFolderTradingPlacesAreKeptAndRemovalGoesOn) {
    const int windows = inEveryWindow([](int window) {
        testing::FixtureTree tree;
        tree.file("item/file", 10);
        tree.folder("item/folder");
        const auto reviewed = reviewWithFiles(tree);
        bool acted = false;
        EXPECT_NO_THROW(acted = removeActingInWindow(
                            window, [&] { exchange(tree.path("item/file"), tree.path("item/folder")); },
                            [&] {
                                SafeRemover::removePermanently(reviewed.item, reviewed.identity, reviewed.manifest,
                                                               tree.path());
                            }))
            << "window " << window;
        return acted;
    });
    if (windows >= 0) {
        EXPECT_GT(windows, filesPerFolder + 2);
    }
}

// Drops, for the calling thread only, the rights to read and enter any folder whatever its mode,
// so that even as root this thread meets a folder it may not open.
void dropFolderAccessRights() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
}

// A reviewed folder swapped for a new one the removal may not open is kept like any other swap:
// the removal goes on with the rest instead of stopping at it.
TEST(SafeRemoverRace, AFolderSwappedForOneThatCannotBeOpenedIsKeptAndRemovalGoesOn) {
    testing::FixtureTree tree;
    tree.file("item/a", 10);
    tree.file("item/sub/inside", 10);
    tree.file("item/z", 10);
    const auto item = tree.path("item");
    const auto manifest = testing::recordManifest(item);
    std::optional<RemovalStats> stats;
    std::string failure;
    // On a thread of its own: the rights dropped go with it.
    std::thread([&] {
        dropFolderAccessRights();
        const RemovalStepTestHook hook([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
            if (step != RemovalStepTestHook::Step::enter || relativePath != "sub") return;
            fs::rename(item / "sub", tree.path("aside"));
            fs::create_directory(item / "sub");
            fs::permissions(item / "sub", fs::perms::none);
        });
        try {
            stats = SafeRemover::removePermanently(item, lstatIdentity(item), manifest, tree.path());
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }).join();
    fs::permissions(item / "sub", fs::perms::owner_all);
    ASSERT_TRUE(stats) << failure;
    EXPECT_EQ(stats->keptUnreviewed, 1);
    EXPECT_EQ(stats->filesRemoved, 2);
    EXPECT_FALSE(present(item / "a"));
    EXPECT_FALSE(present(item / "z"));
    EXPECT_TRUE(present(item / "sub"));
    EXPECT_TRUE(present(tree.path("aside/inside")));
}

// Two app instances remove the same item at once: the second runs whole in each window of the
// first. Between them every reviewed entry is removed exactly once, nothing beside the item is
// touched and no staging folder or record is left.
TEST(SafeRemoverRace, TwoRemovalsOfOneItemRemoveEachEntryOnce) {
    const int windows = inEveryWindow([](int window) {
        testing::FixtureTree tree;
        RemovalRecord::useFolder(tree.path("records"));
        for (const char* file : {"item/a", "item/b/c", "item/b/d", "item/e/f/g", "beside"}) tree.file(file, 10);
        const auto item = tree.path("item");
        const auto identity = lstatIdentity(item);
        const auto manifest = testing::recordManifest(item);
        std::int64_t removed = 0;
        const auto removal = [&] {
            try {
                removed += SafeRemover::removePermanently(item, identity, manifest, tree.path()).entriesRemoved();
            } catch (const PartialRemovalError& error) {
                removed += error.stats().entriesRemoved();
            } catch (const FileSystemError&) {
                // The other removal changed or took the item first.
            }
        };
        const bool acted = removeActingInWindow(
            window, [&] { std::thread(removal).join(); }, removal);
        RemovalRecord::useFolder("");
        EXPECT_EQ(removed, static_cast<std::int64_t>(manifest.size())) << "window " << window;
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(tree.path())) {
            left.push_back(fs::relative(entry.path(), tree.path()).string());
        }
        std::ranges::sort(left);
        // The records folder keeps its spare and the file of the record discarded last, no record.
        EXPECT_EQ(left, (std::vector<std::string>{"beside", "records", "records/reused", "records/spare"}))
            << "window " << window;
        return acted;
    });
    if (windows >= 0) {
        EXPECT_GT(windows, 8);
    }
}

}  // namespace
}  // namespace qm
