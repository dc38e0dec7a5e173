/*
 * Builds, moves and frees the two forms of a path, keeping one owner for each heap block.
 */
#include "core/archive/TarEntryPath.h"

#include <algorithm>
#include <utility>

namespace qm::TarArchive {

EntryPath::EntryPath(std::string_view text) {
    if (text.size() <= inlineCapacity) {
        std::copy_n(text.data(), text.size(), storage_);
        setInlineSize(text.size());
        return;
    }
    const HeapText heapText{new char[text.size()], text.size()};
    std::memcpy(heapText.data, text.data(), text.size());
    std::memcpy(storage_, &heapText, sizeof heapText);
    storage_[tagOffset] = static_cast<char>(heapTag);
}

EntryPath::EntryPath(EntryPath&& other) noexcept {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    // The emptied source is inline, so its destructor leaves the moved block alone.
    other.setInlineSize(0);
}

EntryPath& EntryPath::operator=(EntryPath other) noexcept {
    // The parameter takes the old text away and frees it.
    std::swap(storage_, other.storage_);
    return *this;
}

EntryPath::~EntryPath() {
    if (!isInline()) delete[] heap().data;
}

}  // namespace qm::TarArchive
