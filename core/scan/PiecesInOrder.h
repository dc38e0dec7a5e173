#pragma once

#include <cstddef>
#include <functional>

#include "core/scan/CandidateProvider.h"

namespace qm::PiecesInOrder {

// The most pieces run ahead of the first whose events are not sent yet: their events wait in memory.
inline constexpr std::size_t mostAhead = 64;

// One piece of a source's scan: sends its events through the emit it is given.
using Piece = std::function<void(std::size_t index, const CandidateProvider::Emit& emit)>;

// Runs piece(0) to piece(count - 1), each once, on the calling thread and on up to `threads - 1`
// threads of its own, and sends their events through `emit` on the calling thread exactly as
// running them one after the other would: piece by piece in index order, each piece's in the
// order it sent them. `checkpoint` is called on the calling thread before each piece's events are
// sent (or, with one thread, before each piece runs): a paused scan holds the events there, and
// what it throws (a cancelled one's CancellationError) ends the run as a piece's throw does. When
// a piece throws, the events it sent before are sent, then what it threw is rethrown here once
// the pieces still running have ended; no later piece's events are sent.
void run(std::size_t count, std::size_t threads, const Piece& piece, const CandidateProvider::Emit& emit,
         const std::function<void()>& checkpoint);

}  // namespace qm::PiecesInOrder
