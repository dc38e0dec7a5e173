#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The error of the file-system primitives. Every case names the path concerned (as the caller
// gave it or as the failing step built it) and yields a user-visible message. Not stored in
// files, so it has no JSON form.
class FileSystemError : public std::exception, public PresentableError {
public:
    struct NotFound {
        std::string path;
        bool operator==(const NotFound&) const = default;
    };
    struct AccessDenied {
        std::string path;
        bool operator==(const AccessDenied&) const = default;
    };
    struct NotADirectory {
        std::string path;
        bool operator==(const NotADirectory&) const = default;
    };
    // ELOOP, a link met where none may be crossed, or hashing of something not a regular file.
    struct IsSymlink {
        std::string path;
        bool operator==(const IsSymlink&) const = default;
    };
    struct CrossDevice {
        std::string path;
        bool operator==(const CrossDevice&) const = default;
    };
    // The item no longer matches its recorded identity.
    struct IdentityMismatch {
        std::string path;
        bool operator==(const IdentityMismatch&) const = default;
    };
    // What was swapped in for the item while it was moved could not be put back at `path`; it
    // was left at `location`.
    struct StrayEntry {
        std::string path;
        std::string location;
        bool operator==(const StrayEntry&) const = default;
    };
    // Any errno without a case of its own.
    struct Posix {
        std::string path;
        std::int32_t code = 0;
        bool operator==(const Posix&) const = default;
    };
    // A dataless file whose contents would have to be downloaded.
    struct CloudPlaceholder {
        std::string path;
        bool operator==(const CloudPlaceholder&) const = default;
    };
    // A path that cannot be normalised, or "/" where an item is required.
    struct InvalidPath {
        std::string path;
        bool operator==(const InvalidPath&) const = default;
    };
    // The item's volume is too full to move it to the Trash (no room for the Trash folder or for
    // the item's name in it); nothing was moved.
    struct VolumeFullForTrash {
        std::string path;
        bool operator==(const VolumeFullForTrash&) const = default;
    };
    // The item's volume is too full to remove it, and the files of it that would have been emptied
    // to make room were left whole because `inUse` of them are open or mapped by programs.
    struct VolumeFullFilesInUse {
        std::string path;
        std::int64_t inUse = 0;
        bool operator==(const VolumeFullFilesInUse&) const = default;
    };
    using Case = std::variant<NotFound, AccessDenied, NotADirectory, IsSymlink, CrossDevice, IdentityMismatch, Posix,
                              CloudPlaceholder, InvalidPath, StrayEntry, VolumeFullForTrash, VolumeFullFilesInUse>;

    explicit FileSystemError(Case value);

    static FileSystemError notFound(std::string path) { return FileSystemError(NotFound{std::move(path)}); }
    static FileSystemError accessDenied(std::string path) { return FileSystemError(AccessDenied{std::move(path)}); }
    static FileSystemError notADirectory(std::string path) { return FileSystemError(NotADirectory{std::move(path)}); }
    static FileSystemError isSymlink(std::string path) { return FileSystemError(IsSymlink{std::move(path)}); }
    static FileSystemError crossDevice(std::string path) { return FileSystemError(CrossDevice{std::move(path)}); }
    static FileSystemError identityMismatch(std::string path) {
        return FileSystemError(IdentityMismatch{std::move(path)});
    }
    static FileSystemError posix(std::string path, std::int32_t code) {
        return FileSystemError(Posix{std::move(path), code});
    }
    static FileSystemError cloudPlaceholder(std::string path) {
        return FileSystemError(CloudPlaceholder{std::move(path)});
    }
    static FileSystemError invalidPath(std::string path) { return FileSystemError(InvalidPath{std::move(path)}); }
    static FileSystemError strayEntry(std::string path, std::string location) {
        return FileSystemError(StrayEntry{std::move(path), std::move(location)});
    }
    static FileSystemError volumeFullForTrash(std::string path) {
        return FileSystemError(VolumeFullForTrash{std::move(path)});
    }
    static FileSystemError volumeFullFilesInUse(std::string path, std::int64_t inUse) {
        return FileSystemError(VolumeFullFilesInUse{std::move(path), inUse});
    }

    // The case of a failing call's errno, by symbol: EPERM/EACCES, ENOENT, EXDEV, ENOTDIR and
    // ELOOP have cases of their own; anything else is posix with the code.
    static FileSystemError fromErrno(int code, std::string path);

    // The "Not found: <path>" message, for code that builds or recognises it without an error.
    static LocalizedMessage notFoundMessage(const std::string& path);
    // Whether a text begins with "Not found: ".
    static bool isNotFoundDescription(std::string_view text);

    const Case& value() const { return value_; }
    const std::string& path() const;
    bool isAccessDenied() const { return std::holds_alternative<AccessDenied>(value_); }
    // Whether the volume or the owner's quota had no room left (ENOSPC or EDQUOT, or files in use
    // kept from being emptied to make room).
    bool isVolumeFull() const;

    // The catalog message with the path as its one text argument; posix gives a verbatim text:
    // the system's description of the code, " (", the code, "): " and the path.
    LocalizedMessage message() const override;
    // The English text of the message.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const FileSystemError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm

template <>
struct std::hash<qm::FileSystemError> {
    std::size_t operator()(const qm::FileSystemError& error) const;
};
