#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/Hashing.h"

namespace qm {

// A vector whose copies share their elements until one of them is changed: one pointer where it is
// held, its elements in one block with their count and a reference count, none for an empty
// vector. It reads, compares and hashes like the std::vector it stands for. A block made whole
// holds its elements and no more; one grown by appending has room for the next power of two, so
// appends take amortized constant time. Every non-const access first gives the holder its own
// block when others share it, so no other holder sees a change; a block that holders share is
// never written, so copies may be read and dropped on any thread. A reference or iterator taken to
// change an element is good only until the vector is next copied.
template <class T>
class SharedVectorPool;

template <class T>
class SharedVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    SharedVector() = default;
    SharedVector(std::vector<T> elements) {  // NOLINT(google-explicit-constructor)
        build(elements.size(), [&](T* items) { std::uninitialized_move(elements.begin(), elements.end(), items); });
    }
    SharedVector(std::initializer_list<T> elements) {
        build(elements.size(), [&](T* items) { std::uninitialized_copy(elements.begin(), elements.end(), items); });
    }
    template <std::input_iterator Iterator>
    SharedVector(Iterator first, Iterator last) {
        for (; first != last; ++first) push_back(*first);
    }
    SharedVector(const SharedVector& other) : block_(other.block_) {
        if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
    }
    SharedVector(SharedVector&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedVector& operator=(SharedVector other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    SharedVector& operator=(std::initializer_list<T> elements) { return *this = SharedVector(elements); }
    ~SharedVector() { release(block_); }

    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    // How many elements fit before an append moves them to a larger block.
    std::size_t capacity() const { return block_ ? block_->capacity() : 0; }

    const T* data() const { return block_ ? block_->items() : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T* cbegin() const { return begin(); }
    const T* cend() const { return end(); }
    auto rbegin() const { return std::make_reverse_iterator(end()); }
    auto rend() const { return std::make_reverse_iterator(begin()); }
    const T& operator[](std::size_t index) const { return data()[index]; }
    const T& at(std::size_t index) const {
        if (index >= size()) throw std::out_of_range("SharedVector::at");
        return data()[index];
    }
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[size() - 1]; }

    // The elements to change in place; elements other holders share are copied first.
    T* data() { return block_ ? own()->items() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    auto rbegin() { return std::make_reverse_iterator(end()); }
    auto rend() { return std::make_reverse_iterator(begin()); }
    T& operator[](std::size_t index) { return data()[index]; }
    T& at(std::size_t index) {
        if (index >= size()) throw std::out_of_range("SharedVector::at");
        return data()[index];
    }
    T& front() { return data()[0]; }
    T& back() { return data()[size() - 1]; }

    void clear() { SharedVector().swap(*this); }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Arguments>
    T& emplace_back(Arguments&&... arguments) {
        // Made before the block may move, since the arguments may be this vector's own elements.
        T value = make(std::forward<Arguments>(arguments)...);
        if (!block_ || isShared() || block_->size == block_->capacity()) reallocate(std::bit_ceil(size() + 1), true);
        T* slot = block_->items() + block_->size;
        std::construct_at(slot, std::move(value));
        ++block_->size;
        return *slot;
    }
    void pop_back() { erase(end() - 1); }

    T* insert(const T* position, T value) {
        const auto index = static_cast<std::size_t>(position - cbegin());
        emplace_back(std::move(value));
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    template <std::input_iterator Iterator>
    T* insert(const T* position, Iterator first, Iterator last) {
        const auto index = static_cast<std::size_t>(position - cbegin());
        const std::size_t before = size();
        for (; first != last; ++first) emplace_back(*first);
        std::rotate(begin() + index, begin() + before, end());
        return begin() + index;
    }
    T* insert(const T* position, std::initializer_list<T> values) {
        return insert(position, values.begin(), values.end());
    }
    T* erase(const T* position) { return erase(position, position + 1); }
    T* erase(const T* first, const T* last) {
        const auto from = static_cast<std::size_t>(first - cbegin());
        const auto to = static_cast<std::size_t>(last - cbegin());
        if (from == to) return begin() + from;
        T* items = begin();
        std::move(items + to, items + size(), items + from);
        const std::size_t kept = size() - (to - from);
        std::destroy(items + kept, items + size());
        block_->size = static_cast<std::uint32_t>(kept);
        if (kept == 0) clear();
        return begin() + from;
    }

    std::vector<T> vector() const { return std::vector<T>(begin(), end()); }
    // A copy as std::vector, for code that takes one.
    operator std::vector<T>() const { return vector(); }  // NOLINT(google-explicit-constructor)

    bool operator==(const SharedVector& other) const {
        return block_ == other.block_ || std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator==(const std::vector<T>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    friend class SharedVectorPool<T>;

    struct Block {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        static constexpr std::size_t offset = (sizeof(std::uint32_t) * 2 + alignof(T) - 1) / alignof(T) * alignof(T);

        std::atomic<std::uint32_t> references{1};
        std::uint32_t size : 30 = 0;
        std::uint32_t grown : 1 = 0;
        std::uint32_t pooled : 1 = 0;  // listed in the pool, so never written again

        std::size_t capacity() const { return grown ? std::bit_ceil(std::size_t{size}) : size; }

        T* items() { return std::launder(reinterpret_cast<T*>(reinterpret_cast<std::byte*>(this) + offset)); }
    };

    template <class... Arguments>
    static T make(Arguments&&... arguments) {
        if constexpr (std::is_constructible_v<T, Arguments...>) {
            return T(std::forward<Arguments>(arguments)...);
        } else {
            return T{std::forward<Arguments>(arguments)...};
        }
    }
    static constexpr std::size_t maximumSize = (std::size_t{1} << 30) - 1;

    static Block* allocate(std::size_t room, bool grown) {
        if (room > maximumSize) throw std::length_error("SharedVector too long");
        auto* block = new (::operator new(Block::offset + room * sizeof(T))) Block;
        block->grown = grown ? 1 : 0;
        return block;
    }
    static void release(Block* block) {
        if (!block || block->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        if (block->pooled) forgetPooled(block);
        std::destroy_n(block->items(), block->size);
        discard(block);
    }
    // Frees a block whose elements are gone.
    static void discard(Block* block) {
        block->~Block();
        ::operator delete(static_cast<void*>(block));
    }

    // Fills a block of exactly `count` elements that `fill` constructs in place; nothing is kept if
    // it throws.
    template <class Fill>
    void build(std::size_t count, Fill fill) {
        if (count == 0) return;
        Block* block = allocate(count, false);
        try {
            fill(block->items());
        } catch (...) {
            discard(block);
            throw;
        }
        block->size = static_cast<std::uint32_t>(count);
        block_ = block;
    }

    // A pooled block counts as shared even with one holder: the pool may hand it out at any time.
    bool isShared() const { return block_->pooled || block_->references.load(std::memory_order_acquire) > 1; }
    Block* own() {
        if (isShared()) reallocate(block_->size, false);
        return block_;
    }
    // Moves the elements to a block of their own with room for `room` (a power of two when
    // `grown`); copies them while others share them.
    void reallocate(std::size_t room, bool grown) {
        Block* fresh = allocate(room, grown);
        const std::size_t count = size();
        try {
            if (block_ && isShared()) {
                std::uninitialized_copy_n(block_->items(), count, fresh->items());
            } else if (block_) {
                std::uninitialized_move_n(block_->items(), count, fresh->items());
            }
        } catch (...) {
            discard(fresh);
            throw;
        }
        fresh->size = static_cast<std::uint32_t>(count);
        release(std::exchange(block_, fresh));
    }
    void swap(SharedVector& other) noexcept { std::swap(block_, other.block_); }

    // Set by the pool before it lists a block: takes a block whose last holder let it go off the
    // list, before its elements are destroyed.
    inline static void (*forgetPooled)(Block* block) = nullptr;

    // Written only while this holder is its only one.
    Block* block_ = nullptr;
};

// Removes the elements that satisfy `predicate`, as std::erase_if does for a std::vector; gives
// how many were removed.
template <class T, class Predicate>
std::size_t erase_if(SharedVector<T>& values, Predicate predicate) {
    const auto kept = std::remove_if(values.begin(), values.end(), predicate);
    const auto removed = static_cast<std::size_t>(values.end() - kept);
    values.erase(kept, values.end());
    return removed;
}

namespace detail {

// Hashes as the std::vector it stands for: the count, then each element.
template <class T>
struct ValueHasher<SharedVector<T>> {
    std::size_t operator()(const SharedVector<T>& values) const {
        std::size_t seed = values.size();
        for (const auto& value : values) hashCombine(seed, hashValue(value));
        return seed;
    }
};

}  // namespace detail

}  // namespace qm
