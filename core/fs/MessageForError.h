#pragma once

#include <exception>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The message an error contributes to a reason: a FileSystemError's own catalog message, and for
// any other error (cancellation included) its description as a verbatim text. Unlike
// LocalizedMessage::describing, other presentable errors are not asked for their messages.
LocalizedMessage messageForError(const std::exception& error);

}  // namespace qm
