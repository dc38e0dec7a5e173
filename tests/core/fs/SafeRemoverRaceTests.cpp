#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "ManifestRecorder.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PartialRemovalError.h"
#include "core/fs/SafeRemover.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr int iterations = 200;
constexpr int filesPerFolder = 20;

// Keeps exchanging two names atomically until stopped: a reviewed folder and a symbolic link to
// a folder outside the item trade places over and over while the removal runs.
class Swapper {
public:
    Swapper(fs::path first, fs::path second) : first_(std::move(first)), second_(std::move(second)), thread_([this] { run(); }) {}
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }

private:
    void run() {
        while (!stop_) {
            ::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE);
        }
    }

    fs::path first_;
    fs::path second_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

void removeIgnoringRefusals(const fs::path& item, const FileIdentity& identity, const std::optional<SafeRemover::Manifest>& manifest,
                            const fs::path& trustedRoot) {
    try {
        SafeRemover::removePermanently(item, identity, manifest, trustedRoot);
    } catch (const FileSystemError&) {
        // A refusal is a correct answer to a swapped folder.
    } catch (const PartialRemovalError&) {
    }
}

// The files outside are hard links of the reviewed files, so their identities match the review
// exactly: only the refusal to follow a link keeps them from being removed.
TEST(SafeRemoverRace, AReviewedFolderSwappedForALinkNeverLeadsOutsideTheItem) {
    for (int iteration = 0; iteration < iterations; ++iteration) {
        testing::FixtureTree tree;
        for (int i = 0; i < filesPerFolder; ++i) {
            const std::string name = "f" + std::to_string(i);
            tree.file("item/keep/" + name, 100);
            tree.file("item/swapped/" + name, 100);
            tree.hardLink("outside/" + name, "item/swapped/" + name);
        }
        const auto item = tree.path("item");
        const auto identity = FileIdentity::lstat(item);
        const auto manifest = testing::recordManifest(item);
        tree.symlink("item/link", "../outside");
        {
            const Swapper swapper(tree.path("item/swapped"), tree.path("item/link"));
            removeIgnoringRefusals(item, identity, manifest, tree.path());
        }
        for (int i = 0; i < filesPerFolder; ++i) {
            ASSERT_TRUE(fs::exists(tree.path("outside/f" + std::to_string(i)))) << "iteration " << iteration;
        }
    }
}

// The folder above the item is swapped for a link to a folder that holds a hard link of the item
// under the same name: a removal that resolved the parent by path would delete that other name.
TEST(SafeRemoverRace, AParentFolderSwappedForALinkNeverLeadsOutside) {
    for (int iteration = 0; iteration < iterations; ++iteration) {
        testing::FixtureTree tree;
        tree.file("root/parent/item", 100);
        tree.hardLink("outside/parent/item", "root/parent/item");
        const auto item = tree.path("root/parent/item");
        const auto identity = FileIdentity::lstat(item);
        tree.symlink("root/link", "../outside/parent");
        {
            const Swapper swapper(tree.path("root/parent"), tree.path("root/link"));
            removeIgnoringRefusals(item, identity, std::nullopt, tree.path("root"));
        }
        ASSERT_TRUE(fs::exists(tree.path("outside/parent/item"))) << "iteration " << iteration;
    }
}

}  // namespace
}  // namespace qm
