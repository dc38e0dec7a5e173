/*
 * Hands folder measurements from a walk that passes a folder to another source's take() for the
 * same path, at most once per path. A path enters settled_ through keep(), settle() or take(), and
 * nothing here removes it, so whichever comes first decides and a later keep() is ignored. take()
 * blocks only while an unsettled path lies below a root registered by a living Walking. One mutex
 * guards all of this changing state, while wanted_ is constant and read without it.
 */
#include "core/scan/SharedSubtrees.h"

#include <chrono>
#include <utility>

#include "core/fs/SafePath.h"

namespace qm {

namespace {

MeasureOptions withoutRootNames(MeasureOptions options) {
    options.keepRootNames = false;
    return options;
}

}  // namespace

SharedSubtrees::Walking::Walking(SharedSubtrees& shared, std::string root) : shared_(shared) {
    const std::lock_guard lock(shared_.mutex_);
    root_ = shared_.walking_.insert(std::move(root));
}

SharedSubtrees::Walking::~Walking() {
    const std::lock_guard lock(shared_.mutex_);
    shared_.walking_.erase(root_);
    // Every waiter is woken, since any of their paths may have lain below this root; each then
    // checks again whether another walk still covers it.
    for (const auto& [path, waiter] : shared_.waiting_) waiter->notify_one();
}

SharedSubtrees::SharedSubtrees(std::map<std::string, ContentRole, std::less<>> wanted) : wanted_(std::move(wanted)) {}

std::optional<ContentRole> SharedSubtrees::roleWanted(std::string_view name) const {
    const auto found = wanted_.find(name);
    if (found == wanted_.end()) return std::nullopt;
    return found->second;
}

bool SharedSubtrees::isSettled(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    return settled_.contains(path);
}

void SharedSubtrees::keep(const std::string& path, Kept kept) {
    {
        const std::lock_guard lock(mutex_);
        if (settled_.insert(path).second) {
            if (kept_.size() >= maxKept) {
                const auto oldest = keptInOrder_.begin();
                // The path is read from the keptInOrder_ entry, so that entry goes second. The
                // dropped path stays settled: with 4096 kept, the next one pushes out the lowest
                // order, and take() for that path then returns none without waiting.
                kept_.erase(oldest->second);
                keptInOrder_.erase(oldest);
            }
            keptInOrder_.emplace(keptSoFar_, path);
            kept_.emplace(path, Held{keptSoFar_++, std::move(kept)});
            wakeWaitersFor(path);
        }
    }
}

void SharedSubtrees::settle(const std::string& path) {
    const std::lock_guard lock(mutex_);
    if (settled_.insert(path).second) wakeWaitersFor(path);
}

void SharedSubtrees::wakeWaitersFor(const std::string& path) {
    const auto [first, last] = waiting_.equal_range(path);
    for (auto waiter = first; waiter != last; ++waiter) waiter->second->notify_one();
}

bool SharedSubtrees::isWalkedInto(std::string_view path) const {
    const SafePath folder = SafePath::unchecked(std::string(path));
    for (const std::string& root : walking_) {
        // A walk rooted at the path itself does not count: root "/a" holds up a caller asking for
        // "/a/b", but not one asking for "/a".
        if (root != path && folder.isWithin(root)) return true;
    }
    return false;
}

std::optional<MeasurementResult> SharedSubtrees::take(const std::string& path, ContentRole role,
                                                      const std::set<ProtectionCategory>& exempted,
                                                      const MeasureOptions& options,
                                                      const std::function<std::optional<FileIdentity>()>& identityNow,
                                                      const std::function<bool()>& stopWaiting) {
    std::unique_lock lock(mutex_);
    // Runs with the mutex held, so `stopWaiting` must not call back into this object.
    const auto waits = [&] { return !settled_.contains(path) && isWalkedInto(path) && !stopWaiting(); };
    if (waits()) {
        // Woken when the path is kept or settled, or a walk ends; looks at `stopWaiting` in between.
        constexpr auto stopLookedAtEvery = std::chrono::milliseconds(50);
        std::condition_variable woken;
        struct Registered {
            std::multimap<std::string, std::condition_variable*>& waiting;
            std::multimap<std::string, std::condition_variable*>::iterator at;
            // Declared after `woken`, so it is destroyed first, with the lock held again: no other
            // thread can find a pointer to a dead condition.
            ~Registered() { waiting.erase(at); }
        } registered{waiting_, waiting_.emplace(path, &woken)};
        do {
            woken.wait_for(lock, stopLookedAtEvery);
        } while (waits());
    }
    settled_.insert(path);
    const auto found = kept_.find(path);
    if (found == kept_.end()) return std::nullopt;
    // Given up whatever the caller is: the path is settled, so nobody else may take it.
    Kept kept = std::move(found->second.kept);
    keptInOrder_.erase(found->second.order);
    kept_.erase(found);
    lock.unlock();
    // Root names may differ in one direction only: a result kept with them serves a caller
    // without, which drops them below, but one kept without them cannot serve a caller that wants
    // them.
    if (kept.role != role || !exempted.empty() || withoutRootNames(kept.options) != withoutRootNames(options) ||
        (options.keepRootNames && !kept.options.keepRootNames)) {
        return std::nullopt;
    }
    // A folder replaced, or changed in itself, since the walk listed it is measured anew; read
    // outside the lock, which the walks take for every folder of a wanted name.
    const std::optional<FileIdentity> identity = identityNow();
    std::optional<MeasurementResult> result;
    if (identity && *identity == kept.identity) result = std::move(kept.result);
    if (result && !options.keepRootNames) result->rootNames.reset();
    return result;
}

}  // namespace qm
