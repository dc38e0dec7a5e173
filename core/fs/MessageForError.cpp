/*
 * Tells errors apart by their runtime type, so a FileSystemError passed as a plain std::exception
 * is still recognised.
 */
#include "core/fs/MessageForError.h"

#include "core/fs/FileSystemError.h"

namespace qm {

LocalizedMessage messageForError(const std::exception& error) {
    if (const auto* fileSystemError = dynamic_cast<const FileSystemError*>(&error)) return fileSystemError->message();
    return LocalizedMessage::verbatim(error.what());
}

}  // namespace qm
