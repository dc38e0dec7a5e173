#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/FileIdentity.h"

namespace qm {

// Every counted entry of a measured tree by its path relative to the measured root ("" for the
// root itself), with its identity as the walk saw it. Read like an ordered map of paths: iterated,
// found and bounded in the byte order of the paths. Each entry is held as its name beside the
// index of its folder's entry, in blocks that never move, so a million entries take about 120
// bytes each and filling it compares no paths. What reads need is made on the first read after a
// change, each in one pass: the path order (and the count) when iterating or counting, the index
// of names when finding a path (a walk's recorder settles the order once, on its own thread, and
// most walks' manifests are never searched). Reads are safe from several threads at once, changes
// are not.
class Manifest {
public:
    // The path, made on each access, and the identity as the manifest holds it (its address stays
    // valid while the manifest lives).
    using value_type = std::pair<std::string, const FileIdentity&>;
    static constexpr std::uint32_t rootIndex = 0;

    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Manifest::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        struct Arrow {
            reference entry;
            const reference* operator->() const { return &entry; }
        };

        const_iterator() = default;
        reference operator*() const;
        Arrow operator->() const { return {**this}; }
        const_iterator& operator++() {
            ++position_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++position_;
            return old;
        }
        const_iterator& operator--() {
            --position_;
            return *this;
        }
        const_iterator& operator+=(difference_type step) {
            position_ += step;
            return *this;
        }
        const_iterator operator+(difference_type step) const {
            auto moved = *this;
            return moved += step;
        }
        difference_type operator-(const const_iterator& other) const {
            return static_cast<difference_type>(position_ - other.position_);
        }
        bool operator==(const const_iterator& other) const { return position_ == other.position_; }

    private:
        friend class Manifest;
        const_iterator(const Manifest* manifest, std::size_t position) : manifest_(manifest), position_(position) {}
        const Manifest* manifest_ = nullptr;
        std::size_t position_ = 0;
    };
    using iterator = const_iterator;

    Manifest();
    Manifest(std::initializer_list<std::pair<std::string, FileIdentity>> entries);
    Manifest(const Manifest& other);
    Manifest(Manifest&& other);  // leaves `other` empty, as a new one is: without storage
    Manifest& operator=(Manifest other) noexcept;
    ~Manifest();
    void swap(Manifest& other) noexcept;

    // Adds the entry at `path` unless the manifest holds that path already (then changes nothing);
    // true when it was added.
    bool emplace(std::string_view path, const FileIdentity& identity);
    bool try_emplace(std::string_view path, const FileIdentity& identity) { return emplace(path, identity); }
    // Adds the entry `name` inside the entry at index `folder` (rootIndex or an index this returned
    // before) and gives its index; the caller knows the name is new there, as a walk does.
    std::uint32_t addChild(std::uint32_t folder, std::string_view name, const FileIdentity& identity);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(std::string_view path) const { return indexOf(path) != missing; }
    std::size_t count(std::string_view path) const { return contains(path) ? 1 : 0; }
    // The identity at `path`; throws std::out_of_range when there is none.
    const FileIdentity& at(std::string_view path) const;
    FileIdentity& at(std::string_view path);

    const_iterator begin() const;
    const_iterator end() const;
    const_iterator find(std::string_view path) const;
    // The first entry whose path is not before `path` in byte order.
    const_iterator lower_bound(std::string_view path) const;

    // Runs piece(0) to piece(pieces - 1), each once, on the calling thread and on any others it
    // has at hand, and returns once every piece has run.
    using Together = std::function<void(std::size_t pieces, const std::function<void(std::size_t)>& piece)>;
    // Works out the path order and the count now, so that later iterating and counting find them
    // made; a large manifest shares the work out through `together` when given.
    void settleOrder(const Together& together = {}) const { make(madeOrder, &together); }

    // The same paths with equal identities.
    bool operator==(const Manifest& other) const;

private:
    static constexpr std::uint32_t missing = UINT32_MAX;
    struct Node;
    struct Storage;
    // What reads need, made on demand: each bit is set while that part is up to date.
    enum Made : std::uint8_t {
        madeCount = 1,  // each entry is known to be read or not (a name listed again is not); count_ holds them
        madeIndex = 2,  // the hash index holds every node
        madeOrder = 4,  // order_
        madeRanks = 8,  // rank_, for order_
        madeAll = 15,
    };

    // The storage, made with the root's node on the first change: an empty manifest, and one
    // moved from (a walk's is moved several times on its way to the caller), allocates nothing.
    Storage& filled();
    // The index of the node of `name` inside `folder`, or missing.
    std::uint32_t childOf(std::uint32_t folder, std::string_view name) const;
    // The index of the present entry at `path`, or missing.
    std::uint32_t indexOf(std::string_view path) const;
    std::uint32_t addNode(std::uint32_t folder, std::string_view name);
    // Makes `part` (one of Made) under the lock for a read, unless it is made; the order through
    // `together`, when given.
    void make(Made part, const Together* together = nullptr) const;
    void indexPending() const;
    void changed(std::uint8_t stale);
    const std::vector<std::uint32_t>& order() const;
    struct Ordering;
    void sortEntries(const Together* together) const;
    void rankEntries() const;
    void appendPath(std::uint32_t node, std::string& path) const;
    std::string pathOf(std::uint32_t node) const;

    std::unique_ptr<Storage> storage_;
    mutable std::size_t count_ = 0;  // of the entries read
    // The present entries' indices in path order, and each node's place in it; made on demand.
    mutable std::vector<std::uint32_t> order_;
    mutable std::vector<std::uint32_t> rank_;
    mutable std::atomic<std::uint8_t> made_{madeAll};
    mutable std::mutex ordering_;
};

}  // namespace qm
