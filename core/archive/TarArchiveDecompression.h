#pragma once

#include <cstdint>
#include <optional>

#include "core/archive/StreamDecoder.h"
#include "core/archive/TarArchive.h"
#include "core/archive/TarArchiveParser.h"

namespace qm::TarArchive {

// Feeds the parser with what `decoder` makes of the file open at `fd` from `offset` on, in
// steps over a 1 MiB input and a 64 KiB output window, until the parser is done or the
// compressed stream ends. Gives the problem that stopped it: cancelled, unreadable, damaged
// data (also when the damage lies in the step that finished the parser), data that ends early,
// or a stream that ends before the tar end marker. `decoder` null means it could not be set up.
std::optional<LocalizedMessage> decompress(int fd, std::uint64_t offset, StreamDecoder* decoder, Parser& parser,
                                           const CancellationCheck& isCancelled);

}  // namespace qm::TarArchive
