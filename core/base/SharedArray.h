/*
 * Keeps a read-only array in a single heap allocation: a header with the reference count and size,
 * then the elements. Constructors fill the block before storing its pointer; copying adds a
 * reference, moving takes the pointer over, and the destructor that drops the last reference
 * destroys the elements and frees the memory. A null pointer stands for the empty array, so the
 * accessors test for it and no block of size zero is made.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/base/Hashing.h"

namespace qm {

// An immutable array that copies share: one pointer where it is held, its elements in one block
// with their count and a reference count, none for an empty array. It reads and compares like the
// const std::vector<T> it is made from.
template <class T>
class SharedArray {
public:
    using value_type = T;
    using const_iterator = const T*;
    using iterator = const T*;
    using size_type = std::size_t;

    SharedArray() = default;
    SharedArray(std::vector<T> elements) {  // NOLINT(google-explicit-constructor)
        if (elements.empty()) return;
        block_ = Block::make(elements.size(),
                             [&](T* items) { std::uninitialized_move(elements.begin(), elements.end(), items); });
    }
    SharedArray(std::initializer_list<T> elements) {
        if (elements.size() == 0) return;
        block_ = Block::make(elements.size(),
                             [&](T* items) { std::uninitialized_copy(elements.begin(), elements.end(), items); });
    }
    SharedArray(const SharedArray& other) : block_(other.block_) {
        // Relaxed order is enough, since the source's own reference keeps the count above zero
        // meanwhile.
        if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
    }
    SharedArray(SharedArray&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    // The by-value parameter has already been copied or moved, so the swap cannot fail; the old
    // block is released when the parameter is destroyed, and self-assignment is harmless.
    SharedArray& operator=(SharedArray other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedArray() {
        // fetch_sub gives the count before the subtraction, so 1 means this was the last holder.
        // Acquire-release order makes the other holders' reads finish before the elements are
        // destroyed.
        if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) Block::destroy(block_);
    }

    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return block_ == nullptr; }
    const T* data() const { return block_ ? block_->items() : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](std::size_t index) const { return data()[index]; }
    // Like back() and operator[], this needs a non-empty array, as data() is null otherwise.
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[size() - 1]; }
    std::vector<T> vector() const { return std::vector<T>(begin(), end()); }

    bool operator==(const SharedArray& other) const {
        return block_ == other.block_ || std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator==(const std::vector<T>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    struct Block {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        // The 8 bytes of counters rounded up to T's alignment: alignment 4 or 8 gives 8, and 16
        // gives (8 + 15) / 16 * 16 = 16.
        static constexpr std::size_t offset = (sizeof(std::uint32_t) * 2 + alignof(T) - 1) / alignof(T) * alignof(T);

        std::atomic<std::uint32_t> references{1};
        std::uint32_t size = 0;

        T* items() { return std::launder(reinterpret_cast<T*>(reinterpret_cast<std::byte*>(this) + offset)); }

        // A block of `count` elements that `fill` constructs in place; nothing is kept if it throws.
        template <class Fill>
        static Block* make(std::size_t count, Fill fill) {
            void* memory = ::operator new(offset + count * sizeof(T));
            auto* block = new (memory) Block;
            block->size = static_cast<std::uint32_t>(count);
            try {
                fill(block->items());
            } catch (...) {
                // The uninitialized algorithms destroy what they had built before throwing, so
                // just the header and the memory remain to be undone.
                block->~Block();
                ::operator delete(memory);
                throw;
            }
            return block;
        }
        static void destroy(Block* block) {
            std::destroy_n(block->items(), block->size);
            block->~Block();
            ::operator delete(static_cast<void*>(block));
        }
    };

    Block* block_ = nullptr;
};

namespace detail {

// Hashes as the std::vector it stands for: the count, then each element.
template <class T>
struct ValueHasher<SharedArray<T>> {
    std::size_t operator()(const SharedArray<T>& values) const {
        std::size_t seed = values.size();
        for (const auto& value : values) hashCombine(seed, hashValue(value));
        return seed;
    }
};

}  // namespace detail

}  // namespace qm
