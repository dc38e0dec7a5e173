#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "core/base/TextComparisons.h"

namespace qm::TarArchive {

// An entry's path, owning its characters: up to `inlineCapacity` of them are held in the value
// itself, so the paths of most archives take no heap block each (a listing holds hundreds of
// thousands); a longer one has a block of its own. It reads and compares like the std::string it
// stands for.
class EntryPath : public TextComparisons<EntryPath> {
public:
    static constexpr std::size_t inlineCapacity = 47;

    EntryPath() noexcept { setInlineSize(0); }
    EntryPath(std::string_view text);                                          // NOLINT(google-explicit-constructor)
    EntryPath(const std::string& text) : EntryPath(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
    EntryPath(const char* text) : EntryPath(std::string_view(text)) {}         // NOLINT(google-explicit-constructor)
    EntryPath(const EntryPath& other) : EntryPath(other.view()) {}
    EntryPath(EntryPath&& other) noexcept;
    EntryPath& operator=(EntryPath other) noexcept;
    ~EntryPath();

    std::string_view view() const {
        if (isInline()) return std::string_view(storage_, inlineSize());
        const HeapText text = heap();
        return std::string_view(text.data, text.size);
    }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
    operator std::string() const { return str(); }        // NOLINT(google-explicit-constructor)

    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }

    bool operator==(const EntryPath& other) const { return view() == other.view(); }
    std::strong_ordering operator<=>(const EntryPath& other) const { return view() <=> other.view(); }

private:
    struct HeapText {
        char* data;
        std::size_t size;
    };
    // The last byte tells the forms apart: the size of an inline text, or `heapTag`.
    static constexpr std::size_t tagOffset = inlineCapacity;
    static constexpr std::uint8_t heapTag = 0xff;

    bool isInline() const { return static_cast<std::uint8_t>(storage_[tagOffset]) != heapTag; }
    std::size_t inlineSize() const { return static_cast<std::uint8_t>(storage_[tagOffset]); }
    void setInlineSize(std::size_t size) { storage_[tagOffset] = static_cast<char>(size); }
    HeapText heap() const {
        HeapText text;
        std::memcpy(&text, storage_, sizeof text);
        return text;
    }

    alignas(HeapText) char storage_[tagOffset + 1];
};

inline std::ostream& operator<<(std::ostream& stream, const EntryPath& path) { return stream << path.view(); }

inline std::string operator+(const EntryPath& path, std::string_view more) { return path.str().append(more); }

}  // namespace qm::TarArchive
