#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

namespace {

using Body = LocalizedMessage::Body;

// A message being made, looked up before a body is made for it.
struct BodyProbe {
    const InternedText& key;
    const std::string& english;
    const SharedVector<LocalizedMessage::Argument>& arguments;
    std::size_t hash;
};

struct BodyHash {
    using is_transparent = void;
    std::size_t operator()(const Body* body) const { return body->hash; }
    std::size_t operator()(const BodyProbe& probe) const { return probe.hash; }
};

struct BodyEqual {
    using is_transparent = void;
    static bool same(const Body& body, const InternedText& key, const std::string& english,
                     const SharedVector<LocalizedMessage::Argument>& arguments) {
        return body.key == key && body.english == english && body.arguments == arguments;
    }
    bool operator()(const Body* left, const Body* right) const {
        return left == right || same(*left, right->key, right->english, right->arguments);
    }
    bool operator()(const BodyProbe& probe, const Body* body) const {
        return same(*body, probe.key, probe.english, probe.arguments);
    }
    bool operator()(const Body* body, const BodyProbe& probe) const { return (*this)(probe, body); }
};

// Adds references to a body unless its last holder has already let it go.
bool retain(const Body* body, std::uint32_t count) {
    std::uint32_t held = body->references.load(std::memory_order_relaxed);
    while (held != 0) {
        if (body->references.compare_exchange_weak(held, held + count, std::memory_order_relaxed)) return true;
    }
    return false;
}

// Every body some message holds, at most one per content. A body whose count reached zero may stay
// listed until its last holder takes the lock to forget it; a lookup meanwhile passes it over. No
// body is freed while the lock is held: freeing one releases the messages nested in its arguments.
class BodyStore {
public:
    const Body* share(InternedText key, std::string english, SharedVector<LocalizedMessage::Argument> arguments,
                      std::uint32_t references) {
        const BodyProbe probe{key, english, arguments, hashValues(key, english, arguments)};
        {
            const std::shared_lock reading(mutex_);
            if (const auto found = bodies_.find(probe); found != bodies_.end() && retain(*found, references)) {
                return *found;
            }
        }
        auto fresh = std::make_unique<Body>();
        fresh->references.store(references, std::memory_order_relaxed);
        fresh->hash = probe.hash;
        const std::unique_lock writing(mutex_);
        if (const auto found = bodies_.find(probe); found != bodies_.end()) {
            if (retain(*found, references)) return *found;
            bodies_.erase(found);
        }
        fresh->key = std::move(key);
        fresh->english = std::move(english);
        fresh->arguments = std::move(arguments);
        bodies_.insert(fresh.get());
        return fresh.release();
    }

    void dispose(const Body* body) {
        {
            const std::unique_lock writing(mutex_);
            if (const auto found = bodies_.find(body); found != bodies_.end() && *found == body) bodies_.erase(found);
        }
        delete body;
    }

    std::size_t size() {
        const std::shared_lock reading(mutex_);
        return bodies_.size();
    }

private:
    std::shared_mutex mutex_;
    std::unordered_set<const Body*, BodyHash, BodyEqual> bodies_;
};

BodyStore& store() {
    static auto* const shared = new BodyStore;  // never destroyed: bodies outlive every static message
    return *shared;
}

}  // namespace

void LocalizedMessage::Body::dispose(const Body* body) { store().dispose(body); }

LocalizedMessage::LocalizedMessage(InternedText messageKey, std::string text, SharedVector<Argument> values)
    : key(messageKey) {
    if (messageKey.empty() && text.empty() && values.empty()) return;
    // One reference for each of the two parts that read the body.
    const Body* body = store().share(std::move(messageKey), std::move(text), std::move(values), 2);
    english = English(body);
    arguments = Arguments(body);
}

std::size_t LocalizedMessage::storedBodyCount() { return store().size(); }

}  // namespace qm
