/*
 * Checks how errno values become file system errors, and how each error then presents itself as
 * text and as a value. Errors are built with the named factories or through fromErrno, then read
 * back through message(), description(), what() and path(), which must agree with one another.
 * Cases with a key carry the path as their argument, while a plain system error is finished text
 * without one. Equality and hashing rest on the case, the path and the code together.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "core/fs/FileSystemError.h"

namespace qm {
namespace {

TEST(FileSystemErrorFromErrno, MapsBySymbol) {
    // EPERM and EACCES fall together into access denied. EIO and EBUSY have no case of their own,
    // so they keep their number beside the path.
    const std::pair<int, FileSystemError> cases[] = {
        {EPERM, FileSystemError::accessDenied("/p")},    {EACCES, FileSystemError::accessDenied("/p")},
        {ENOENT, FileSystemError::notFound("/p")},       {EXDEV, FileSystemError::crossDevice("/p")},
        {ENOTDIR, FileSystemError::notADirectory("/p")}, {ELOOP, FileSystemError::isSymlink("/p")},
        {EIO, FileSystemError::posix("/p", EIO)},        {EBUSY, FileSystemError::posix("/p", EBUSY)},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(FileSystemError::fromErrno(code, "/p"), expected) << code;
    }
}

TEST(FileSystemErrorMessage, EachCaseHasItsKeyTextAndPathArgument) {
    struct Case {
        FileSystemError error;
        const char* key;
        const char* english;
    };
    // The space in the path shows that it reaches the text and the argument as given, neither
    // quoted nor escaped.
    const Case cases[] = {
        {FileSystemError::notFound("/a b"), "core.fs.error.notFound", "Not found: /a b"},
        {FileSystemError::accessDenied("/a b"), "core.fs.error.accessDenied", "Access denied: /a b"},
        {FileSystemError::notADirectory("/a b"), "core.fs.error.notADirectory", "Not a directory: /a b"},
        {FileSystemError::isSymlink("/a b"), "core.fs.error.symlinkRefused", "Refusing to follow symbolic link: /a b"},
        {FileSystemError::crossDevice("/a b"), "core.fs.error.crossDevice", "Different volume (mount boundary): /a b"},
        {FileSystemError::identityMismatch("/a b"), "core.fs.error.identityMismatch",
         "The item changed since it was scanned: /a b"},
        {FileSystemError::cloudPlaceholder("/a b"), "core.fs.error.cloudPlaceholder",
         "Stored in the cloud, not downloaded: /a b"},
        {FileSystemError::invalidPath("/a b"), "core.fs.error.invalidPath", "Invalid path: /a b"},
    };
    for (const auto& c : cases) {
        const auto message = c.error.message();
        EXPECT_EQ(message.key, c.key);
        EXPECT_EQ(message.english, c.english);
        EXPECT_EQ(message.arguments(), std::vector{LocalizedMessage::Argument::text("/a b")}) << c.key;
        EXPECT_EQ(c.error.description(), c.english);
        // what() gives a C string, so the characters are compared and not the pointers.
        EXPECT_STREQ(c.error.what(), c.english);
        EXPECT_EQ(c.error.path(), "/a b");
    }
}

TEST(FileSystemErrorMessage, PosixIsVerbatimWithTheSystemText) {
    const auto error = FileSystemError::fromErrno(EIO, "/Volumes/Disk/file");
    const auto message = error.message();
    // With no key there is nothing to look up, so the english text must already hold the path and
    // the number.
    EXPECT_TRUE(message.key.empty());
    EXPECT_TRUE(message.arguments().empty());
    EXPECT_EQ(message.english, "Input/output error (5): /Volumes/Disk/file");
    EXPECT_EQ(error.description(), message.english);
}

TEST(FileSystemErrorMessage, NotFoundTextIsRecognised) {
    const auto message = FileSystemError::notFoundMessage("/x");
    EXPECT_EQ(message, FileSystemError::notFound("/x").message());
    EXPECT_TRUE(FileSystemError::isNotFoundDescription(message.english));
    EXPECT_FALSE(FileSystemError::isNotFoundDescription("Access denied: /x"));
    // The match is by case: "Not found: /x" is recognised, the same words with a small n are not.
    EXPECT_FALSE(FileSystemError::isNotFoundDescription("not found: /x"));
}

TEST(FileSystemErrorValue, EqualityAndHashCoverCasePathAndCode) {
    const std::hash<FileSystemError> hash;
    EXPECT_EQ(FileSystemError::posix("/p", 5), FileSystemError::posix("/p", 5));
    // Only equal values are held to equal hashes; unequal ones may collide, so that is not tested.
    EXPECT_EQ(hash(FileSystemError::posix("/p", 5)), hash(FileSystemError::posix("/p", 5)));
    EXPECT_NE(FileSystemError::posix("/p", 5), FileSystemError::posix("/p", 16));
    EXPECT_NE(FileSystemError::notFound("/p"), FileSystemError::accessDenied("/p"));
    EXPECT_NE(FileSystemError::notFound("/p"), FileSystemError::notFound("/q"));
    EXPECT_TRUE(FileSystemError::accessDenied("/p").isAccessDenied());
    EXPECT_FALSE(FileSystemError::notFound("/p").isAccessDenied());
}

TEST(FileSystemErrorValue, IsPresentable) {
    const FileSystemError error = FileSystemError::notFound("/gone");
    // Seen through the base class, the error must still be recognised by its dynamic type to give
    // its own key.
    const std::exception& asException = error;
    EXPECT_EQ(LocalizedMessage::describing(asException).key, "core.fs.error.notFound");
}

}  // namespace
}  // namespace qm
