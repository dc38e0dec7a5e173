#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/StagingFolderName.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/RemovalStepTestHook.h"
#include "core/removal/SafeRemover.h"
#include "core/removal/TrashOwner.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"
#include "support/UnprivilegedChild.h"
#include "support/VolumeFilling.h"
#include "tests/core/removal/ManifestRecorder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::PrivateMount;
using testing::UnprivilegedChild;
using testing::availableBytes;
using testing::build;
using testing::fill;
using testing::kibibyte;
using testing::mebibyte;
using testing::writeFile;

enum class VolumeKind { ext4, tmpfs };

constexpr const char* skipReason = "this machine does not allow mounting a small volume";

// A small volume mounted at "volume", handed to the unprivileged user who fills it (root may use
// blocks a user may not). Skips where this process may not mount or change user.
class SmallVolume : public ::testing::Test {
protected:
    void SetUp() override {
        if (!UnprivilegedChild::dropsPrivileges())
            GTEST_SKIP() << "filling a volume as a regular user needs root to mount";
        volume = tree.folder("volume");
    }

    // Whether the volume is mounted; hands it to the user who fills it.
    bool handedOver(const PrivateMount& mount) const {
        if (!mount.mounted()) return false;
        ::chown(volume.c_str(), UnprivilegedChild::kNobody, UnprivilegedChild::kNobody);
        ::chmod(volume.c_str(), 0755);
        return true;
    }

    // What the volume holds besides the filler files, by name.
    std::vector<std::string> leftOver() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(volume)) {
            const std::string name = entry.path().filename();
            if (!name.starts_with("filler") && name != "lost+found" && name != "records") names.push_back(name);
        }
        return names;
    }

    // The records a records folder on the volume still holds.
    static std::vector<std::string> recordsLeft(const fs::path& records) {
        std::vector<std::string> names;
        if (!fs::exists(records)) return names;
        for (const auto& entry : fs::directory_iterator(records)) {
            if (isStagingFolderName(entry.path().filename().string())) names.push_back(entry.path().filename());
        }
        return names;
    }

    // A small ext4 volume at "volume", where a folder takes room of the volume's.
    PrivateMount ext4Volume() const { return PrivateMount::ext4Image(tree.path("volume.img"), 8 * mebibyte, volume); }

    // As the user who fills it: makes "item" holding the files `names` of 300 KiB each, fills the
    // volume and returns the item's manifest; none when the volume could not be filled.
    std::optional<SafeRemover::Manifest> reviewedItemOnFullVolume(const std::vector<std::string>& names) const {
        fs::create_directories(volume / "item");
        for (const std::string& name : names) build(volume / "item" / name, 300 * kibibyte);
        if (!fill(volume)) return std::nullopt;
        return testing::recordManifest(volume / "item");
    }

    // Runs `body` as the user who fills the volume with the manifest of "item", made of `names`
    // on the volume then filled.
    UnprivilegedChild::Outcome asUserWithItemOnFullVolume(
        const std::vector<std::string>& names,
        const std::function<std::string(const SafeRemover::Manifest&)>& body) const {
        return UnprivilegedChild().run([&] {
            const auto manifest = reviewedItemOnFullVolume(names);
            return manifest ? body(*manifest) : std::string("volume not full");
        });
    }

    // Removes what the volume holds, for the next case.
    void empty() const {
        for (const auto& entry : fs::directory_iterator(volume)) {
            if (entry.path().filename() != "lost+found") fs::remove_all(entry.path());
        }
    }

    testing::FixtureTree tree;
    fs::path volume;
};

// The same, for each kind of volume.
class FullVolume : public SmallVolume, public ::testing::WithParamInterface<VolumeKind> {
protected:
    // The volume of the test's kind at "volume"; mounted() says whether this machine allows it.
    PrivateMount mountVolume() const {
        return GetParam() == VolumeKind::ext4 ? PrivateMount::ext4Image(tree.path("volume.img"), 8 * mebibyte, volume)
                                              : PrivateMount::smallVolume(volume);
    }

    // Runs `body` as the regular user once `make` built the item and the volume was filled. On
    // ext4 a folder can then no longer be made; a tmpfs takes none of its size for folders.
    UnprivilegedChild::Outcome asUserOnFullVolume(const std::function<void()>& make,
                                                  const std::function<std::string()>& body) const {
        return UnprivilegedChild().run([&] {
            make();
            if (!fill(volume) && GetParam() == VolumeKind::ext4) return std::string("volume not full");
            return body();
        });
    }
};

TEST_P(FullVolume, PermanentRemovalFreesTheSpaceOfAFolderAndOfAFile) {
    const PrivateMount mount = mountVolume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    struct Item {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool isFolder;
    };
    const std::vector<Item> items = {
        {"folder",
         [](const fs::path& item) {
             fs::create_directories(item / "sub");
             build(item / "big", 300 * kibibyte);
             build(item / "sub/more", 100 * kibibyte);
             build(item / "sub/empty", 0);
         },
         true},
        {"file", [](const fs::path& item) { build(item, mebibyte); }, false},
    };
    // Records kept on the full volume itself, as the app keeps them in its data folder on the
    // home volume: the folder set while there was room (as at start-up), or made by an earlier
    // run and set only once the volume was full.
    enum class Records { none, setWithRoom, setWhenFull };
    const fs::path records = volume / "records";
    for (const Records kept : {Records::none, Records::setWithRoom, Records::setWhenFull}) {
        for (const Item& each : items) {
            SCOPED_TRACE(std::string(each.name) + ", records " + std::to_string(static_cast<int>(kept)));
            const fs::path item = volume / each.name;
            const auto outcome = asUserOnFullVolume(
                [&] {
                    each.make(item);
                    if (kept == Records::setWithRoom) RemovalRecord::useFolder(records);
                    if (kept == Records::setWhenFull) ::mkdir(records.c_str(), 0700);
                },
                [&] {
                    if (kept == Records::setWhenFull) RemovalRecord::useFolder(records);
                    const auto manifest = each.isFolder ? std::optional(testing::recordManifest(item)) : std::nullopt;
                    const std::uint64_t before = availableBytes(volume);
                    std::string said = "removed";
                    try {
                        const RemovalStats stats =
                            SafeRemover::removePermanently(item, lstatIdentity(item), manifest, volume);
                        said += ", counted " + std::to_string(stats.bytesRemoved >= 300 * kibibyte);
                    } catch (const FileSystemError& error) {
                        said = error.description();
                    }
                    ::sync();
                    return said + ", " + (fs::exists(fs::symlink_status(item)) ? "still there" : "gone") + ", freed " +
                           std::to_string(availableBytes(volume) >= before + 300 * kibibyte);
                });
            ASSERT_TRUE(outcome.succeeded) << outcome.failure;
            EXPECT_EQ(outcome.value, "removed, counted 1, gone, freed 1");
            EXPECT_EQ(leftOver(), std::vector<std::string>{}) << "no staging folder is left";
            EXPECT_EQ(recordsLeft(records), std::vector<std::string>{});
            empty();
        }
    }
}

TEST_P(FullVolume, OnlyFilesStillAsReviewedAreEmptiedToMakeRoom) {
    const PrivateMount mount = mountVolume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    // Each change leaves the volume full; "changed" sorts before "reviewed", so it is the first
    // file that could be emptied. It must stay whole while the reviewed file goes.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
    };
    const std::vector<Case> cases = {
        {"written in place",
         [](const fs::path& item) {
             const FileDescriptor fd(::open((item / "changed").c_str(), O_WRONLY | O_CLOEXEC));
             ::pwrite(fd.get(), "y", 1, 0);
         }},
        {"swapped for another file",
         [](const fs::path& item) {
             fs::rename(item / "changed", item / "aside");
             fs::rename(item / "other", item / "changed");
         }},
        {"given a second link", [](const fs::path& item) { fs::create_hard_link(item / "changed", item / "link"); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const fs::path item = volume / "item";
        const auto outcome = asUserOnFullVolume(
            [&] {
                fs::create_directories(item);
                build(item / "changed", 200 * kibibyte);
                build(item / "other", 200 * kibibyte);
                build(item / "reviewed", 300 * kibibyte);
            },
            [&] {
                const auto manifest = testing::recordManifest(item);
                each.change(item);
                SafeRemover::removePermanently(item, lstatIdentity(item), manifest, volume);
                return "changed file of " + std::to_string(fs::file_size(item / "changed")) + " bytes, reviewed one " +
                       (fs::exists(item / "reviewed") ? "kept" : "removed");
            });
        ASSERT_TRUE(outcome.succeeded) << outcome.failure;
        EXPECT_EQ(outcome.value, "changed file of 204800 bytes, reviewed one removed");
        empty();
    }
}

TEST_P(FullVolume, TheTrashMoveSaysTheDiskIsTooFullAndMovesNothing) {
    const PrivateMount mount = mountVolume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    const auto outcome =
        asUserOnFullVolume([&] { build(item, 100 * kibibyte); },
                           [&] {
                               const TrashOwner owner{volume, ::geteuid()};
                               try {
                                   SafeRemover::moveToTrash(item, lstatIdentity(item), volume, owner);
                                   return std::string("moved");
                               } catch (const FileSystemError& error) {
                                   return error.description() + (fs::exists(item) ? " (in place)" : " (gone)");
                               }
                           });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // A tmpfs makes folders without taking any of its size: there the Trash is made and the move done.
    EXPECT_EQ(outcome.value, GetParam() == VolumeKind::tmpfs
                                 ? "moved"
                                 : "The disk is too full to move this item to the Trash; nothing was moved: " +
                                       item.string() + " (in place)");
}

// Where emptying files cannot give room for the staging folder, reviewed data is never emptied for
// nothing, and what was emptied before that turned out is said.
TEST_F(SmallVolume, NoFileIsEmptiedOnAVolumeWithoutInodes) {
    const PrivateMount mount = PrivateMount::smallVolume(volume, 16);
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    // Without records, and with records on the volume (kept from an earlier run, no spare one):
    // either way the volume is said to be full at the item's folder, never at a record.
    for (const bool withRecords : {false, true}) {
        SCOPED_TRACE(withRecords ? "with records" : "without records");
        const auto outcome = UnprivilegedChild().run([&] {
            fs::create_directories(item);
            build(item / "a", 100 * kibibyte);
            build(item / "b", 100 * kibibyte);
            if (withRecords) ::mkdir((volume / "records").c_str(), 0700);
            for (int index = 0; writeFile(volume / ("filler-" + std::to_string(index)), 0); ++index) {
            }
            if (withRecords) RemovalRecord::useFolder(volume / "records");
            std::string said = "removed";
            try {
                SafeRemover::removePermanently(item, lstatIdentity(item), testing::recordManifest(item), volume);
            } catch (const FileSystemError& error) {
                said = error.isVolumeFull() ? "no room at " + error.path() + ", nothing removed" : error.description();
            } catch (const PartialRemovalError& error) {
                said = error.description();
            }
            return said + ", sizes " + std::to_string(fs::file_size(item / "a")) + " " +
                   std::to_string(fs::file_size(item / "b"));
        });
        ASSERT_TRUE(outcome.succeeded) << outcome.failure;
        EXPECT_EQ(outcome.value, "no room at " + volume.string() + ", nothing removed, sizes 102400 102400");
        empty();
    }
}

TEST_F(SmallVolume, FilesEmptiedWithoutMakingRoomAreReported) {
    // Another process takes whatever an emptied file frees: the staging folder is never made.
    const PrivateMount mount = ext4Volume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    const auto outcome = UnprivilegedChild().run([&] {
        const auto manifest = reviewedItemOnFullVolume({"a", "b"});
        if (!manifest) return std::string("volume not full");
        const RemovalStepTestHook refill([&](RemovalStepTestHook::Step step, const std::string&) {
            if (step == RemovalStepTestHook::Step::emptied) fill(volume);
        });
        try {
            SafeRemover::removePermanently(item, lstatIdentity(item), *manifest, volume);
            return std::string("removed");
        } catch (const PartialRemovalError& error) {
            const RemovalStats& stats = error.stats();
            return "stopped, emptied counted " +
                   std::to_string(stats.filesRemoved >= 1 && stats.bytesRemoved >= 300 * kibibyte) + ", left " +
                   std::to_string(error.left()) + ", item " + (fs::exists(item) ? "kept" : "gone");
        } catch (const FileSystemError& error) {
            return error.description();
        }
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "stopped, emptied counted 1, left 3, item kept");
}

TEST_F(SmallVolume, AFileGivenALinkWhileItIsEmptiedIsKept) {
    // Another process links the file after its last look and before it is emptied: the data it
    // holds is gone, but the file is no longer the one reviewed and the removal says it kept it.
    const PrivateMount mount = ext4Volume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    const auto outcome = asUserWithItemOnFullVolume({"a"}, [&](const SafeRemover::Manifest& manifest) {
        const RemovalStepTestHook link([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
            if (step == RemovalStepTestHook::Step::empty && relativePath == "a") {
                fs::create_hard_link(item / "a", volume / "link");
            }
        });
        const RemovalStats stats = SafeRemover::removePermanently(item, lstatIdentity(item), manifest, volume);
        return "kept " + std::to_string(stats.keptUnreviewed) + ", file " +
               (fs::exists(item / "a") ? "kept" : "removed");
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "kept 1, file kept");
}

// How a program uses a file while it is removed.
enum class FileUse {
    open,             // holds it open
    mapped,           // holds it open and mapped
    mappedAndClosed,  // maps it and closes its descriptor, as read-only caches are used
    hidden,           // maps it as a process whose /proc entries only root may read (ssh-agent)
    openedInALoop,    // opens, maps and closes it again and again, each mapping read before the last goes
};

// A program that uses `file` from when it is made until told to read all of it.
class ProgramUsingFile {
public:
    ProgramUsingFile(const fs::path& file, FileUse use) {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            // A process that changed its user is not open to looks by that user until it says so.
            ::prctl(PR_SET_DUMPABLE, use == FileUse::hidden ? 0 : 1);
            ::_exit(use == FileUse::openedInALoop ? openInALoop(file, ready[1], go[0])
                                                  : holdOnce(file, use, ready[1], go[0]));
        }
        char byte = 0;
        ::read(ready[0], &byte, 1);
        go_ = FileDescriptor(go[1]);
        for (const int end : {ready[0], ready[1], go[0]}) ::close(end);
    }

    // Lets it read the file and says how that went.
    std::string readAndExit() {
        const char byte = 0;
        ::write(go_.get(), &byte, 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (WIFSIGNALED(status)) return "program killed by signal " + std::to_string(WTERMSIG(status));
        return WEXITSTATUS(status) == 0 ? "program read it whole"
                                        : "program read " + std::to_string(WEXITSTATUS(status));
    }

private:
    struct Mapping {
        void* at = MAP_FAILED;
        std::size_t size = 0;
    };

    // Maps the file whole, closing the descriptor unless `keepOpen` gives it.
    static Mapping mapOf(const fs::path& file, std::optional<FileDescriptor>* keepOpen = nullptr) {
        FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat status {};
        if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || status.st_size == 0) return {};
        const auto size = static_cast<std::size_t>(status.st_size);
        Mapping mapping{::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.get(), 0), size};
        if (keepOpen != nullptr) keepOpen->emplace(std::move(fd));
        return mapping;
    }

    // Whether every byte of the mapping is still as written; a page no longer backed raises SIGBUS.
    static bool readsWhole(const Mapping& mapping) {
        if (mapping.at == MAP_FAILED) return false;
        std::vector<char> read(mapping.size);
        std::memcpy(read.data(), mapping.at, mapping.size);
        return std::count(read.begin(), read.end(), 'x') == static_cast<std::ptrdiff_t>(mapping.size);
    }

    static int holdOnce(const fs::path& file, FileUse use, int ready, int go) {
        std::optional<FileDescriptor> open;
        Mapping mapping;
        if (use == FileUse::open) {
            open.emplace(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        } else {
            mapping = mapOf(file, use == FileUse::mapped ? &open : nullptr);
        }
        char byte = 0;
        if (::write(ready, &byte, 1) != 1 || ::read(go, &byte, 1) != 1) return 2;
        if (use != FileUse::open) return readsWhole(mapping) ? 0 : 4;
        const auto size = static_cast<std::size_t>(fs::file_size(file));
        std::vector<char> read(size);
        if (::pread(open->get(), read.data(), size, 0) != static_cast<ssize_t>(size)) return 3;
        return std::count(read.begin(), read.end(), 'x') == static_cast<std::ptrdiff_t>(size) ? 0 : 4;
    }

    // Maps the file anew until told to stop; the mapping before goes only once the new one read whole.
    static int openInALoop(const fs::path& file, int ready, int go) {
        Mapping held = mapOf(file);
        if (!readsWhole(held)) return 4;
        char byte = 0;
        if (::write(ready, &byte, 1) != 1) return 2;
        ::fcntl(go, F_SETFL, O_NONBLOCK);
        while (::read(go, &byte, 1) != 1) {
            const Mapping next = mapOf(file);
            if (!readsWhole(next) || !readsWhole(held)) return 4;
            ::munmap(held.at, held.size);
            held = next;
        }
        return readsWhole(held) ? 0 : 4;
    }

    pid_t pid_ = -1;
    FileDescriptor go_;
};

TEST_F(SmallVolume, AFileAProgramUsesIsNeverEmptied) {
    const PrivateMount mount = ext4Volume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    struct Case {
        const char* name;
        FileUse use;
        bool freeFileBeside;
        std::string expected;
    };
    const std::string kept =
        "The disk is too full to remove this item, and 1 file in it that could make room is in "
        "use by another program and was kept: " +
        item.string();
    const std::vector<Case> cases = {
        {"mapped", FileUse::mapped, false, kept + ", program read it whole"},
        {"open", FileUse::open, false, kept + ", program read it whole"},
        {"mapped, its descriptor closed", FileUse::mappedAndClosed, false, kept + ", program read it whole"},
        {"mapped by a process hidden from the user", FileUse::hidden, false, kept + ", program read it whole"},
        {"opened in a loop", FileUse::openedInALoop, false, kept + ", program read it whole"},
        {"mapped, beside a file nobody uses", FileUse::mapped, true, "removed, program read it whole"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto outcome = UnprivilegedChild().run([&] {
            const auto manifest =
                reviewedItemOnFullVolume(each.freeFileBeside ? std::vector<std::string>{"a-used", "b-free"}
                                                             : std::vector<std::string>{"a-used"});
            if (!manifest) return std::string("volume not full");
            ProgramUsingFile program(item / "a-used", each.use);
            std::string said = "removed";
            try {
                SafeRemover::removePermanently(item, lstatIdentity(item), *manifest, volume);
            } catch (const FileSystemError& error) {
                said = error.description();
            }
            return said + ", " + program.readAndExit();
        });
        ASSERT_TRUE(outcome.succeeded) << outcome.failure;
        EXPECT_EQ(outcome.value, each.expected);
        empty();
    }
}

TEST_F(SmallVolume, AFileThatCannotBeLeasedIsKept) {
    // A file of another owner, writable by all: the user may write it but not lease it, so nobody
    // can say that no program uses it.
    const PrivateMount mount = ext4Volume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    fs::create_directories(item);
    build(item / "a", 300 * kibibyte);
    ::chmod((item / "a").c_str(), 0666);
    ::chown(item.c_str(), UnprivilegedChild::kNobody, UnprivilegedChild::kNobody);
    const auto outcome = UnprivilegedChild().run([&] {
        const auto manifest = testing::recordManifest(item);
        if (!fill(volume)) return std::string("volume not full");
        std::string said = "removed";
        try {
            SafeRemover::removePermanently(item, lstatIdentity(item), manifest, volume);
        } catch (const FileSystemError& error) {
            said = error.isVolumeFull() ? "no room at " + error.path() : error.description();
        }
        return said + ", size " + std::to_string(fs::file_size(item / "a"));
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "no room at " + volume.string() + ", size " + std::to_string(300 * kibibyte));
}

// Whether /proc/locks shows a lease on the file `inode` that an open is waiting for, within ten seconds.
bool waitsForLeaseOn(ino_t inode) {
    const std::string file = ":" + std::to_string(inode) + " ";
    for (int attempt = 0; attempt < 10'000; ++attempt) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            if (line.find("LEASE") != std::string::npos && line.find("BREAKING") != std::string::npos &&
                line.find(file) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(SmallVolume, AFileAProgramOpensWhileItIsBeingEmptiedIsKeptForIt) {
    // The program opens the file once it was checked and leased, right before it would be emptied:
    // its open waits, and the file is kept whole for it.
    const PrivateMount mount = ext4Volume();
    if (!handedOver(mount)) GTEST_SKIP() << skipReason;
    const fs::path item = volume / "item";
    const auto outcome = asUserWithItemOnFullVolume({"a"}, [&](const SafeRemover::Manifest& manifest) {
        std::thread program;
        std::string read;
        bool waited = false;
        const RemovalStepTestHook open([&](RemovalStepTestHook::Step step, const std::string& relativePath) {
            if (step != RemovalStepTestHook::Step::empty || relativePath != "a") return;
            program = std::thread([&] {
                std::stringstream text;
                text << std::ifstream(item / "a").rdbuf();
                read = text.str();
            });
            waited = waitsForLeaseOn(static_cast<ino_t>(lstatIdentity(item / "a").inode));
        });
        std::string said = "removed";
        try {
            SafeRemover::removePermanently(item, lstatIdentity(item), manifest, volume);
        } catch (const FileSystemError& error) {
            said = error.description();
        }
        if (program.joinable()) program.join();
        return said + ", open waited " + std::to_string(waited) + ", program read " +
               std::to_string(std::count(read.begin(), read.end(), 'x')) + " bytes";
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value,
              "The disk is too full to remove this item, and 1 file in it that could make room is in use by another "
              "program and was kept: " +
                  item.string() + ", open waited 1, program read " + std::to_string(300 * kibibyte) + " bytes");
}

INSTANTIATE_TEST_SUITE_P(Volumes, FullVolume, ::testing::Values(VolumeKind::ext4, VolumeKind::tmpfs),
                         [](const auto& kind) { return kind.param == VolumeKind::ext4 ? "ext4" : "tmpfs"; });

}  // namespace
}  // namespace qm
