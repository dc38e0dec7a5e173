#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "ManifestRecorder.h"
#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"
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
        const auto identity = lstatIdentity(item);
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
        const auto identity = lstatIdentity(item);
        tree.symlink("root/link", "../outside/parent");
        {
            const Swapper swapper(tree.path("root/parent"), tree.path("root/link"));
            removeIgnoringRefusals(item, identity, std::nullopt, tree.path("root"));
        }
        ASSERT_TRUE(fs::exists(tree.path("outside/parent/item"))) << "iteration " << iteration;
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

// Saves a document the usual way, over and over while it runs: a new version is written to a
// temporary file and renamed over the old one. Each version keeps a second name outside the
// item, so a version whose name in the item was removed by anyone but the next save shows up as
// a link count of 1 before that save.
class Saver {
public:
    Saver(fs::path document, fs::path versions)
        : document_(std::move(document)), versions_(std::move(versions)), thread_([this] { run(); }) {}
    ~Saver() { stop(); }

    // Stops saving; true when every version lived until the next one replaced it.
    bool stop() {
        if (!stop_.exchange(true)) thread_.join();
        return !lost_ && (latest_.empty() || linkCount(latest_) == 2);
    }

private:
    static nlink_t linkCount(const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_nlink : 0;
    }

    void run() {
        const fs::path temporary = document_.string() + ".saving";
        for (int version = 1; !stop_; ++version) {
            const fs::path kept = versions_ / std::to_string(version);
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) return;  // the item's folder went
            const std::string content(static_cast<std::size_t>(version % 7 + 1), 'v');
            const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
            ::close(fd);
            if (!written || ::link(temporary.c_str(), kept.c_str()) != 0) return;
            if (!latest_.empty() && linkCount(latest_) != 2) lost_ = true;
            if (::rename(temporary.c_str(), document_.c_str()) != 0) return;
            latest_ = kept;
        }
    }

    fs::path document_;
    fs::path versions_;
    fs::path latest_;
    bool lost_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(SafeRemoverRace, ANewVersionSavedDuringRemovalIsNeverRemoved) {
    for (int iteration = 0; iteration < iterations; ++iteration) {
        testing::FixtureTree tree;
        tree.file("item/document", 10);
        const auto reviewed = reviewWithFiles(tree);
        Saver saver(tree.path("item/document"), tree.folder("versions"));
        removeIgnoringRefusals(reviewed.item, reviewed.identity, reviewed.manifest, tree.path());
        ASSERT_TRUE(saver.stop()) << "iteration " << iteration;
    }
}

// Keeps putting a fresh empty folder in place of a reviewed one (a rename replaces an empty
// folder); each holds a descriptor open, so a folder removed by anyone but the next
// replacement shows up as having no link left before that replacement.
class FolderReplacer {
public:
    explicit FolderReplacer(fs::path folder) : folder_(std::move(folder)), thread_([this] { run(); }) {}
    ~FolderReplacer() { stop(); }

    bool stop() {
        if (!stop_.exchange(true)) thread_.join();
        return !lost_ && (!latest_.isOpen() || linkCount(latest_.get()) > 0);
    }

private:
    static nlink_t linkCount(int fd) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? status.st_nlink : 0;
    }

    void run() {
        const fs::path fresh = folder_.string() + ".fresh";
        while (!stop_) {
            if (::mkdir(fresh.c_str(), 0755) != 0) return;
            FileDescriptor opened(::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (latest_.isOpen() && linkCount(latest_.get()) == 0) lost_ = true;
            if (::rename(fresh.c_str(), folder_.c_str()) != 0) {
                ::rmdir(fresh.c_str());
                continue;
            }
            latest_ = std::move(opened);
        }
    }

    fs::path folder_;
    FileDescriptor latest_;
    bool lost_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(SafeRemoverRace, AnUnreviewedEmptyFolderPutInPlaceIsNeverRemoved) {
    for (int iteration = 0; iteration < iterations; ++iteration) {
        testing::FixtureTree tree;
        tree.folder("item/empty");
        const auto reviewed = reviewWithFiles(tree);
        FolderReplacer replacer(tree.path("item/empty"));
        removeIgnoringRefusals(reviewed.item, reviewed.identity, reviewed.manifest, tree.path());
        ASSERT_TRUE(replacer.stop()) << "iteration " << iteration;
    }
}

// A reviewed file and a reviewed folder keep trading names: whichever the removal meets where it
// expected the other is kept, and the removal never stops for it.
TEST(SafeRemoverRace, AFileAndAFolderTradingPlacesAreKeptAndRemovalGoesOn) {
    for (int iteration = 0; iteration < iterations; ++iteration) {
        testing::FixtureTree tree;
        tree.file("item/file", 10);
        tree.folder("item/folder");
        const auto reviewed = reviewWithFiles(tree);
        const Swapper swapper(tree.path("item/file"), tree.path("item/folder"));
        ASSERT_NO_THROW(SafeRemover::removePermanently(reviewed.item, reviewed.identity, reviewed.manifest, tree.path()))
            << "iteration " << iteration;
    }
}

}  // namespace
}  // namespace qm
