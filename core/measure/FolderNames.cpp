/*
 * Gathers a folder's names in growing buffers, then packs them into one exactly sized block.
 */
#include "core/measure/FolderNames.h"

namespace qm {

void FolderNames::Collector::add(std::string_view name) {
    bytes_.append(name);
    // The end is noted before the NUL is added: "ab" then "c" give ends 2 and 4, and the second
    // name starts at 3.
    ends_.push_back(bytes_.size());
    bytes_.push_back('\0');
}

FolderNames FolderNames::Collector::take() {
    FolderNames names;
    if (ends_.empty()) return names;
    const std::size_t count = ends_.size();
    const std::size_t identitiesSize = count * sizeof(Identity);
    const std::size_t endsSize = count * sizeof(std::size_t);
    names.block_ = std::make_unique_for_overwrite<char[]>(identitiesSize + endsSize + bytes_.size());
    // The block starts uninitialised, so the identities must be constructed before use.
    std::uninitialized_value_construct_n(reinterpret_cast<Identity*>(names.block_.get()), count);
    std::memcpy(names.block_.get() + identitiesSize, ends_.data(), endsSize);
    std::memcpy(names.block_.get() + identitiesSize + endsSize, bytes_.data(), bytes_.size());
    names.count_ = count;
    bytes_.clear();
    ends_.clear();
    return names;
}

// The views point into the block and must not outlive it.
void FolderNames::viewsInto(std::vector<std::string_view>& views) const {
    views.clear();
    for (std::size_t index = 0; index < count_; ++index) views.push_back((*this)[index]);
}

}  // namespace qm
