#include "core/fs/Manifest.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "core/base/PrefaultedPages.h"

namespace qm {
namespace {

constexpr std::size_t nodesPerBlock = 4096;
constexpr std::size_t nameBlockSize = 1 << 16;
constexpr std::size_t largestName = nameBlockSize - 1;

// A vector of `count` copies of `value` whose pages, when many, are made present at once.
template <typename T>
std::vector<T> filledVector(std::size_t count, T value) {
    std::vector<T> filled;
    filled.reserve(count);
    prefaultPages(filled.data(), count * sizeof(T));
    filled.assign(count, value);
    return filled;
}

}  // namespace

struct Manifest::Node {
    enum class State : std::uint8_t {
        absent,   // only a folder on the way to entries added by path
        present,  // an entry
        shadow,   // a name its folder listed twice, or an entry inside one: never read
    };
    FileIdentity identity;
    std::uint64_t name = 0;  // name block << 32 | offset in it << 16 | length
    std::uint32_t folder = missing;
    State state = State::absent;
};

// Nodes and names in blocks that are filled and never moved, so growing never copies what is
// there, and a hash index of (folder, name) to node with linear probing. A slot holds the node's
// index in its low half and the high half of the key's hash, which also places it, in its high
// half: a probe reads a node only when that half matches, and growing reads no node at all.
// Nodes from `indexedCount` on are not in the index yet.
struct Manifest::Storage {
    static constexpr std::uint64_t freeSlot = UINT64_MAX;

    std::vector<std::vector<Node>> nodes;
    std::vector<std::string> names;
    std::vector<std::uint64_t> slots;
    std::size_t nodeCount = 0;
    std::size_t indexedCount = 0;

    Node& node(std::uint32_t index) { return nodes[index / nodesPerBlock][index % nodesPerBlock]; }
    const Node& node(std::uint32_t index) const { return nodes[index / nodesPerBlock][index % nodesPerBlock]; }

    std::string_view nameOf(const Node& entry) const {
        return std::string_view(names[entry.name >> 32]).substr((entry.name >> 16) & 0xffff, entry.name & 0xffff);
    }

    static std::uint32_t tagOf(std::uint32_t folder, std::string_view name) {
        const std::uint64_t hash = std::hash<std::string_view>{}(name) ^ (std::uint64_t{folder} * 0x9e3779b97f4a7c15ULL);
        return static_cast<std::uint32_t>(hash >> 32);
    }
    static std::uint32_t indexIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

    std::uint64_t keepName(std::string_view name) {
        if (name.size() > largestName) throw std::length_error("manifest name too long");
        if (names.empty() || names.back().size() + name.size() >= nameBlockSize) {
            names.emplace_back().reserve(nameBlockSize);
            // The first block fills page by page: a small manifest touches only what it uses.
            if (names.size() > 1) prefaultPages(names.back().data(), nameBlockSize);
        }
        std::string& block = names.back();
        const std::uint64_t reference = (std::uint64_t{names.size() - 1} << 32) | (std::uint64_t{block.size()} << 16) | name.size();
        block.append(name);
        return reference;
    }

    std::uint32_t append(std::uint32_t folder, std::string_view name, Node::State state) {
        if (nodeCount % nodesPerBlock == 0) {
            nodes.emplace_back().reserve(nodesPerBlock);
            if (nodes.size() > 1) prefaultPages(nodes.back().data(), nodesPerBlock * sizeof(Node));
        }
        Node entry;
        entry.name = keepName(name);
        entry.folder = folder;
        entry.state = state;
        nodes.back().push_back(entry);
        return static_cast<std::uint32_t>(nodeCount++);
    }

    // The slot holding the node of `name` inside `folder` (whose tag is `tag`), or the free slot
    // where it would go.
    std::size_t slotOf(std::uint32_t folder, std::string_view name, std::uint32_t tag) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = slots[slot];
            if (held == freeSlot) return slot;
            if (static_cast<std::uint32_t>(held >> 32) != tag) continue;
            const Node& entry = node(indexIn(held));
            if (entry.folder == folder && nameOf(entry) == name) return slot;
        }
    }

    // Grows the index (in one step) until it holds `count` nodes at most three quarters full.
    void reserveIndex(std::size_t count) {
        std::size_t size = std::max<std::size_t>(64, slots.size());
        while (count * 4 > size * 3) size *= 2;
        if (size == slots.size()) return;
        std::vector<std::uint64_t> old = filledVector(size, freeSlot);
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const std::uint64_t held : old) {
            if (held == freeSlot) continue;
            std::size_t slot = (held >> 32) & mask;
            while (slots[slot] != freeSlot) slot = (slot + 1) & mask;
            slots[slot] = held;
        }
    }
};

Manifest::Manifest() : storage_(std::make_unique<Storage>()) {
    storage_->append(missing, {}, Node::State::absent);
    storage_->indexedCount = 1;  // the root is found without the index
}

Manifest::Manifest(std::initializer_list<std::pair<std::string, FileIdentity>> entries) : Manifest() {
    for (const auto& [path, identity] : entries) emplace(path, identity);
}

Manifest::Manifest(const Manifest& other) : Manifest() {
    other.order();  // indexed and ordered, so the copy takes the count and order of every entry
    storage_ = std::make_unique<Storage>(*other.storage_);
    count_ = other.count_;
    order_ = other.order_;
    rank_ = other.rank_;
}

Manifest::Manifest(Manifest&& other) : Manifest() { swap(other); }

Manifest& Manifest::operator=(Manifest other) noexcept {
    swap(other);
    return *this;
}

void Manifest::swap(Manifest& other) noexcept {
    // Only a manifest no other thread reads is assigned or moved, as with any container.
    std::swap(storage_, other.storage_);
    std::swap(count_, other.count_);
    order_.swap(other.order_);
    rank_.swap(other.rank_);
    const bool indexed = indexed_.load();
    indexed_ = other.indexed_.load();
    other.indexed_ = indexed;
    const bool ordered = ordered_.load();
    ordered_ = other.ordered_.load();
    other.ordered_ = ordered;
}

Manifest::~Manifest() = default;

std::size_t Manifest::size() const {
    indexed();
    return count_;
}

std::uint32_t Manifest::childOf(std::uint32_t folder, std::string_view name) const {
    if (storage_->slots.empty()) return missing;
    const std::uint64_t held = storage_->slots[storage_->slotOf(folder, name, Storage::tagOf(folder, name))];
    return held == Storage::freeSlot ? missing : Storage::indexIn(held);
}

std::uint32_t Manifest::indexOf(std::string_view path) const {
    indexed();
    std::uint32_t node = rootIndex;
    if (!path.empty()) {
        while (true) {
            const std::size_t slash = path.find('/');
            node = childOf(node, path.substr(0, slash));
            if (node == missing) return missing;
            if (slash == std::string_view::npos) break;
            path.remove_prefix(slash + 1);
        }
    }
    return storage_->node(node).state == Node::State::present ? node : missing;
}

// Adds a node and indexes it at once; every node before it is indexed.
std::uint32_t Manifest::addNode(std::uint32_t folder, std::string_view name) {
    Storage& storage = *storage_;
    storage.reserveIndex(storage.nodeCount + 1);
    const std::uint32_t tag = Storage::tagOf(folder, name);
    const std::size_t slot = storage.slotOf(folder, name, tag);
    storage.indexedCount += 1;
    if (storage.slots[slot] != Storage::freeSlot || storage.node(folder).state == Node::State::shadow) {
        return storage.append(folder, name, Node::State::shadow);
    }
    const std::uint32_t index = storage.append(folder, name, Node::State::absent);
    storage.slots[slot] = (std::uint64_t{tag} << 32) | index;
    return index;
}

// Only appended here: a walk adds over a million, and probing the index for each between the
// rest of its work waited for memory every time. indexPending() indexes them in one pass.
std::uint32_t Manifest::addChild(std::uint32_t folder, std::string_view name, const FileIdentity& identity) {
    const std::uint32_t index = storage_->append(folder, name, Node::State::present);
    storage_->node(index).identity = identity;
    indexed_.store(false, std::memory_order_relaxed);
    changed();
    return index;
}

void Manifest::indexed() const {
    if (indexed_.load(std::memory_order_acquire)) return;
    const std::lock_guard lock(ordering_);
    if (!indexed_.load(std::memory_order_relaxed)) {
        indexPending();
        indexed_.store(true, std::memory_order_release);
    }
}

// The nodes in the order they were added, each as addNode would have placed it then: a name its
// folder holds already, or any name inside a shadow, is a shadow. The index is grown once, and
// the slot of a node some places ahead is fetched while this one is placed.
void Manifest::indexPending() const {
    Storage& storage = *storage_;
    const std::size_t end = storage.nodeCount;
    if (storage.indexedCount == end) return;
    storage.reserveIndex(end);
    constexpr std::size_t ahead = 16;
    std::array<std::uint32_t, ahead> tags{};
    const auto tagAt = [&](std::size_t index) {
        const Node& entry = storage.node(static_cast<std::uint32_t>(index));
        return Storage::tagOf(entry.folder, storage.nameOf(entry));
    };
    const std::size_t mask = storage.slots.size() - 1;
    for (std::size_t index = storage.indexedCount; index < std::min(end, storage.indexedCount + ahead); ++index) {
        tags[index % ahead] = tagAt(index);
    }
    for (std::size_t index = storage.indexedCount; index < end; ++index) {
        const std::uint32_t tag = tags[index % ahead];
        if (index + ahead < end) {
            const std::uint32_t next = tagAt(index + ahead);
            tags[index % ahead] = next;
            __builtin_prefetch(&storage.slots[next & mask]);
        }
        Node& entry = storage.node(static_cast<std::uint32_t>(index));
        const bool shadowed = storage.node(entry.folder).state == Node::State::shadow;
        const std::size_t slot = shadowed ? 0 : storage.slotOf(entry.folder, storage.nameOf(entry), tag);
        if (shadowed || storage.slots[slot] != Storage::freeSlot) {
            entry.state = Node::State::shadow;
            continue;
        }
        storage.slots[slot] = (std::uint64_t{tag} << 32) | index;
        if (entry.state == Node::State::present) count_ += 1;
    }
    storage.indexedCount = end;
}

bool Manifest::emplace(std::string_view path, const FileIdentity& identity) {
    indexed();
    std::uint32_t node = rootIndex;
    if (!path.empty()) {
        while (true) {
            const std::size_t slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            const std::uint32_t found = childOf(node, name);
            node = found != missing ? found : addNode(node, name);
            if (slash == std::string_view::npos) break;
            path.remove_prefix(slash + 1);
        }
    }
    Node& entry = storage_->node(node);
    if (entry.state != Node::State::absent) return false;
    entry.identity = identity;
    entry.state = Node::State::present;
    count_ += 1;
    changed();
    return true;
}

const FileIdentity& Manifest::at(std::string_view path) const {
    const std::uint32_t index = indexOf(path);
    if (index == missing) throw std::out_of_range("no manifest entry at the path");
    return storage_->node(index).identity;
}

FileIdentity& Manifest::at(std::string_view path) {
    return const_cast<FileIdentity&>(std::as_const(*this).at(path));
}

void Manifest::changed() { ordered_.store(false, std::memory_order_relaxed); }

const std::vector<std::uint32_t>& Manifest::order() const {
    if (!ordered_.load(std::memory_order_acquire)) {
        const std::lock_guard lock(ordering_);
        if (!ordered_.load(std::memory_order_relaxed)) {
            if (!indexed_.load(std::memory_order_relaxed)) {
                indexPending();
                indexed_.store(true, std::memory_order_release);
            }
            sortEntries();
            ordered_.store(true, std::memory_order_release);
        }
    }
    return order_;
}

// The path order without comparing paths: within a folder, an entry "x" sorts by its name and
// everything inside it by "x/", and between those keys the order of whole paths is decided, since
// a name holds no "/". So each folder's keys are sorted once, and the order is read depth first.
void Manifest::sortEntries() const {
    const Storage& storage = *storage_;
    const auto nodeCount = static_cast<std::uint32_t>(storage.nodeCount);
    // Each node's children, in one array: those of node n from first[n] to first[n + 1].
    std::vector<std::uint32_t> first = filledVector<std::uint32_t>(nodeCount + 1, 0);
    for (std::uint32_t index = 1; index < nodeCount; ++index) {
        const Node& entry = storage.node(index);
        if (entry.state != Node::State::shadow) first[entry.folder + 1] += 1;
    }
    for (std::uint32_t index = 0; index < nodeCount; ++index) first[index + 1] += first[index];
    std::vector<std::uint32_t> children = filledVector<std::uint32_t>(first[nodeCount], 0);
    {
        std::vector<std::uint32_t> filled = filledVector<std::uint32_t>(nodeCount, 0);
        std::copy(first.begin(), first.end() - 1, filled.begin());
        for (std::uint32_t index = 1; index < nodeCount; ++index) {
            const Node& entry = storage.node(index);
            if (entry.state != Node::State::shadow) children[filled[entry.folder]++] = index;
        }
    }

    order_.clear();
    order_.reserve(count_);
    prefaultPages(order_.data(), count_ * sizeof(std::uint32_t));
    rank_ = filledVector(nodeCount, missing);
    const auto emit = [&](std::uint32_t index) {
        rank_[index] = static_cast<std::uint32_t>(order_.size());
        order_.push_back(index);
    };
    if (storage.node(rootIndex).state == Node::State::present) emit(rootIndex);

    struct Key {
        // The key's first 8 bytes, big-endian, padded with zeros: keys whose heads differ are
        // ordered by them alone, without reaching for their names.
        std::uint64_t head;
        std::uint32_t node;
        bool inside;  // everything inside the node: its name followed by "/"
    };
    const auto keyOf = [&](std::uint32_t node, bool inside) {
        const std::string_view name = storage.nameOf(storage.node(node));
        std::uint64_t head = 0;
        for (std::size_t at = 0; at < 8; ++at) {
            const std::uint64_t byte = at < name.size() ? static_cast<unsigned char>(name[at])
                                       : at == name.size() && inside ? std::uint64_t{'/'}
                                                                      : 0;
            head = head << 8 | byte;
        }
        return Key{head, node, inside};
    };
    const auto before = [&](const Key& left, const Key& right) {
        if (left.head != right.head) return left.head < right.head;
        const std::string_view a = storage.nameOf(storage.node(left.node));
        const std::string_view b = storage.nameOf(storage.node(right.node));
        const std::size_t common = std::min(a.size(), b.size());
        if (const int compared = std::memcmp(a.data(), b.data(), common); compared != 0) return compared < 0;
        const std::size_t leftLength = a.size() + (left.inside ? 1 : 0);
        const std::size_t rightLength = b.size() + (right.inside ? 1 : 0);
        for (std::size_t at = common; at < std::min(leftLength, rightLength); ++at) {
            const auto leftByte = static_cast<unsigned char>(at < a.size() ? a[at] : '/');
            const auto rightByte = static_cast<unsigned char>(at < b.size() ? b[at] : '/');
            if (leftByte != rightByte) return leftByte < rightByte;
        }
        return leftLength < rightLength;
    };
    // The keys of every folder on the way down, each folder's after its parent's.
    std::vector<Key> keys;
    struct Level {
        std::size_t begin;
        std::size_t next;
    };
    std::vector<Level> levels;
    const auto open = [&](std::uint32_t folder) {
        const std::size_t begin = keys.size();
        for (std::uint32_t at = first[folder]; at < first[folder + 1]; ++at) {
            const std::uint32_t child = children[at];
            if (storage.node(child).state == Node::State::present) keys.push_back(keyOf(child, false));
            if (first[child + 1] > first[child]) keys.push_back(keyOf(child, true));
        }
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.end(), before);
        levels.push_back({begin, begin});
    };
    open(rootIndex);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == keys.size()) {
            keys.resize(level.begin);
            levels.pop_back();
            continue;
        }
        const Key key = keys[level.next++];
        if (key.inside) {
            open(key.node);  // may move `level`
        } else {
            emit(key.node);
        }
    }
}

void Manifest::appendPath(std::uint32_t node, std::string& path) const {
    thread_local std::vector<std::uint32_t> chain;  // the node and its folders up to the root's child
    chain.clear();
    for (; node != rootIndex; node = storage_->node(node).folder) chain.push_back(node);
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        if (step != chain.rbegin()) path += '/';
        path += storage_->nameOf(storage_->node(*step));
    }
}

std::string Manifest::pathOf(std::uint32_t node) const {
    std::string path;
    appendPath(node, path);
    return path;
}

Manifest::const_iterator::reference Manifest::const_iterator::operator*() const {
    const std::uint32_t node = manifest_->order()[position_];
    return {manifest_->pathOf(node), manifest_->storage_->node(node).identity};
}

Manifest::const_iterator Manifest::begin() const { return {this, 0}; }

Manifest::const_iterator Manifest::end() const { return {this, size()}; }

Manifest::const_iterator Manifest::find(std::string_view path) const {
    const std::uint32_t index = indexOf(path);
    if (index == missing) return end();
    order();
    return {this, rank_[index]};
}

Manifest::const_iterator Manifest::lower_bound(std::string_view path) const {
    const std::vector<std::uint32_t>& sorted = order();
    std::string candidate;
    const auto found = std::partition_point(sorted.begin(), sorted.end(), [&](std::uint32_t node) {
        candidate.clear();
        appendPath(node, candidate);
        return candidate < path;
    });
    return {this, static_cast<std::size_t>(found - sorted.begin())};
}

bool Manifest::operator==(const Manifest& other) const {
    if (size() != other.size()) return false;
    for (auto mine = begin(), theirs = other.begin(); mine != end(); ++mine, ++theirs) {
        if (*mine != *theirs) return false;
    }
    return true;
}

}  // namespace qm
