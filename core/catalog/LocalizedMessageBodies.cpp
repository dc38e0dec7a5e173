#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/RetainIfHeld.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

namespace {

using Body = LocalizedMessage::Body;

// A message being made, looked up before a body is made for it.
struct BodyProbe {
    const std::string& english;
    const SharedVector<LocalizedMessage::Argument>& arguments;
    std::uint32_t hash;

    bool matches(const Body& body) const {
        return body.hash == hash && body.english == english && body.arguments == arguments;
    }
};

// The bodies by content, chained through their own `next` link, so a stored body costs its table
// one bucket pointer and no node of its own. The buckets follow the count both ways, so the table
// shrinks again when the messages of a large scan are let go. Not locked itself.
class BodyTable {
public:
    const Body* find(const BodyProbe& probe) const {
        if (buckets_.empty()) return nullptr;
        for (const Body* body = buckets_[bucket(probe.hash)]; body; body = body->next) {
            if (probe.matches(*body)) return body;
        }
        return nullptr;
    }

    void insert(const Body* body) {
        if (count_ >= buckets_.size()) resize(std::max<std::size_t>(minimumBuckets, buckets_.size() * 2));
        const Body*& head = buckets_[bucket(body->hash)];
        body->next = head;
        head = body;
        ++count_;
    }

    // Forgets this very body, if it is listed.
    void erase(const Body* body) {
        if (buckets_.empty()) return;
        for (const Body** link = &buckets_[bucket(body->hash)]; *link; link = &(*link)->next) {
            if (*link != body) continue;
            *link = body->next;
            --count_;
            if (buckets_.size() > minimumBuckets && count_ < buckets_.size() / 4) resize(buckets_.size() / 2);
            return;
        }
    }

    std::size_t size() const { return count_; }

private:
    static constexpr std::size_t minimumBuckets = 64;

    std::size_t bucket(std::uint32_t hash) const { return hash & (buckets_.size() - 1); }

    // The bucket count stays a power of two, so a hash picks its bucket by its low bits.
    void resize(std::size_t count) {
        std::vector<const Body*> old(count, nullptr);
        old.swap(buckets_);
        for (const Body* head : old) {
            while (head) {
                const Body* next = head->next;
                const Body*& slot = buckets_[bucket(head->hash)];
                head->next = slot;
                slot = head;
                head = next;
            }
        }
    }

    std::vector<const Body*> buckets_;
    std::size_t count_ = 0;
};

// Every body some message holds, at most one per content. A body whose count reached zero may stay
// listed until its last holder takes the lock to forget it; a lookup meanwhile passes it over. No
// body is freed while the lock is held: freeing one releases the messages nested in its arguments.
class BodyStore {
public:
    // The body of this content with one more reference, made if there is none.
    const Body* share(std::string english, SharedVector<LocalizedMessage::Argument> arguments) {
        const BodyProbe probe{english, arguments, static_cast<std::uint32_t>(hashValues(english, arguments))};
        {
            const std::shared_lock reading(mutex_);
            if (const Body* found = bodies_.find(probe); found && retainIfHeld(found->references)) return found;
        }
        // A text built by appending holds spare room, and a body lasts as long as its findings.
        english.shrink_to_fit();
        auto fresh = std::make_unique<Body>();
        fresh->hash = probe.hash;
        const std::unique_lock writing(mutex_);
        if (const Body* found = bodies_.find(probe)) {
            if (retainIfHeld(found->references)) return found;
            bodies_.erase(found);
        }
        fresh->english = std::move(english);
        fresh->arguments = std::move(arguments);
        bodies_.insert(fresh.get());
        return fresh.release();
    }

    void dispose(const Body* body) {
        {
            const std::unique_lock writing(mutex_);
            bodies_.erase(body);
        }
        delete body;
    }

    std::size_t size() {
        const std::shared_lock reading(mutex_);
        return bodies_.size();
    }

private:
    std::shared_mutex mutex_;
    BodyTable bodies_;
};

BodyStore& store() {
    static auto* const shared = new BodyStore;  // never destroyed: bodies outlive every static message
    return *shared;
}

}  // namespace

void LocalizedMessage::Body::dispose(const Body* body) { store().dispose(body); }

LocalizedMessage::LocalizedMessage(InternedText messageKey, std::string text, SharedVector<Argument> values)
    : key(std::move(messageKey)) {
    // The key is the message's own; an empty text without arguments needs no body.
    if (text.empty() && values.empty()) return;
    english = English(store().share(std::move(text), std::move(values)));
}

std::size_t LocalizedMessage::storedBodyCount() { return store().size(); }

}  // namespace qm
