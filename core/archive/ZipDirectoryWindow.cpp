/*
 * Serves ranges of the directory from one buffered piece, reading a new piece only when a request
 * is not wholly inside it.
 */
#include "core/archive/ZipDirectoryWindow.h"

#include <algorithm>
#include <limits>

namespace qm::ArchiveInspector {
namespace {

constexpr std::uint64_t pieceBytes = 1 << 20;

}  // namespace

std::optional<std::span<const std::uint8_t>> ZipDirectoryWindow::bytes(std::uint64_t position, std::uint64_t length) {
    // Subtracting after the first test cannot wrap, and it keeps `position + length` below within
    // `size_`.
    if (position > size_ || size_ - position < length) return std::nullopt;
    if (position < pieceStart_ || position + length > pieceStart_ + piece_.size()) {
        // With 3 MiB left, a 46-byte request reads 1 MiB and a 2 MiB request reads 2 MiB.
        const std::uint64_t count = std::min(size_ - position, std::max(length, pieceBytes));
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        std::optional<std::vector<std::uint8_t>> piece;
        if (offset_ <= largest && position <= largest - offset_) {
            piece = source_.read(static_cast<std::int64_t>(offset_ + position), static_cast<std::int64_t>(count));
        }
        if (!piece) {
            failed_ = true;
            return std::nullopt;
        }
        piece_ = std::move(*piece);
        pieceStart_ = position;
    }
    return std::span<const std::uint8_t>(piece_).subspan(position - pieceStart_, length);
}

}  // namespace qm::ArchiveInspector
