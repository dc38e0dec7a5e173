#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

// The entry indexes leading from a walk's root to one of its folders, by which the walk takes its
// folders in order. Held in place up to a depth most trees stay within, so that making one for
// each folder found allocates nothing; deeper places are held on the heap.
class FolderPlace {
public:
    static constexpr std::size_t heldInPlace = 24;

    FolderPlace() = default;
    // Compared through views of it, which a copy or a move would leave pointing elsewhere.
    FolderPlace(const FolderPlace&) = delete;
    FolderPlace& operator=(const FolderPlace&) = delete;

    // Becomes the place of the entry `index` of the folder at `parent`.
    void assign(std::span<const std::uint32_t> parent, std::uint32_t index);
    std::span<const std::uint32_t> indexes() const;

private:
    std::array<std::uint32_t, heldInPlace> inPlace_{};
    std::vector<std::uint32_t> deeper_;  // the whole place, when it does not fit in place
    std::size_t size_ = 0;
};

}  // namespace qm
