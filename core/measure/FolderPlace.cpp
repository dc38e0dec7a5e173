/*
 * Stores a parent's indexes plus one more in a fixed array or a vector; the length assign records
 * tells indexes which to view.
 */
#include "core/measure/FolderPlace.h"

#include <algorithm>

namespace qm {

void FolderPlace::assign(std::span<const std::uint32_t> parent, std::uint32_t index) {
    size_ = parent.size() + 1;
    // A parent of 23 still fits; one of 24 goes to the vector.
    if (size_ <= heldInPlace) {
        deeper_.clear();
        std::ranges::copy(parent, inPlace_.begin());
        inPlace_[parent.size()] = index;
        return;
    }
    // Leaves room for the last index, so push_back never reallocates.
    deeper_.reserve(size_);
    deeper_.assign(parent.begin(), parent.end());
    deeper_.push_back(index);
}

std::span<const std::uint32_t> FolderPlace::indexes() const {
    if (size_ <= heldInPlace) return std::span<const std::uint32_t>(inPlace_).first(size_);
    return deeper_;
}

}  // namespace qm
