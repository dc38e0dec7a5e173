/*
 * Finds entry values by name through an open-addressing hash table that stores record numbers
 * instead of names. record and find both rely on slotOf, which compares against the names in the
 * caller's entries, and grow keeps free slots available so that its probing ends.
 */
#include "core/archive/EntryValueIndex.h"

#include <functional>

namespace qm::ArchiveInspector {
namespace {

// A power of two, and doubling keeps it one, so that size - 1 works as a bit mask in slotOf.
constexpr std::size_t smallestTable = 64;

}  // namespace

std::size_t EntryValueIndex::slotOf(const std::vector<std::string>& entries, std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(name)&mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = slots_[slot];
        if (held == 0 || entries[records_[held - 1].position] == name) return slot;
    }
}

void EntryValueIndex::grow(const std::vector<std::string>& entries) {
    // At most half full, so a probe meets a free slot soon.
    if ((records_.size() + 1) * 2 <= slots_.size()) return;
    // All slots are cleared and refilled because the mask changes with the size. With 64 slots the
    // 33rd record gives 33 * 2 = 66 and the table doubles to 128.
    slots_.assign(slots_.empty() ? smallestTable : slots_.size() * 2, 0);
    for (std::size_t index = 0; index < records_.size(); ++index) {
        slots_[slotOf(entries, entries[records_[index].position])] = static_cast<std::uint32_t>(index + 1);
    }
}

void EntryValueIndex::record(const std::vector<std::string>& entries, std::size_t position, Values values) {
    // Must come before the slot is taken: it may replace the storage the reference points into,
    // and it creates the first table.
    grow(entries);
    std::uint32_t& slot = slots_[slotOf(entries, entries[position])];
    if (slot != 0) {
        records_[slot - 1] = Record{position, values};
        return;
    }
    records_.push_back(Record{position, values});
    slot = static_cast<std::uint32_t>(records_.size());
}

std::optional<EntryValueIndex::Values> EntryValueIndex::find(const std::vector<std::string>& entries,
                                                             std::string_view name) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint32_t slot = slots_[slotOf(entries, name)];
    if (slot == 0) return std::nullopt;
    return records_[slot - 1].values;
}

}  // namespace qm::ArchiveInspector
