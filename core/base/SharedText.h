#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/TextComparisons.h"

namespace qm {

// An immutable text that copies share: one counted block holds the characters, and each holder
// keeps a pointer to it and where its own part begins, so a path and the identifier that ends in
// it are stored once. It reads and compares like the std::string it was made from; the empty text
// holds no block. Copies may be made and dropped on any thread.
class SharedText : public TextComparisons<SharedText> {
public:
    SharedText() = default;
    SharedText(std::string_view text);                                           // NOLINT(google-explicit-constructor)
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
    SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT(google-explicit-constructor)
    SharedText(const SharedText& other) : block_(other.block_), start_(other.start_) {
        if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
    }
    SharedText(SharedText&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)), start_(std::exchange(other.start_, 0)) {}
    SharedText& operator=(SharedText other) noexcept {
        std::swap(block_, other.block_);
        std::swap(start_, other.start_);
        return *this;
    }
    ~SharedText();

    // The text from `offset` on (at most its size), sharing this text's block.
    SharedText from(std::size_t offset) const;
    // Whether both read the same characters of one block.
    bool sharesWith(const SharedText& other) const { return block_ == other.block_ && start_ == other.start_; }

    std::string_view view() const {
        return block_ ? std::string_view(block_->characters() + start_, block_->size - start_) : std::string_view();
    }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
    operator std::string() const { return str(); }        // NOLINT(google-explicit-constructor)

    bool empty() const { return size() == 0; }
    std::size_t size() const { return block_ ? block_->size - start_ : 0; }
    std::size_t length() const { return size(); }
    // Always ends in a NUL: every part runs to the end of its block.
    const char* c_str() const { return block_ ? block_->characters() + start_ : ""; }
    const char* data() const { return c_str(); }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }
    char front() const { return view().front(); }
    char back() const { return view().back(); }
    char operator[](std::size_t index) const { return view()[index]; }
    std::size_t find(std::string_view text, std::size_t position = 0) const { return view().find(text, position); }
    std::size_t find(char character, std::size_t position = 0) const { return view().find(character, position); }
    std::size_t rfind(std::string_view text, std::size_t position = std::string::npos) const {
        return view().rfind(text, position);
    }
    std::size_t rfind(char character, std::size_t position = std::string::npos) const {
        return view().rfind(character, position);
    }
    std::size_t find_last_of(char character) const { return view().find_last_of(character); }
    std::string substr(std::size_t position, std::size_t count = std::string::npos) const {
        return std::string(view().substr(position, count));
    }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
    int compare(std::string_view other) const { return view().compare(other); }

    bool operator==(const SharedText& other) const { return sharesWith(other) || view() == other.view(); }
    std::strong_ordering operator<=>(const SharedText& other) const { return view() <=> other.view(); }

private:
    struct Block {
        std::atomic<std::uint32_t> references{1};
        std::uint32_t size = 0;
        const char* characters() const { return reinterpret_cast<const char*>(this + 1); }
    };

    Block* block_ = nullptr;
    std::uint32_t start_ = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const SharedText& text) { return stream << text.view(); }

inline std::string operator+(const SharedText& text, std::string_view more) {
    return std::string(text.view()).append(more);
}
inline std::string operator+(std::string_view before, const SharedText& text) {
    return std::string(before).append(text.view());
}
inline std::string operator+(const std::string& before, const SharedText& text) {
    return std::string(before).append(text.view());
}
inline std::string operator+(const char* before, const SharedText& text) {
    return std::string(before).append(text.view());
}
inline std::string operator+(const SharedText& text, const std::string& more) {
    return std::string(text.view()).append(more);
}
inline std::string operator+(const SharedText& text, const char* more) { return std::string(text.view()).append(more); }

}  // namespace qm

// Hashes as the std::string it reads.
template <>
struct std::hash<qm::SharedText> {
    std::size_t operator()(const qm::SharedText& text) const { return std::hash<std::string_view>{}(text.view()); }
};
