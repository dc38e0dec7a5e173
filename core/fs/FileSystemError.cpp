/*
 * Sorts failed file operations into typed cases and gives each a text. fromErrno() maps the errno
 * codes that have a case of their own and keeps the others as Posix with their code. The
 * constructor words the case through messageOf() and stores the English text as the description,
 * while message() builds the localized message anew on each call. The queries and the hash read
 * the same stored case.
 */
#include "core/fs/FileSystemError.h"

#include <cerrno>

#include "core/base/ErrnoDescription.h"
#include "core/base/Hashing.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

LocalizedMessage messageOf(const FileSystemError::Case& value) {
    // The lambda is instantiated once for each case type, and if constexpr drops the branches that
    // do not fit, so a branch may use fields only its case has, such as location or inUse. A new
    // case needs its own branch here, or no value would be returned for it.
    return std::visit(
        []<class C>(const C& error) -> LocalizedMessage {
            namespace fs = L::core::fs;
            if constexpr (std::is_same_v<C, FileSystemError::NotFound>) return fs::errorNotFound(error.path);
            if constexpr (std::is_same_v<C, FileSystemError::AccessDenied>) return fs::errorAccessDenied(error.path);
            if constexpr (std::is_same_v<C, FileSystemError::NotADirectory>) return fs::errorNotADirectory(error.path);
            if constexpr (std::is_same_v<C, FileSystemError::IsSymlink>) return fs::errorSymlinkRefused(error.path);
            if constexpr (std::is_same_v<C, FileSystemError::CrossDevice>) return fs::errorCrossDevice(error.path);
            if constexpr (std::is_same_v<C, FileSystemError::IdentityMismatch>) {
                return fs::errorIdentityMismatch(error.path);
            }
            if constexpr (std::is_same_v<C, FileSystemError::Posix>) {
                return LocalizedMessage::verbatim(errnoDescription(error.code) + " (" + std::to_string(error.code) +
                                                  "): " + error.path);
            }
            if constexpr (std::is_same_v<C, FileSystemError::CloudPlaceholder>) {
                return fs::errorCloudPlaceholder(error.path);
            }
            if constexpr (std::is_same_v<C, FileSystemError::InvalidPath>) return fs::errorInvalidPath(error.path);
            if constexpr (std::is_same_v<C, FileSystemError::StrayEntry>) {
                return fs::errorStrayEntry(error.path, error.location);
            }
            if constexpr (std::is_same_v<C, FileSystemError::VolumeFullForTrash>) {
                return fs::errorVolumeFullForTrash(error.path);
            }
            if constexpr (std::is_same_v<C, FileSystemError::VolumeFullFilesInUse>) {
                return fs::errorVolumeFullFilesInUse(error.path, error.inUse);
            }
        },
        value);
}

}  // namespace

// The text is made from the member, not from the parameter, which has been moved from; value_ must
// therefore be declared before description_.
FileSystemError::FileSystemError(Case value) : value_(std::move(value)), description_(messageOf(value_).english) {}

FileSystemError FileSystemError::fromErrno(int code, std::string path) {
    switch (code) {
        case EPERM:
        case EACCES:
            return accessDenied(std::move(path));
        case ENOENT:
            return notFound(std::move(path));
        case EXDEV:
            return crossDevice(std::move(path));
        case ENOTDIR:
            return notADirectory(std::move(path));
        case ELOOP:
            // Opening a final symbolic link with O_NOFOLLOW fails with ELOOP, hence this case; too
            // many links along the path give the same code.
            return isSymlink(std::move(path));
        default:
            return posix(std::move(path), code);
    }
}

LocalizedMessage FileSystemError::notFoundMessage(const std::string& path) { return L::core::fs::errorNotFound(path); }

bool FileSystemError::isNotFoundDescription(std::string_view text) { return text.starts_with("Not found: "); }

const std::string& FileSystemError::path() const {
    // Compiles only while each case has a path field. The explicit return type avoids a copy, and
    // the reference lives no longer than this error.
    return std::visit([](const auto& error) -> const std::string& { return error.path; }, value_);
}

bool FileSystemError::isVolumeFull() const {
    const auto* posix = std::get_if<Posix>(&value_);
    // fromErrno() has no case for a full disk or an exceeded quota, so both arrive as Posix and
    // are told by their code.
    return std::holds_alternative<VolumeFullFilesInUse>(value_) ||
           (posix != nullptr && (posix->code == ENOSPC || posix->code == EDQUOT));
}

LocalizedMessage FileSystemError::message() const { return messageOf(value_); }

}  // namespace qm

std::size_t std::hash<qm::FileSystemError>::operator()(const qm::FileSystemError& error) const {
    const auto& value = error.value();
    const auto* posix = std::get_if<qm::FileSystemError::Posix>(&value);
    // The index keeps different cases with one path apart. Errors that differ only in other
    // fields, such as location, share a hash, which a hash table tolerates.
    return qm::hashValues(value.index(), error.path(), posix ? posix->code : 0);
}
