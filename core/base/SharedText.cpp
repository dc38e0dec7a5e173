/*
 * Allocates, fills and releases the counted blocks behind shared texts, laying the characters and
 * a closing NUL directly after the header.
 */
#include "core/base/SharedText.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace qm {

SharedText::SharedText(std::string_view text) {
    if (text.empty()) return;
    // The block stores its size in 32 bits, so a longer text would be cut short by the cast below.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text too long to share");
    void* memory = ::operator new(sizeof(Block) + text.size() + 1);
    block_ = new (memory) Block;
    block_->size = static_cast<std::uint32_t>(text.size());
    char* characters = reinterpret_cast<char*>(block_ + 1);
    std::memcpy(characters, text.data(), text.size());
    characters[text.size()] = '\0';
}

SharedText::~SharedText() {
    if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block_->~Block();
        ::operator delete(static_cast<void*>(block_));
    }
}

SharedText SharedText::from(std::size_t offset) const {
    if (offset >= size()) return {};
    SharedText part(*this);
    // Offsets add up: from(3).from(2) on "abcdefgh" starts at 5 and reads "fgh".
    part.start_ += static_cast<std::uint32_t>(offset);
    return part;
}

}  // namespace qm
