/*
 * Checks a file hasher against known digests and pins down how it reads: block by block into an
 * aligned buffer, with a checkpoint after each eighth read and a test hook told the running total.
 * Other tests cover what it refuses, how errors and exceptions leave it, and a race in which
 * another thread swaps the file for a pipe. Each test works in its own fixture tree.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/duplicates/FileHasher.h"
#include "core/duplicates/HashedBlockTestHook.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileSystemError.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::thrown;

const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// Also the only digest accepted in the swapping test at the end, whose regular file holds this
// same text.
const std::string abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(FileHasher, DigestsOfKnownContents) {
    testing::FixtureTree tree;
    EXPECT_EQ(FileHasher::sha256(tree.file("empty", "")), emptyDigest);
    EXPECT_EQ(FileHasher::sha256(tree.file("abc", "abc")), abcDigest);
    // 1 MiB + 1 byte of 'x' crosses a chunk boundary; the digest is that of the whole.
    EXPECT_EQ(FileHasher::sha256(tree.file("big", (1 << 20) + 1)),
              "154b8ed3c2383ce429058768595935faf7851b5c38db2b1732594be1d88bc05a");
}

TEST(FileHasher, ReadsIntoAPageAlignedBufferOfTheReadSize) {
    const PageAlignedBuffer buffer = FileHasher::makeReadBuffer();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % PageAlignedBuffer::pageSize(), 0u);
    EXPECT_EQ(buffer.size(), FileHasher::readBufferSize);
}

TEST(FileHasher, RefusesAnythingButARegularFileWithoutReadingIt) {
    testing::FixtureTree tree;
    tree.file("target", "abc");
    // The pipe has no writer, so opening it for a blocking read would hang. All three kinds are
    // refused with the same error, the one for symlinks, even though two of them are not links.
    const auto cases = {tree.symlink("link", "target"), tree.folder("folder"), tree.fifo("pipe")};
    for (const auto& path : cases) {
        EXPECT_EQ(thrown<FileSystemError>([&] { FileHasher::sha256(path); }), FileSystemError::isSymlink(path)) << path;
    }
}

TEST(FileHasher, RefusesACloudPlaceholder) {
    testing::FixtureTree tree;
    const auto path = tree.file("cloud", "abc");
    const DatalessTestMark mark(path);
    EXPECT_EQ(thrown<FileSystemError>([&] { FileHasher::sha256(path); }), FileSystemError::cloudPlaceholder(path));
}

TEST(FileHasher, PassesOnTheErrorsOfLookingAndOpening) {
    testing::FixtureTree tree;
    const auto missing = tree.path("missing");
    EXPECT_EQ(thrown<FileSystemError>([&] { FileHasher::sha256(missing); }), FileSystemError::notFound(missing));

    const auto secret = tree.file("secret", "abc");
    // Mode 0600 leaves the file to its owner, so only a child running as a different user is
    // refused.
    tree.chmod("secret", 0600);
    const auto outcome = testing::UnprivilegedChild().run([&] {
        try {
            FileHasher::sha256(secret);
            return std::string("read");
        } catch (const FileSystemError& error) {
            return error.description();
        }
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // Where the child cannot change its user it may still read the file, so the text is checked
    // only when privileges were really dropped.
    if (testing::UnprivilegedChild::dropsPrivileges()) {
        EXPECT_EQ(outcome.value, "Access denied: " + secret.string());
    }
}

TEST(FileHasher, PassesACheckpointAfterEveryEighthRead) {
    testing::FixtureTree tree;
    struct Case {
        std::uintmax_t size;
        int checkpoints;
    };
    // Reads are 1 MiB each, so 8 MiB gives one checkpoint and the odd byte after it adds none. The
    // 7 MiB case also shows that finding the end of the file does not count as an eighth read.
    for (const Case testCase : {Case{7 << 20, 0}, Case{8 << 20, 1}, Case{(8 << 20) + 1, 1}, Case{16 << 20, 2}}) {
        const auto path = tree.file("data", testCase.size);
        int checkpoints = 0;
        FileHasher::sha256(path, [&] { ++checkpoints; });
        EXPECT_EQ(checkpoints, testCase.checkpoints) << testCase.size;
    }
}

TEST(FileHasher, TellsTheTestHookAfterEveryBlock) {
    testing::FixtureTree tree;
    const auto path = tree.file("data", (2 << 20) + 5);
    tree.file("empty", "");
    std::vector<std::pair<std::string, std::uint64_t>> blocks;
    const HashedBlockTestHook hook(
        [&](const std::string& hashed, std::uint64_t bytesRead) { blocks.emplace_back(hashed, bytesRead); });
    FileHasher::sha256(tree.path("empty"));
    FileHasher::sha256(path);
    // The number is the total so far and not the size of the block: the last block adds 5 bytes to
    // 2 MiB. The empty file was hashed first and has no entry, since it has no block.
    const std::vector<std::pair<std::string, std::uint64_t>> expected{
        {path, 1 << 20}, {path, 2 << 20}, {path, (2 << 20) + 5}};
    EXPECT_EQ(blocks, expected);
}

TEST(FileHasher, ACheckpointThatThrowsEndsTheHashing) {
    testing::FixtureTree tree;
    // 20 MiB would pass checkpoints at 8 and 16 MiB, so a count of 1 proves that hashing stopped
    // at the first.
    const auto path = tree.file("data", 20 << 20);
    struct Cancelled {};
    int checkpoints = 0;
    EXPECT_THROW(FileHasher::sha256(path,
                                    [&] {
                                        ++checkpoints;
                                        throw Cancelled{};
                                    }),
                 Cancelled);
    EXPECT_EQ(checkpoints, 1);
}

TEST(FileHasher, NeverHashesAnItemSwappedInAfterTheLook) {
    // Another thread keeps swapping the name between a regular file and a named pipe. Every
    // answer is the regular file's digest or a refusal; the pipe is never opened for reading.
    testing::FixtureTree tree;
    const auto path = tree.file("item", "abc");
    const auto pipe = tree.fifo("pipe");
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        // RENAME_EXCHANGE swaps the two names in one step, so the path exists at every moment and
        // holds either the file or the pipe.
        while (!stop) {
            ::renameat2(AT_FDCWD, pipe.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        }
    });
    int hashed = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        try {
            EXPECT_EQ(FileHasher::sha256(path), abcDigest);
            ++hashed;
        } catch (const FileSystemError& error) {
            // A pipe found at the first look is refused as not regular; a swap between the look
            // and the opening shows as a mismatch of identity.
            const bool expected = std::holds_alternative<FileSystemError::IsSymlink>(error.value()) ||
                                  std::holds_alternative<FileSystemError::IdentityMismatch>(error.value()) ||
                                  std::holds_alternative<FileSystemError::NotFound>(error.value());
            // Not a fatal assertion: that would leave the function before the join, and destroying
            // a thread that is still joinable ends the whole process.
            EXPECT_TRUE(expected) << error.description();
            ++refused;
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(hashed + refused, 3000);
}

}  // namespace
}  // namespace qm
