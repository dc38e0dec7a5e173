#include <fcntl.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
constexpr int savers = 4;
// A save lands between a check and the removal of one file only now and then.
constexpr int savingIterations = 600;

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
// temporary file and renamed over the old one. The folder is watched: once a version was saved,
// the document's name may be replaced by the next save or moved away to be checked, but never
// deleted in place.
class Saver {
public:
    Saver(const fs::path& folder, std::string name)
        : watch_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
          document_(folder / name),
          name_(std::move(name)) {
        ::inotify_add_watch(watch_.get(), folder.c_str(), IN_DELETE | IN_MOVED_TO);
        thread_ = std::thread([this] { run(); });
    }
    ~Saver() { stop(); }

    // Stops saving; true when no saved version was deleted by name in the folder.
    bool stop() {
        if (!stop_.exchange(true)) thread_.join();
        bool saved = false;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; (length = ::read(watch_.get(), buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->len == 0 || name_ != event->name) continue;
                if ((event->mask & IN_MOVED_TO) != 0) saved = true;
                if ((event->mask & IN_DELETE) != 0 && saved) return false;
            }
        }
        return true;
    }

private:
    void run() {
        const fs::path temporary = document_.string() + ".saving";
        while (!stop_) {
            FileDescriptor version(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            if (!version.isOpen() || ::rename(temporary.c_str(), document_.c_str()) != 0) return;
        }
    }

    FileDescriptor watch_;
    fs::path document_;
    std::string name_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(SafeRemoverRace, ANewVersionSavedDuringRemovalIsNeverRemoved) {
    for (int iteration = 0; iteration < savingIterations; ++iteration) {
        testing::FixtureTree tree;
        for (int i = 0; i < savers; ++i) tree.file("item/document" + std::to_string(i), 10);
        const auto reviewed = reviewWithFiles(tree);
        std::vector<std::unique_ptr<Saver>> running;
        for (int i = 0; i < savers; ++i) running.push_back(std::make_unique<Saver>(reviewed.item, "document" + std::to_string(i)));
        removeIgnoringRefusals(reviewed.item, reviewed.identity, reviewed.manifest, tree.path());
        for (const auto& saver : running) ASSERT_TRUE(saver->stop()) << "iteration " << iteration;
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
