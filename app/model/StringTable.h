#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

// One language's "Strings" table: catalog keys to format texts. Immutable once loaded, so any
// thread may read it.
class StringTable {
public:
    // The table in `path` (a JSON object of texts); none when the file is missing, unreadable or
    // not such an object. Members that are not texts are skipped.
    static std::optional<StringTable> load(const std::string& path);
    static StringTable fromEntries(std::unordered_map<std::string, std::string> entries);

    // The format text for the key; none when the table has no entry for it.
    const std::string* find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    explicit StringTable(std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> entries)
        : entries_(std::move(entries)) {}
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> entries_;
};

}  // namespace qm
