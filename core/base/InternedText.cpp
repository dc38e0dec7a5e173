#include "core/base/InternedText.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace qm {

namespace {

// Every text ever interned; a node set keeps each string where it was first put. Looked up under
// a shared lock, as nearly every text is found there already.
struct Pool {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::shared_mutex mutex;
    std::unordered_set<std::string, Hash, std::equal_to<>> texts;

    const std::string* intern(std::string_view text) {
        {
            const std::shared_lock reading(mutex);
            if (const auto found = texts.find(text); found != texts.end()) return &*found;
        }
        const std::unique_lock writing(mutex);
        return &*texts.emplace(text).first;
    }
};

Pool& pool() {
    static auto* const shared = new Pool;  // never destroyed: texts outlive every static holder
    return *shared;
}

}  // namespace

InternedText::InternedText(std::string_view text) : text_(text.empty() ? nullptr : pool().intern(text)) {}

}  // namespace qm
