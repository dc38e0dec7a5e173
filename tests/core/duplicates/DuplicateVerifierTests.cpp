/*
 * Runs a duplicate verifier on real files in a fixture tree and checks whether it answers verified
 * with a proof, not a duplicate, or ambiguous with reasons. The main fixture shares one hash cache
 * between test and verifier, so a test can seed hashes or count entries to tell what was hashed.
 * Reading is observed through the process's read counter or a hook called as blocks are hashed,
 * and a paused control holds a large file half-read while its surroundings change. A derived
 * fixture first obtains a proof, then checks whether it still holds before a removal. The
 * remaining tests compare message texts and error conversion.
 */
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/duplicates/DuplicateVerifier.h"
#include "core/duplicates/FileHasher.h"
#include "core/duplicates/HashedBlockTestHook.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/ExtendedAttributes.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/MessageForError.h"
#include "support/EnglishTexts.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

constexpr std::uint64_t mebibyte = 1 << 20;

// Bytes this process has read through read(2) and pread(2) so far, from /proc/self/io.
std::uint64_t bytesRead() {
    // The file is made of lines such as "rchar: 1234", so reading a word and a number in turn
    // walks through it. The counter covers every thread of the process and also the reads of this
    // file itself, so callers compare two readings and leave room for small extra amounts.
    std::ifstream io("/proc/self/io");
    std::string label;
    std::uint64_t value = 0;
    while (io >> label >> value) {
        if (label == "rchar:") return value;
    }
    throw std::runtime_error("no rchar in /proc/self/io");
}

// Creates or replaces the attribute, since the flags are 0, and acts on a symlink itself rather
// than its target. The name is passed without its namespace: "note" is stored as "user.note".
void setUserAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value) {
    if (::lsetxattr(path.c_str(), ("user." + name).c_str(), value.data(), value.size(), 0) != 0) {
        throw std::runtime_error("lsetxattr failed");
    }
}

// Gives an empty list for a verdict that is not ambiguous, so it can be called on any verdict. An
// empty result alone therefore does not tell a verified duplicate from a file that is not one.
std::vector<std::string> englishReasons(const DuplicateVerdict& verdict) {
    const auto* ambiguous = std::get_if<DuplicateVerdict::Ambiguous>(&verdict.value);
    return ambiguous != nullptr ? testing::englishOf(ambiguous->reasons) : std::vector<std::string>{};
}

// The reference points into the verdict, which must outlive it. On any other kind of verdict
// std::get throws std::bad_variant_access, which is why tests first assert that the verdict is a
// verified one.
const DuplicateInfo& proofOf(const DuplicateVerdict& verdict) {
    return std::get<DuplicateVerdict::VerifiedDuplicate>(verdict.value).proof;
}

class DuplicateVerification : public ::testing::Test {
protected:
    DuplicateVerdict verify(const std::string& archiveRel, const std::vector<std::string>& copyRels) const {
        return verifier.verify(path(archiveRel), paths(copyRels), control);
    }

    std::string path(const std::string& rel) const { return tree.path(rel).string(); }
    std::vector<std::string> paths(const std::vector<std::string>& rels) const {
        std::vector<std::string> result;
        for (const auto& rel : rels) result.push_back(path(rel));
        return result;
    }

    // Runs a verification while the control is paused, so that hashing a file of more than 8 MiB
    // stops at its first checkpoint; runs `meanwhile` once 8 MiB have been read, then resumes.
    DuplicateVerdict verifyPausingInHashing(const std::string& archiveRel, const std::vector<std::string>& copyRels,
                                            const std::function<void()>& meanwhile) {
        // This control is local, so pausing it does not touch the fixture's own control, which
        // other calls use.
        ScanControl paused;
        paused.pause();
        // Taken before the worker starts. A later reading could already include part of the
        // hashing, and the wait below would then look for 8 MiB more than the paused worker can
        // deliver.
        const std::uint64_t before = bytesRead();
        auto verdict =
            std::async(std::launch::async, [&] { return verifier.verify(path(archiveRel), paths(copyRels), paused); });
        // The deadline keeps a verification that reads less than expected, for example because of
        // a cache hit, from hanging the test. After 20 seconds `meanwhile` runs anyway and the
        // test's own expectations decide.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (bytesRead() < before + 8 * mebibyte && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        meanwhile();
        // Must come before get(): the worker sits at its checkpoint until the control is resumed,
        // so waiting for its result first would never end.
        paused.resume();
        return verdict.get();
    }

    // Some tests give the files user extended attributes.
    testing::FixtureTree tree{testing::FixtureTree::Placement::keepingUserAttributes};
    // Declared before the verifier because the verifier's initializer uses it; members are
    // initialized in the order they are declared. Tests keep this pointer to store hashes in
    // advance or to count what a verification added.
    std::shared_ptr<HashCache> cache = std::make_shared<HashCache>(std::nullopt);
    // A hashing limit of 2 lets the two large files of one comparison be read at once. Tests that
    // need another limit build their own verifier.
    DuplicateVerifier verifier{2, cache};
    ScanControl control;
};

// ---- the archive copy --------------------------------------------------------------------------------

TEST_F(DuplicateVerification, AnArchiveCopyThatCannotBeUsedEndsWithOneReason) {
    tree.file("archive/real", "data");
    tree.symlink("archive/link", "real");
    tree.file("archive/cloud", "data");
    tree.file("keep/copy", "data");
    const DatalessTestMark cloud(path("archive/cloud"));

    EXPECT_EQ(verify("archive/missing", {"keep/copy"}),
              DuplicateVerdict::ambiguous({L::core::duplicates::reasonArchiveCopyUnreadable(
                  FileSystemError::notFound(path("archive/missing")).message())}));
    // With no possible copies the answer is still ambiguous and not "not a duplicate": the archive
    // copy is examined before the list of copies matters. The link below is checked with an empty
    // list for the same reason.
    EXPECT_EQ(englishReasons(verify("archive/missing", {})),
              std::vector<std::string>{"The archive copy could not be read: Not found: " + path("archive/missing")});
    EXPECT_EQ(verify("archive/link", {}), DuplicateVerdict::ambiguous({L::core::duplicates::reasonNotRegularFile()}));
    EXPECT_EQ(verify("archive", {"keep/copy"}),
              DuplicateVerdict::ambiguous({L::core::duplicates::reasonNotRegularFile()}));
    EXPECT_EQ(verify("archive/cloud", {"keep/copy"}),
              DuplicateVerdict::ambiguous({L::core::duplicates::reasonCloudPlaceholder()}));
    EXPECT_EQ(cache->count(), 0u) << "nothing was hashed";
}

TEST_F(DuplicateVerification, NoPossibleCopiesMeansNotADuplicate) {
    tree.file("archive/a", "data");
    EXPECT_EQ(verify("archive/a", {}), DuplicateVerdict::notDuplicate());
}

// ---- possible copies skipped silently -----------------------------------------------------------

TEST_F(DuplicateVerification, SkipsWhatCannotBeACopyWithoutHashingOrAReason) {
    // Each copy is ruled out by a different fact: the same path, a second name of the same file, a
    // size of 20 or 4 bytes against 10, a folder, a symlink, and a path that does not exist. None
    // of them may leave a reason, or the verdict would turn ambiguous.
    tree.file("archive/a", "same bytes");
    tree.hardLink("archive/second-name", "archive/a");
    tree.file("keep/longer", "same bytes, and more");
    tree.file("keep/shorter", "same");
    tree.folder("keep/folder");
    tree.symlink("keep/link", "../archive/a");
    EXPECT_EQ(verify("archive/a", {"archive/a", "archive/second-name", "keep/longer", "keep/shorter", "keep/folder",
                                   "keep/link", "keep/missing"}),
              DuplicateVerdict::notDuplicate());
    EXPECT_EQ(cache->count(), 0u) << "neither the archive copy nor a possible copy was hashed";
}

TEST_F(DuplicateVerification, SameSizeDifferentBytesIsNotADuplicate) {
    // Both texts are 7 bytes long, so the size cannot rule the copy out and only the hashes can.
    // That is why both files end up in the cache.
    tree.file("archive/a", "bytes A");
    tree.file("keep/b", "bytes B");
    EXPECT_EQ(verify("archive/a", {"keep/b"}), DuplicateVerdict::notDuplicate());
    EXPECT_EQ(cache->count(), 2u);
}

// ---- verified duplicates ------------------------------------------------------------------------------

TEST_F(DuplicateVerification, AVerifiedCopyCarriesTheProof) {
    tree.file("archive/a", "the same bytes");
    tree.file("keep/cloud", "the same bytes");
    tree.file("keep/b", "the same bytes");
    tree.file("keep/c", "the same bytes");
    const DatalessTestMark cloud(path("keep/cloud"));
    const auto before = std::chrono::system_clock::now();
    // The copy in the cloud comes first, so the search has to go past it and drop its reason once
    // keep/b is verified. Only archive/a and keep/b are then hashed, which gives the count of 2
    // below.
    const DuplicateVerdict verdict = verify("archive/a", {"keep/cloud", "keep/b", "keep/c"});
    const auto after = std::chrono::system_clock::now();

    ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(verdict.value));
    const DuplicateInfo& proof = proofOf(verdict);
    EXPECT_EQ(proof.survivorPath, path("keep/b"));
    EXPECT_EQ(proof.survivorIdentity, lstatIdentity(path("keep/b")));
    // The expected digest is computed directly by the hasher, without the verifier or its cache,
    // so it is an independent check and does not raise the count checked below.
    EXPECT_EQ(proof.sha256, FileHasher::sha256(path("keep/b")));
    EXPECT_TRUE(proof.metadataDifferences.empty());
    // The proof's time is taken from the system clock during the call, so it must lie between the
    // two readings around it, both ends included.
    EXPECT_GE(proof.verifiedAt, before);
    EXPECT_LE(proof.verifiedAt, after);
    EXPECT_EQ(cache->count(), 2u) << "the first verified copy ends the search; keep/c is never read";
}

TEST_F(DuplicateVerification, MetadataDifferencesAreRecordedNotRefused) {
    tree.file("archive/a", "bytes");
    tree.file("keep/b", "bytes");
    // Only the tags count as a difference. The quarantine attribute on the archive copy is
    // ignored, so two attributes present on one side only give a single recorded difference.
    setUserAttribute(tree.path("keep/b"), "com.apple.metadata:_kMDItemUserTags", "Red");
    setUserAttribute(tree.path("archive/a"), "com.apple.quarantine", "ignored");
    const DuplicateVerdict verdict = verify("archive/a", {"keep/b"});
    ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(verdict.value));
    EXPECT_EQ(proofOf(verdict).metadataDifferences,
              ExtendedAttributes::meaningfulDifferences(ExtendedAttributes::list(path("archive/a")),
                                                        ExtendedAttributes::list(path("keep/b"))));
    EXPECT_EQ(proofOf(verdict).metadataDifferences.size(), 1u);
}

// ---- ambiguous verdicts -------------------------------------------------------------------------------

TEST_F(DuplicateVerification, CopiesNotDownloadedAreReasonsInListOrder) {
    tree.file("archive/a", "bytes");
    tree.file("keep/one", "bytes");
    // This text is 10 bytes long against the archive copy's 5, yet the file still yields a reason:
    // being not downloaded is noticed before sizes are compared. The call below passes keep/two
    // first to show that reasons follow the list and not the names.
    tree.file("keep/two", "other size");
    const DatalessTestMark one(path("keep/one"));
    const DatalessTestMark two(path("keep/two"));
    EXPECT_EQ(englishReasons(verify("archive/a", {"keep/two", "keep/one"})),
              (std::vector<std::string>{"Possible copy " + path("keep/two") + " is not downloaded.",
                                        "Possible copy " + path("keep/one") + " is not downloaded."}));
    EXPECT_EQ(verify("archive/a", {"keep/one"}),
              DuplicateVerdict::ambiguous({L::core::duplicates::reasonPossibleCopyNotDownloaded(path("keep/one"))}));
}

TEST_F(DuplicateVerification, HashingFailuresAsAnUnprivilegedUser) {
    // File modes do not stop root from reading, so the denied reads below only happen in a child
    // that has given up its privileges.
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop privileges";
    tree.file("archive/a", "bytes");
    tree.file("archive/unreadable", "bytes");
    tree.file("keep/cloud", "bytes");
    tree.file("keep/unreadable", "bytes");
    tree.file("keep/b", "bytes");
    // Mode 0 forbids opening the file but not looking at its type and size. The failure therefore
    // appears during hashing, and the reason says "could not be hashed" rather than "could not be
    // read".
    tree.chmod("archive/unreadable", 0);
    tree.chmod("keep/unreadable", 0);
    const DatalessTestMark cloud(path("keep/cloud"));
    // Flattens the verdict into text that the child can hand back: "verified " and the survivor's
    // path, or "reasons:" followed by one reason per line. A verdict of not a duplicate would give
    // "reasons:" alone, so it cannot be mistaken for either expected result.
    const auto verdictIn = [&](const std::string& archive, const std::vector<std::string>& copies) {
        const auto outcome = testing::UnprivilegedChild().run([&] {
            const DuplicateVerdict verdict = verify(archive, copies);
            std::string text = std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(verdict.value)
                                   ? "verified " + proofOf(verdict).survivorPath
                                   : "reasons:";
            for (const auto& reason : englishReasons(verdict)) text += "\n" + reason;
            return text;
        });
        EXPECT_TRUE(outcome.succeeded) << outcome.failure;
        return outcome.value;
    };
    const std::string archiveDenied = FileSystemError::accessDenied(path("archive/unreadable")).description();
    const std::string copyDenied = FileSystemError::accessDenied(path("keep/unreadable")).description();

    // The archive copy's hashing failure is the only reason, even after a copy not downloaded.
    EXPECT_EQ(verdictIn("archive/unreadable", {"keep/cloud", "keep/b"}),
              "reasons:\nThe archive copy could not be hashed: " + archiveDenied);
    EXPECT_EQ(verdictIn("archive/a", {"keep/unreadable"}),
              "reasons:\nPossible copy " + path("keep/unreadable") + " could not be hashed: " + copyDenied);
    // A later verified copy drops the reasons gathered before it.
    EXPECT_EQ(verdictIn("archive/a", {"keep/unreadable", "keep/b"}), "verified " + path("keep/b"));
}

TEST_F(DuplicateVerification, ACopyThatChangesWhileHashedIsNotVerifiedNorCached) {
    // 9 MiB is more than the 8 MiB after which hashing reaches its first checkpoint, so a paused
    // verification stops with 1 MiB still unread. A file under 8 MiB would be hashed to its end
    // without stopping.
    tree.file("archive/a", 9 * mebibyte);
    tree.file("keep/b", 9 * mebibyte);
    // The archive copy is known, so only the possible copy is read.
    cache->store(FileHasher::sha256(path("archive/a")), lstatIdentity(path("archive/a")));
    const DuplicateVerdict verdict = verifyPausingInHashing("archive/a", {"keep/b"}, [&] {
        // Only the modification time changes and the bytes stay equal. The copy is refused because
        // its identity no longer matches the one seen before hashing, whatever its digest says.
        tree.setModificationTime("keep/b", std::chrono::system_clock::now() - std::chrono::hours(5));
    });
    EXPECT_EQ(verdict, DuplicateVerdict::ambiguous({L::core::duplicates::reasonPossibleCopyChanged(path("keep/b"))}));
    EXPECT_EQ(englishReasons(verdict),
              std::vector<std::string>{"Possible copy " + path("keep/b") + " changed while being verified."});
    EXPECT_EQ(cache->count(), 1u) << "the changed copy's hash was not stored";
}

TEST_F(DuplicateVerification, AttributesThatCannotBeReadBecomeTheOneMetadataNote) {
    tree.file("archive/a", 9 * mebibyte);
    tree.file("keep/b", 9 * mebibyte);
    // With the archive copy's hash already known, the verification does not need to open that file
    // for hashing. It can then be renamed below without spoiling the comparison of contents.
    cache->store(FileHasher::sha256(path("archive/a")), lstatIdentity(path("archive/a")));
    // The rename happens while keep/b is being read. The contents still match, but listing the
    // attributes at the old archive path fails, and that failure becomes a note in the proof
    // instead of changing the verdict.
    const DuplicateVerdict verdict = verifyPausingInHashing(
        "archive/a", {"keep/b"}, [&] { std::filesystem::rename(tree.path("archive/a"), tree.path("archive/moved")); });
    ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(verdict.value));
    EXPECT_EQ(
        proofOf(verdict).metadataDifferences,
        std::vector{L::core::duplicates::metadataNotCompared(FileSystemError::notFound(path("archive/a")).message())});
}

// ---- cancellation --------------------------------------------------------------------------------------

TEST_F(DuplicateVerification, ACancelledControlStopsBeforeTheNextCopy) {
    tree.file("archive/a", "bytes");
    tree.file("keep/b", "bytes");
    control.cancel();
    EXPECT_THROW(verify("archive/a", {"keep/b"}), CancellationError);
    // The control is still cancelled here, yet there is no copy to move on to, so no cancellation
    // check is reached and the normal answer comes back.
    EXPECT_EQ(verify("archive/a", {}), DuplicateVerdict::notDuplicate());
}

// A cancellation that reaches the hashing of either file passes through as itself, never as an
// undecided verdict, whether the files are read one after the other or at once.
TEST_F(DuplicateVerification, ACancellationWhileHashingPassesThrough) {
    tree.file("archive/a", 2 * mebibyte);
    tree.file("keep/b", 2 * mebibyte);
    // A limit of 1 makes the files be read one after the other, while 2 lets these 2 MiB files be
    // read on two threads. Together with the two paths this covers a cancellation on either
    // thread.
    for (const std::int64_t hashingLimit : {1, 2}) {
        for (const char* cancelledIn : {"archive/a", "keep/b"}) {
            SCOPED_TRACE(std::to_string(hashingLimit) + " " + cancelledIn);
            const std::string cancelled = path(cancelledIn);
            const HashedBlockTestHook cancelling([&](const std::string& hashed, std::uint64_t) {
                if (hashed == cancelled) throw CancellationError();
            });
            // Every round starts with an empty cache. A hash kept from an earlier round would let
            // a file be skipped, and the hook would then never throw for it.
            const DuplicateVerifier fresh(hashingLimit, std::make_shared<HashCache>(std::nullopt));
            EXPECT_THROW(fresh.verify(path("archive/a"), paths({"keep/b"}), control), CancellationError);
        }
    }
}

// ---- reading the two files at once ---------------------------------------------------------------------

TEST_F(DuplicateVerification, AnArchiveCopyThatFailsEndsAsIfHashedFirstForEitherBudget) {
    struct Case {
        std::int64_t hashingLimit;
        std::uint64_t size;
    };
    // Only the last case, a limit of 2 with 2 MiB files, reads both files at once, so only there
    // may the copy have been read when the archive copy fails. The verdict and the empty cache
    // must be the same in all four.
    for (const Case testCase : {Case{1, 4096}, Case{1, 2 * mebibyte}, Case{2, 4096}, Case{2, 2 * mebibyte}}) {
        tree.file("archive/a", testCase.size);
        tree.file("keep/b", testCase.size);
        const std::string archive = path("archive/a");
        // Atomic because the hook may run on a second thread while the files are read at once.
        std::atomic<bool> copyRead = false;
        const HashedBlockTestHook failing([&](const std::string& hashed, std::uint64_t) {
            if (hashed == archive) throw FileSystemError::fromErrno(EIO, hashed);
            copyRead = true;
        });
        const auto emptyCache = std::make_shared<HashCache>(std::nullopt);
        const DuplicateVerdict verdict =
            DuplicateVerifier(testCase.hashingLimit, emptyCache).verify(archive, paths({"keep/b"}), control);
        EXPECT_EQ(verdict, DuplicateVerdict::ambiguous({L::core::duplicates::reasonArchiveCopyHashFailed(
                               FileSystemError::fromErrno(EIO, archive).message())}))
            << testCase.hashingLimit << " " << testCase.size;
        EXPECT_EQ(emptyCache->count(), 0u) << "a possible copy read beside it is not remembered either";
        // Only large files with a second thread are read at once; otherwise the copy is never read.
        EXPECT_EQ(copyRead, testCase.hashingLimit == 2 && testCase.size > 4096);
    }
}

TEST_F(DuplicateVerification, LargeFilesOfAComparisonAreReadOnTwoThreads) {
    tree.file("archive/small", 4096);
    tree.file("keep/small", 4096);
    tree.file("archive/large", 2 * mebibyte);
    tree.file("keep/large", 2 * mebibyte);
    std::mutex mutex;
    std::condition_variable archiveRead;
    std::map<std::string, std::set<std::thread::id>> readers;
    // Records, for each path, which threads hashed its blocks. A file of 2 MiB calls this more
    // than once, and the set keeps one entry per thread however many blocks it read.
    const HashedBlockTestHook watching([&](const std::string& hashed, std::uint64_t) {
        std::unique_lock lock(mutex);
        readers[hashed].insert(std::this_thread::get_id());
        archiveRead.notify_all();
        // The possible copy waits until the archive copy is being read, so the pool's thread has
        // taken its work up before the caller could take it back.
        if (hashed == path("keep/large")) {
            // Waiting releases the mutex, which lets the archive copy's reader enter this hook and
            // record itself. The condition is checked before the first wait, so nothing is missed
            // if that reader came earlier. If both files were read by one thread with the copy
            // first, this wait would not end.
            archiveRead.wait(lock, [&] { return readers.contains(path("archive/large")); });
        }
    });
    const auto caller = std::this_thread::get_id();
    for (const std::string name : {"small", "large"}) {
        ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(
            verify("archive/" + name, {"keep/" + name}).value));
    }
    EXPECT_EQ(readers[path("archive/small")], std::set{caller});
    EXPECT_EQ(readers[path("keep/small")], std::set{caller});
    EXPECT_EQ(readers[path("keep/large")], std::set{caller});
    // A fatal assertion, because the next line dereferences the first element and would be
    // undefined on an empty set.
    ASSERT_EQ(readers[path("archive/large")].size(), 1u);
    EXPECT_NE(*readers[path("archive/large")].begin(), caller);
    EXPECT_EQ(cache->count(), 4u) << "every file is remembered as when read one after the other";
}

// ---- the hash cache ----------------------------------------------------------------------------------

TEST_F(DuplicateVerification, ASecondVerificationOfUnchangedFilesReadsNoFile) {
    tree.file("archive/a", 2 * mebibyte);
    tree.file("keep/b", 2 * mebibyte);
    // The cost of each verification is the difference between neighbouring readings. Two files of
    // 2 MiB make at least 4 MiB for the first; the 64 KiB allowed for the second leaves room for
    // small reads such as those of the counter itself.
    const std::uint64_t start = bytesRead();
    const DuplicateVerdict first = verify("archive/a", {"keep/b"});
    const std::uint64_t afterFirst = bytesRead();
    const DuplicateVerdict second = verify("archive/a", {"keep/b"});
    const std::uint64_t afterSecond = bytesRead();

    ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(first.value));
    ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(second.value));
    EXPECT_EQ(proofOf(second).sha256, proofOf(first).sha256);
    EXPECT_GE(afterFirst - start, 4 * mebibyte) << "the first verification reads both files";
    EXPECT_LT(afterSecond - afterFirst, 64u * 1024) << "the second reads neither";
}

TEST_F(DuplicateVerification, ACacheHitIsAnsweredWithoutTheFile) {
    // This identity is made up and belongs to no file in the tree. The lookup must go by identity
    // alone, so the stored hash comes back although the path does not exist.
    FileIdentity gone;
    gone.device = 1;
    gone.inode = 2;
    gone.size = 3;
    cache->store(std::string(64, 'a'), gone);
    EXPECT_EQ(verifier.hashFile(path("never/there"), gone, control), std::string(64, 'a'));
    // Without a cache the same request has to open the file, and the missing path then surfaces as
    // an error.
    EXPECT_THROW(DuplicateVerifier(1, nullptr).hashFile(path("never/there"), gone, control), FileSystemError);
}

TEST_F(DuplicateVerification, HashingFillsTheCacheOnlyForAnUnchangedFile) {
    tree.file("archive/a", "bytes");
    const FileIdentity stale = lstatIdentity(path("archive/a"));
    // The new text has 6 bytes instead of 5, so the old identity cannot match even if both writes
    // fall within the same tick of the file system's clock.
    tree.file("archive/a", "BYTES!");
    // The caller still gets the hash of what is there now. It is just not stored, because a hash
    // filed under an outdated identity would later be returned for contents it does not describe.
    const std::string hash = verifier.hashFile(path("archive/a"), stale, control);
    EXPECT_EQ(hash, FileHasher::sha256(path("archive/a")));
    EXPECT_EQ(cache->count(), 0u);
    verifier.hashFile(path("archive/a"), lstatIdentity(path("archive/a")), control);
    EXPECT_EQ(cache->lookup(lstatIdentity(path("archive/a"))), hash);
}

TEST_F(DuplicateVerification, ACachedVerificationTakesNoPermit) {
    // Has a limit of one permit but shares the fixture's cache, so the verification just below
    // leaves both small files known for the later one.
    const DuplicateVerifier single(1, cache);
    tree.file("archive/a", "bytes");
    tree.file("keep/b", "bytes");
    ASSERT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(
        single.verify(path("archive/a"), paths({"keep/b"}), control).value));

    // Another verification holds the only permit, stopped at its first checkpoint while paused.
    tree.file("archive/big", 9 * mebibyte);
    tree.file("keep/big", 9 * mebibyte);
    ScanControl paused;
    paused.pause();
    const std::uint64_t before = bytesRead();
    auto holding =
        std::async(std::launch::async, [&] { return single.verify(path("archive/big"), paths({"keep/big"}), paused); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bytesRead() < before + 8 * mebibyte && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Runs on another thread so that a wait for the permit shows up as a timeout. Called directly,
    // it would block this thread, which is the one that has to resume the holder.
    auto cached =
        std::async(std::launch::async, [&] { return single.verify(path("archive/a"), paths({"keep/b"}), control); });
    const bool answeredWhileHeld = cached.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Comes before any result is fetched. Whether or not the cached verification got through, both
    // futures can finish only once the holder may go on and give its permit back.
    paused.resume();
    EXPECT_TRUE(answeredWhileHeld) << "the cached verification waited for a permit";
    EXPECT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(cached.get().value));
    EXPECT_TRUE(std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(holding.get().value));
}

// ---- texts ---------------------------------------------------------------------------------------------

TEST(DuplicateVerdictTexts, ReasonsCarryTheirKeysTextsAndArguments) {
    // Stands in for an underlying error. Messages that wrap an error must carry it as a message
    // argument, not as plain text, and the expected arguments in the table tell the two apart.
    const LocalizedMessage error = LocalizedMessage::verbatim("boom");
    using Argument = LocalizedMessage::Argument;
    struct Case {
        LocalizedMessage message;
        std::string key;
        std::string english;
        std::vector<Argument> arguments;
    };
    const std::vector<Case> cases{
        {L::core::duplicates::reasonArchiveCopyUnreadable(error),
         "reason.archiveCopyUnreadable",
         "The archive copy could not be read: boom",
         {Argument::message(error)}},
        {L::core::duplicates::reasonNotRegularFile(), "reason.notRegularFile", "Not a regular file.", {}},
        {L::core::duplicates::reasonCloudPlaceholder(),
         "reason.cloudPlaceholder",
         "Stored in the cloud, not downloaded; nothing is downloaded to compare it.",
         {}},
        {L::core::duplicates::reasonPossibleCopyNotDownloaded("/p"),
         "reason.possibleCopyNotDownloaded",
         "Possible copy /p is not downloaded.",
         {Argument::text("/p")}},
        {L::core::duplicates::reasonArchiveCopyHashFailed(error),
         "reason.archiveCopyHashFailed",
         "The archive copy could not be hashed: boom",
         {Argument::message(error)}},
        {L::core::duplicates::reasonPossibleCopyHashFailed("/p", error),
         "reason.possibleCopyHashFailed",
         "Possible copy /p could not be hashed: boom",
         {Argument::text("/p"), Argument::message(error)}},
        {L::core::duplicates::reasonPossibleCopyChanged("/p"),
         "reason.possibleCopyChanged",
         "Possible copy /p changed while being verified.",
         {Argument::text("/p")}},
        {L::core::duplicates::metadataNotCompared(error),
         "metadata.notCompared",
         "Metadata could not be compared: boom",
         {Argument::message(error)}},
    };
    for (const auto& testCase : cases) {
        // The table leaves out the common prefix: "reason.notRegularFile" stands for the key
        // "core.duplicates.reason.notRegularFile".
        EXPECT_EQ(testCase.message.key, "core.duplicates." + testCase.key);
        EXPECT_EQ(testCase.message.english, testCase.english) << testCase.key;
        EXPECT_EQ(testCase.message.arguments(), testCase.arguments) << testCase.key;
    }
}

// ---- the re-check before removal -----------------------------------------------------------------

class DuplicateReverification : public DuplicateVerification {
protected:
    // A candidate "archive/<name>" verified against its survivor "keep/<name>".
    struct Verified {
        std::string candidate;
        std::string survivor;
        // Read before the verification, so it describes the file the proof was made for. A later
        // re-check compares the file on disk with this value.
        FileIdentity candidateIdentity;
        DuplicateInfo proof;
    };

    Verified verified(const std::string& name) {
        tree.file("archive/" + name, "the same bytes");
        tree.file("keep/" + name, "the same bytes");
        Verified result{path("archive/" + name), path("keep/" + name), lstatIdentity(path("archive/" + name)), {}};
        // The proof is copied out while the temporary verdict still exists, that is, before the
        // end of this statement. Keeping the reference instead would leave it dangling.
        result.proof = proofOf(verify("archive/" + name, {"keep/" + name}));
        return result;
    }

    // Passes on the identity recorded at the time of the proof. Reading it afresh here would hide
    // any change made to the candidate since then.
    bool reverify(const Verified& pair) const {
        return verifier.reverify(pair.proof, pair.candidate, pair.candidateIdentity);
    }
};

TEST_F(DuplicateReverification, HoldsForUnchangedFilesAndReadsBothAgain) {
    const Verified pair = verified("a");
    const std::uint64_t before = bytesRead();
    EXPECT_TRUE(reverify(pair));
    EXPECT_GE(bytesRead() - before, 2u * 14) << "both files are read again, whatever the cache knows";
}

TEST_F(DuplicateReverification, FailsWhenEitherFileChanged) {
    // Lives outside the change functions because the mark must still exist when the re-check runs,
    // after the function that set it has returned.
    std::optional<DatalessTestMark> cloudMark;
    // Each change breaks a different condition. The rewritten candidate gets 14 bytes, as many as
    // before, so its size alone does not give it away, and the replaced survivor has the right
    // bytes but is a new file.
    const std::vector<std::pair<const char*, std::function<void(const Verified&)>>> changes{
        {"survivor replaced by the same bytes",
         [&](const Verified& pair) {
             std::filesystem::remove(pair.survivor);
             std::ofstream(pair.survivor) << "the same bytes";
         }},
        {"survivor removed", [&](const Verified& pair) { std::filesystem::remove(pair.survivor); }},
        {"candidate rewritten", [&](const Verified& pair) { std::ofstream(pair.candidate) << "other bytes!!!"; }},
        {"candidate touched",
         [&](const Verified& pair) {
             // The bytes stay the same and only the time moves, by three hours, which is far more
             // than any rounding of file times.
             std::filesystem::last_write_time(pair.candidate,
                                              std::filesystem::file_time_type::clock::now() - std::chrono::hours(3));
         }},
        {"candidate gained an attribute",
         [&](const Verified& pair) { setUserAttribute(pair.candidate, "com.apple.ResourceFork", "r"); }},
        {"survivor gained an attribute", [&](const Verified& pair) { setUserAttribute(pair.survivor, "note", "n"); }},
        {"survivor became cloud-only", [&](const Verified& pair) { cloudMark.emplace(pair.survivor); }},
    };
    int index = 0;
    for (const auto& [name, change] : changes) {
        // Every change works on a new pair named "0", "1" and so on, so damage done by one cannot
        // make the next one fail for the wrong reason.
        const Verified pair = verified(std::to_string(index++));
        change(pair);
        EXPECT_FALSE(reverify(pair)) << name;
    }
}

TEST_F(DuplicateReverification, IgnoredAttributesDoNotMatter) {
    const Verified pair = verified("a");
    // Unlike the attributes added in the previous test, this one does not count as a metadata
    // difference, so a proof survives it.
    setUserAttribute(pair.candidate, "com.apple.quarantine", "q");
    EXPECT_TRUE(reverify(pair));
}

TEST_F(DuplicateReverification, FailsForTwoNamesOfOneFile) {
    const Verified pair = verified("a");
    const std::string link = tree.hardLink("keep/a-link", "keep/a").string();
    // The link is a second name of the survivor, so bytes, attributes and the freshly read
    // identity all agree. Only the check that the two are separate files can refuse it, and
    // without that check a file could be taken as a copy of itself.
    EXPECT_FALSE(verifier.reverify(pair.proof, link, lstatIdentity(link)));
}

TEST_F(DuplicateReverification, AHashingErrorIsThrown) {
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop privileges";
    const Verified pair = verified("a");
    tree.chmod("keep/a", 0);
    // The child reports a plain answer and a thrown error as different texts, because a re-check
    // that swallowed the error and returned false must not pass.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        try {
            return std::string(reverify(pair) ? "true" : "false");
        } catch (const FileSystemError& error) {
            return "threw " + error.description();
        }
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "threw " + FileSystemError::accessDenied(pair.survivor).description());
}

// ---- messages of errors -------------------------------------------------------------------------------

TEST(MessageForError, FileSystemErrorsGiveTheirMessagesOthersTheirDescriptions) {
    const FileSystemError notFound = FileSystemError::notFound("/x");
    EXPECT_EQ(messageForError(notFound), notFound.message());
    // Errors of other types have no message of their own to translate, so their description is
    // taken over word for word.
    EXPECT_EQ(messageForError(CancellationError()), LocalizedMessage::verbatim("cancelled"));
    EXPECT_EQ(messageForError(std::runtime_error("boom")), LocalizedMessage::verbatim("boom"));
}

}  // namespace
}  // namespace qm
