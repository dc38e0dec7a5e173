#include "core/measure/Manifest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "core/base/PrefaultedPages.h"

namespace qm {
namespace {

constexpr std::size_t nodesPerBlock = 8192;
constexpr std::size_t nameBlockSize = 1 << 16;
constexpr std::size_t largestName = nameBlockSize - 1;
constexpr std::size_t nameBlockCount = 1 << 16;  // a name's reference holds its block in 16 bits
// The first name blocks grow from 4 KiB to the full size, as the nodes' blocks do.
constexpr std::size_t firstNameBlockSize = 1 << 12;
// A manifest of this many entries or more may order its folders on several threads, once the
// first levels below the root (at most this many) hold folders enough to share out.
constexpr std::size_t sharedOrderingFrom = 16384;
constexpr std::size_t sharedOrderingLevels = 3;
constexpr std::ptrdiff_t sharedOrderingFolders = 64;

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

// What the passes over all nodes read, in 12 bytes; the identity is held apart, at the same index.
struct Manifest::Node {
    enum class State : std::uint8_t {
        absent,   // only a folder on the way to entries added by path
        present,  // an entry
        shadow,   // a name its folder listed twice, or an entry inside one: never read
    };
    std::uint32_t folder = missing;
    std::uint32_t name = 0;  // name block << 16 | offset in it
    std::uint16_t length = 0;
    State state = State::absent;
};

// Nodes, identities and names in blocks that are filled and never moved, and a hash index of
// (folder, name) to node with linear probing. A slot holds the node's index in its low half and
// the high half of the key's hash, which also places it, in its high half: a probe reads a node
// only when that half matches, and growing reads no node at all. Nodes from `indexedCount` on are
// not in the index yet, and those from `countedCount` on not in the count.
struct Manifest::Storage {
    static constexpr std::uint64_t freeSlot = UINT64_MAX;

    // Items in blocks that are filled in turn and never moved, so growing copies nothing and an
    // item's address stays valid while more are added, in a copy too (its blocks are reserved whole).
    // The first blocks grow from 16 items to the full 8,192: a removal re-walks each item for a
    // manifest of its own, and a full block of identities (768 KiB) for a hundred entries made
    // each item map, fault in and hand back memory; every empty manifest (a moved one too) holds
    // a first block.
    template <typename T>
    class Blocks {
    public:
        Blocks() = default;
        Blocks(const Blocks& other) : count_(other.count_), capacity_(other.capacity_) {
            blocks_.reserve(other.blocks_.size());
            for (const std::vector<T>& block : other.blocks_) {
                blocks_.emplace_back().reserve(capacityOf(blocks_.size() - 1));
                blocks_.back().assign(block.begin(), block.end());
            }
        }
        Blocks& operator=(const Blocks&) = delete;

        std::size_t size() const { return count_; }
        T& operator[](std::size_t index) {
            const Place place = placeOf(index);
            return blocks_[place.block][place.offset];
        }
        const T& operator[](std::size_t index) const {
            const Place place = placeOf(index);
            return blocks_[place.block][place.offset];
        }

        void push_back(const T& item) {
            if (count_ == capacity_) {
                const std::size_t capacity = capacityOf(blocks_.size());
                blocks_.emplace_back().reserve(capacity);
                capacity_ += capacity;
                // The growing blocks fill page by page: a small manifest touches only what it uses.
                if (blocks_.size() > growingBlocks) prefaultPages(blocks_.back().data(), capacity * sizeof(T));
            }
            blocks_.back().push_back(item);
            ++count_;
        }

        // Calls visit(index, item) for the items from `from` on, block by block.
        template <typename Visit>
        void visitFrom(std::size_t from, Visit&& visit) const {
            if (from >= count_) return;
            const Place first = placeOf(from);
            std::size_t start = from - first.offset;  // the index of the block's first item
            for (std::size_t block = first.block; block < blocks_.size(); ++block) {
                const std::vector<T>& items = blocks_[block];
                for (std::size_t at = block == first.block ? first.offset : 0; at < items.size(); ++at) {
                    visit(start + at, items[at]);
                }
                start += capacityOf(block);
            }
        }

    private:
        // Blocks of 16, 16, 32, ... 4,096 items hold the first 8,192; full blocks follow.
        static constexpr std::size_t firstBlockSize = 16;
        static constexpr std::size_t growingBlocks = 10;
        static_assert((firstBlockSize << (growingBlocks - 1)) == nodesPerBlock);

        struct Place {
            std::size_t block;
            std::size_t offset;
        };

        static std::size_t capacityOf(std::size_t block) {
            if (block == 0) return firstBlockSize;
            return block < growingBlocks ? firstBlockSize << (block - 1) : nodesPerBlock;
        }
        static Place placeOf(std::size_t index) {
            if (index >= nodesPerBlock) return {growingBlocks - 1 + index / nodesPerBlock, index % nodesPerBlock};
            if (index < firstBlockSize) return {0, index};
            const std::size_t block = static_cast<std::size_t>(std::bit_width(index / firstBlockSize));
            return {block, index - (firstBlockSize << (block - 1))};
        }

        std::vector<std::vector<T>> blocks_;
        std::size_t count_ = 0;
        std::size_t capacity_ = 0;
    };

    Blocks<Node> nodes;
    Blocks<FileIdentity> identities;
    std::vector<std::string> names;
    std::vector<std::uint64_t> slots;
    std::size_t indexedCount = 0;
    std::size_t countedCount = 0;

    std::size_t size() const { return nodes.size(); }

    std::string_view nameOf(const Node& entry) const {
        return {names[entry.name >> 16].data() + (entry.name & 0xffff), entry.length};
    }

    static std::uint32_t tagOf(std::uint32_t folder, std::string_view name) {
        const std::uint64_t hash =
            std::hash<std::string_view>{}(name) ^ (std::uint64_t{folder} * 0x9e3779b97f4a7c15ULL);
        return static_cast<std::uint32_t>(hash >> 32);
    }
    static std::uint32_t indexIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

    void keepName(std::string_view name, Node& entry) {
        if (name.size() > largestName) throw std::length_error("manifest name too long");
        // A block never grows past what it was given, so that it never moves.
        if (names.empty() || names.back().size() + name.size() >= nameBlockSize ||
            names.back().size() + name.size() > names.back().capacity()) {
            if (names.size() == nameBlockCount) throw std::length_error("manifest names too long together");
            const std::size_t growing = firstNameBlockSize << std::min<std::size_t>(names.size(), 4);
            const std::size_t capacity = std::min(nameBlockSize, std::max(growing, name.size() + 1));
            names.emplace_back().reserve(capacity);
            // The growing blocks fill page by page: a small manifest touches only what it uses.
            if (capacity == nameBlockSize && names.size() > 1) prefaultPages(names.back().data(), nameBlockSize);
        }
        std::string& block = names.back();
        entry.name = static_cast<std::uint32_t>((names.size() - 1) << 16 | block.size());
        entry.length = static_cast<std::uint16_t>(name.size());
        block.append(name);
    }

    std::uint32_t append(std::uint32_t folder, std::string_view name, Node::State state, const FileIdentity& identity) {
        if (size() >= missing) throw std::length_error("manifest too large");
        Node entry;
        keepName(name, entry);
        entry.folder = folder;
        entry.state = state;
        nodes.push_back(entry);
        identities.push_back(identity);
        return static_cast<std::uint32_t>(size() - 1);
    }

    // The slot holding the node of `name` inside `folder` (whose tag is `tag`), or the free slot
    // where it would go.
    std::size_t slotOf(std::uint32_t folder, std::string_view name, std::uint32_t tag) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = slots[slot];
            if (held == freeSlot) return slot;
            if (static_cast<std::uint32_t>(held >> 32) != tag) continue;
            const Node& entry = nodes[indexIn(held)];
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

Manifest::Manifest() = default;

Manifest::Storage& Manifest::filled() {
    if (!storage_) {
        storage_ = std::make_unique<Storage>();
        storage_->append(missing, {}, Node::State::absent, {});
        storage_->indexedCount = 1;  // the root is found without the index
        storage_->countedCount = 1;
    }
    return *storage_;
}

Manifest::Manifest(std::initializer_list<std::pair<std::string, FileIdentity>> entries) : Manifest() {
    for (const auto& [path, identity] : entries) emplace(path, identity);
}

Manifest::Manifest(const Manifest& other) : Manifest() {
    other.order();  // counted and ordered, so the copy takes the count and order of every entry
    const std::lock_guard lock(other.ordering_);  // another read may be making the index or the ranks
    if (other.storage_) storage_ = std::make_unique<Storage>(*other.storage_);
    count_ = other.count_;
    order_ = other.order_;
    rank_ = other.rank_;
    made_ = other.made_.load();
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
    const std::uint8_t made = made_.load();
    made_ = other.made_.load();
    other.made_ = made;
}

Manifest::~Manifest() = default;

std::size_t Manifest::size() const {
    make(madeCount);
    return count_;
}

std::uint32_t Manifest::childOf(std::uint32_t folder, std::string_view name) const {
    if (!storage_ || storage_->slots.empty()) return missing;
    const std::uint64_t held = storage_->slots[storage_->slotOf(folder, name, Storage::tagOf(folder, name))];
    return held == Storage::freeSlot ? missing : Storage::indexIn(held);
}

std::uint32_t Manifest::indexOf(std::string_view path) const {
    make(madeIndex);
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
    return storage_ && storage_->nodes[node].state == Node::State::present ? node : missing;
}

// Adds a node and indexes it at once; every node before it is indexed and counted.
std::uint32_t Manifest::addNode(std::uint32_t folder, std::string_view name) {
    Storage& storage = filled();
    storage.reserveIndex(storage.size() + 1);
    const std::uint32_t tag = Storage::tagOf(folder, name);
    const std::size_t slot = storage.slotOf(folder, name, tag);
    const bool shadow = storage.slots[slot] != Storage::freeSlot || storage.nodes[folder].state == Node::State::shadow;
    const std::uint32_t index = storage.append(folder, name, shadow ? Node::State::shadow : Node::State::absent, {});
    storage.indexedCount += 1;
    storage.countedCount += 1;
    if (!shadow) storage.slots[slot] = (std::uint64_t{tag} << 32) | index;
    return index;
}

// Only appended here: a walk adds over a million, and probing the index for each between the
// rest of its work waited for memory every time. The order, the count and the index are made
// from all of them in one pass each, when a read needs them.
std::uint32_t Manifest::addChild(std::uint32_t folder, std::string_view name, const FileIdentity& identity) {
    const std::uint32_t index = filled().append(folder, name, Node::State::present, identity);
    changed(madeAll);
    return index;
}

void Manifest::make(Made part, const Together* together) const {
    if ((made_.load(std::memory_order_acquire) & part) != 0) return;
    const std::lock_guard lock(ordering_);
    std::uint8_t made = made_.load(std::memory_order_relaxed);
    if ((made & part) != 0) return;
    if (part == madeIndex) {
        indexPending();
        made |= madeIndex | madeCount;
    } else {
        if ((made & madeOrder) == 0) {
            sortEntries(together);
            made = static_cast<std::uint8_t>((made | madeOrder | madeCount) & ~madeRanks);
        }
        if (part == madeRanks) {
            rankEntries();
            made |= madeRanks;
        }
    }
    made_.store(made, std::memory_order_release);
}

// The nodes in the order they were added, each as addNode would have placed it then: a name its
// folder holds already, or any name inside a shadow, is a shadow. The index is grown once, and
// the slot of a node some places ahead is fetched while this one is placed.
void Manifest::indexPending() const {
    Storage& storage = *storage_;
    const std::size_t end = storage.size();
    if (storage.indexedCount == end) return;
    storage.reserveIndex(end);
    constexpr std::size_t ahead = 16;
    std::array<std::uint32_t, ahead> tags{};
    const auto tagAt = [&](std::size_t index) {
        const Node& entry = storage.nodes[index];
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
        Node& entry = storage.nodes[index];
        const bool shadowed = storage.nodes[entry.folder].state == Node::State::shadow;
        const std::size_t slot = shadowed ? 0 : storage.slotOf(entry.folder, storage.nameOf(entry), tag);
        if (shadowed || storage.slots[slot] != Storage::freeSlot) {
            // Written only when it changes: entries the order already marked may be read meanwhile.
            if (entry.state != Node::State::shadow) entry.state = Node::State::shadow;
            continue;
        }
        storage.slots[slot] = (std::uint64_t{tag} << 32) | index;
        if (entry.state == Node::State::present && index >= storage.countedCount) count_ += 1;
    }
    storage.indexedCount = end;
    storage.countedCount = end;
}

bool Manifest::emplace(std::string_view path, const FileIdentity& identity) {
    make(madeIndex);
    filled();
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
    Node& entry = storage_->nodes[node];
    if (entry.state != Node::State::absent) return false;
    storage_->identities[node] = identity;
    entry.state = Node::State::present;
    count_ += 1;
    changed(madeOrder | madeRanks);
    return true;
}

const FileIdentity& Manifest::at(std::string_view path) const {
    const std::uint32_t index = indexOf(path);
    if (index == missing) throw std::out_of_range("no manifest entry at the path");
    return storage_->identities[index];
}

FileIdentity& Manifest::at(std::string_view path) { return const_cast<FileIdentity&>(std::as_const(*this).at(path)); }

void Manifest::changed(std::uint8_t stale) {
    made_.store(made_.load(std::memory_order_relaxed) & ~stale, std::memory_order_relaxed);
}

const std::vector<std::uint32_t>& Manifest::order() const {
    make(madeOrder);
    return order_;
}

// The path order without comparing paths: within a folder, an entry "x" sorts by its name and
// everything inside it by "x/", and between those keys the order of whole paths is decided, since
// a name holds no "/". So each folder's keys are sorted once, and the order is read depth first.
// Entries added by addChild and not yet indexed are placed here as the index would place them:
// of a name a folder lists twice the first is read, and nothing inside the others. Folders below
// different keys are ordered apart, and so may be on different threads at once.
struct Manifest::Ordering {
    struct Key {
        // The key's first 8 bytes, big-endian, padded with zeros: keys whose heads differ are
        // ordered by them alone, without reaching for their names.
        std::uint64_t head;
        std::uint32_t node;
        bool inside;  // everything inside the node: its name followed by "/"
    };

    Storage& storage;
    // Each node's children, in one array: those of node n from first[n] to first[n + 1].
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> children;

    explicit Ordering(Storage& ordered) : storage(ordered) {
        const std::size_t nodeCount = storage.size();
        // Counted two places up, summed, and moved down one by filling.
        first = filledVector<std::uint32_t>(nodeCount + 2, 0);
        storage.nodes.visitFrom(1, [&](std::size_t, const Node& entry) {
            if (entry.state != Node::State::shadow) first[entry.folder + 2] += 1;
        });
        for (std::size_t at = 2; at < first.size(); ++at) first[at] += first[at - 1];
        children = filledVector<std::uint32_t>(first.back(), 0);
        storage.nodes.visitFrom(1, [&](std::size_t index, const Node& entry) {
            if (entry.state != Node::State::shadow)
                children[first[entry.folder + 1]++] = static_cast<std::uint32_t>(index);
        });
    }

    bool holdsAny(std::uint32_t node) const { return first[node + 1] > first[node]; }

    // A name's first 8 bytes as a number, and those of the name followed by "/".
    static std::pair<std::uint64_t, std::uint64_t> headsOf(std::string_view name) {
        std::array<unsigned char, 8> bytes{};
        std::memcpy(bytes.data(), name.data(), std::min<std::size_t>(name.size(), 8));
        std::uint64_t head = 0;
        std::memcpy(&head, bytes.data(), 8);
        if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
        const std::uint64_t slash = name.size() < 8 ? std::uint64_t{'/'} << (8 * (7 - name.size())) : 0;
        return {head, head | slash};
    }

    bool before(const Key& left, const Key& right) const {
        if (left.head != right.head) return left.head < right.head;
        if (left.node == right.node) return right.inside;  // a folder's own key is followed by its contents'
        const std::string_view a = storage.nameOf(storage.nodes[left.node]);
        const std::string_view b = storage.nameOf(storage.nodes[right.node]);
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
    }

    // Marks all but the first of each name the folder lists more than once as shadows and drops
    // their keys from `keys` on from `begin` (those of one name need not meet once an entry without
    // keys of its own is absent).
    void dropRepeated(std::uint32_t folder, std::vector<Key>& keys, std::size_t begin) const {
        std::vector<std::uint32_t> named(children.begin() + first[folder], children.begin() + first[folder + 1]);
        std::stable_sort(named.begin(), named.end(), [&](std::uint32_t left, std::uint32_t right) {
            return storage.nameOf(storage.nodes[left]) < storage.nameOf(storage.nodes[right]);
        });
        for (std::size_t at = 1; at < named.size(); ++at) {
            Node& entry = storage.nodes[named[at]];
            if (storage.nameOf(entry) == storage.nameOf(storage.nodes[named[at - 1]])) {
                entry.state = Node::State::shadow;
            }
        }
        keys.erase(std::remove_if(keys.begin() + static_cast<std::ptrdiff_t>(begin), keys.end(),
                                  [&](const Key& key) { return storage.nodes[key.node].state == Node::State::shadow; }),
                   keys.end());
    }

    // Appends the folder's keys to `keys`, sorted.
    void open(std::uint32_t folder, std::vector<Key>& keys) const {
        const std::size_t begin = keys.size();
        bool anyAbsent = false;
        // The children's nodes are fetched together rather than one miss after another.
        for (std::uint32_t at = first[folder]; at < first[folder + 1]; ++at) {
            __builtin_prefetch(&storage.nodes[children[at]]);
        }
        for (std::uint32_t at = first[folder]; at < first[folder + 1]; ++at) {
            const std::uint32_t child = children[at];
            const Node& entry = storage.nodes[child];
            const bool present = entry.state == Node::State::present;
            anyAbsent |= !present;
            const auto [head, insideHead] = headsOf(storage.nameOf(entry));
            if (present) keys.push_back(Key{head, child, false});
            if (holdsAny(child)) keys.push_back(Key{insideHead, child, true});
        }
        const auto sorted = keys.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto ordered = [this](const Key& left, const Key& right) { return before(left, right); };
        std::sort(sorted, keys.end(), ordered);
        // A name listed twice gives equal neighbours, unless an entry is absent (then it has no
        // key of its own to meet the other's).
        if (anyAbsent || std::adjacent_find(sorted, keys.end(), [&](const Key& left, const Key& right) {
                             return !before(left, right);
                         }) != keys.end()) {
            dropRepeated(folder, keys, begin);
        }
    }

    // The entries the keys stand for, in path order, appended to `order`.
    void read(std::vector<Key> keys, std::vector<std::uint32_t>& order) const {
        struct Level {
            std::size_t begin;
            std::size_t next;
        };
        std::vector<Level> levels{{0, 0}};
        while (!levels.empty()) {
            Level& level = levels.back();
            if (level.next == keys.size()) {
                keys.resize(level.begin);
                levels.pop_back();
                continue;
            }
            const Key key = keys[level.next++];
            if (key.inside) {
                const std::size_t begin = keys.size();
                open(key.node, keys);  // may move `level`
                levels.push_back({begin, begin});
            } else {
                order.push_back(key.node);
            }
        }
    }
};

void Manifest::sortEntries(const Together* together) const {
    Storage& storage = *storage_;
    const Ordering ordering(storage);
    order_.clear();
    order_.reserve(ordering.children.size() + 1);
    prefaultPages(order_.data(), (ordering.children.size() + 1) * sizeof(std::uint32_t));
    if (storage.nodes[rootIndex].state == Node::State::present) order_.push_back(rootIndex);
    std::vector<Ordering::Key> keys;
    ordering.open(rootIndex, keys);
    if (together != nullptr && *together && ordering.children.size() >= sharedOrderingFrom) {
        // The first levels are opened here until there are folders enough to share out; each is
        // then read on its own, and their orders are put together in the order of their keys.
        const auto folders = [&] { return std::ranges::count_if(keys, &Ordering::Key::inside); };
        for (std::size_t level = 0; level < sharedOrderingLevels && folders() < sharedOrderingFolders; ++level) {
            std::vector<Ordering::Key> opened;
            for (const Ordering::Key& key : keys) {
                if (key.inside) {
                    ordering.open(key.node, opened);
                } else {
                    opened.push_back(key);
                }
            }
            keys.swap(opened);
        }
        std::vector<std::size_t> shared;
        for (std::size_t at = 0; at < keys.size(); ++at) {
            if (keys[at].inside) shared.push_back(at);
        }
        std::vector<std::vector<std::uint32_t>> below(shared.size());
        (*together)(shared.size(), [&](std::size_t piece) { ordering.read({keys[shared[piece]]}, below[piece]); });
        std::size_t next = 0;
        for (const Ordering::Key& key : keys) {
            if (!key.inside) {
                order_.push_back(key.node);
            } else {
                order_.insert(order_.end(), below[next].begin(), below[next].end());
                ++next;
            }
        }
    } else {
        ordering.read(std::move(keys), order_);
    }
    count_ = order_.size();
    storage.countedCount = storage.size();
}

void Manifest::rankEntries() const {
    rank_ = filledVector(storage_->size(), missing);
    for (std::size_t position = 0; position < order_.size(); ++position) {
        rank_[order_[position]] = static_cast<std::uint32_t>(position);
    }
}

void Manifest::appendPath(std::uint32_t node, std::string& path) const {
    thread_local std::vector<std::uint32_t> chain;  // the node and its folders up to the root's child
    chain.clear();
    for (; node != rootIndex; node = storage_->nodes[node].folder) chain.push_back(node);
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        if (step != chain.rbegin()) path += '/';
        path += storage_->nameOf(storage_->nodes[*step]);
    }
}

std::string Manifest::pathOf(std::uint32_t node) const {
    std::string path;
    appendPath(node, path);
    return path;
}

Manifest::const_iterator::reference Manifest::const_iterator::operator*() const {
    const std::uint32_t node = manifest_->order()[position_];
    return {manifest_->pathOf(node), manifest_->storage_->identities[node]};
}

Manifest::const_iterator Manifest::begin() const { return {this, 0}; }

Manifest::const_iterator Manifest::end() const { return {this, size()}; }

Manifest::const_iterator Manifest::find(std::string_view path) const {
    const std::uint32_t index = indexOf(path);
    if (index == missing) return end();
    make(madeRanks);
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
