#pragma once

#include <optional>

#include "core/archive/StreamDecoder.h"
#include "core/archive/TarArchive.h"
#include "core/archive/TarArchiveParser.h"

namespace qm::TarArchive {

// Feeds the parser with what `decoder` makes of the whole file open at `fd`, in steps over a
// 1 MiB input and a 64 KiB output window, until the parser meets a problem or the compressed
// stream ends. Past the tar end marker the rest is still decoded (and counted against the
// expansion limit): a hole of zeros can read as an end marker, and only the stream's own checks
// at its end tell such damage apart. Gives the problem that stopped it: cancelled, unreadable,
// damaged data (also when the damage lies in the step that finished the parser), data that ends
// early, or a stream that ends before the tar end marker. `decoder` null means it could not be
// set up.
std::optional<LocalizedMessage> decompress(int fd, StreamDecoder* decoder, Parser& parser,
                                           const CancellationCheck& isCancelled);

}  // namespace qm::TarArchive
