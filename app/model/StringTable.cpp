/*
 * Loads a flat JSON object of texts into a lookup table. An unreadable file or a document that
 * isn't an object gives no table.
 */
#include "app/model/StringTable.h"

#include <nlohmann/json.hpp>

#include "core/fs/SmallFile.h"

namespace qm {

namespace {

// A table of every catalog text in one language stays far below this.
constexpr std::uint64_t largestStringTable = 16 * 1024 * 1024;

}  // namespace

std::optional<StringTable> StringTable::load(const std::string& path) {
    const auto bytes = readSmallFile(path, largestStringTable);
    if (!bytes) return std::nullopt;
    // The final false turns parse exceptions off: malformed text gives a discarded value, which
    // fails the object check below.
    const auto document = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!document.is_object()) return std::nullopt;
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> entries;
    for (const auto& [key, value] : document.items()) {
        // Values that aren't strings are skipped, and the rest of the table still loads.
        if (value.is_string()) entries.emplace(key, value.get<std::string>());
    }
    return StringTable(std::move(entries));
}

StringTable StringTable::fromEntries(std::unordered_map<std::string, std::string> entries) {
    return StringTable({std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end())});
}

// The pointer leads into the table and must not outlive it; null means the key is absent.
const std::string* StringTable::find(std::string_view key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace qm
