#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/ContentRole.h"
#include "core/model/FileIdentity.h"
#include "core/model/ProtectionCategory.h"

namespace qm {

// The measurements of folders that one source's walk made on its way for another source of the
// same scan (SubtreeMeasuring), by path in the walk's normal form: folders of the names a source
// wants, measured as that source measures them (their role, no exemptions, no manifest, the
// scan's limits). Each is taken once, by a measurement made exactly alike, and only while the
// folder is still the one the walk listed. One per scan; safe to use from several threads.
class SharedSubtrees {
public:
    // How a folder of a wanted name was measured, and what it is.
    struct Kept {
        FileIdentity identity;  // the folder as the walk listed it
        ContentRole role;
        MeasureOptions options;
        MeasurementResult result;
    };

    // While it lives, a walk that measures folders for others on its way is under way below
    // `root` (in the walk's normal form): a folder there is waited for rather than walked twice.
    class Walking {
    public:
        Walking(SharedSubtrees& shared, std::string root);
        Walking(const Walking&) = delete;
        Walking& operator=(const Walking&) = delete;
        ~Walking();

    private:
        SharedSubtrees& shared_;
        std::multiset<std::string, std::less<>>::iterator root_;
    };

    // The folder names wanted, with the role their measurements are made for.
    explicit SharedSubtrees(std::map<std::string, ContentRole, std::less<>> wanted);

    // The role a folder of the name is measured for; none when no source wants it.
    std::optional<ContentRole> roleWanted(std::string_view name) const;
    // Whether the path's measurement was kept or asked for already: a walk need not make it again.
    bool isSettled(const std::string& path) const;
    // Measurements kept at most at once: a walk meets many folders of a wanted name that nobody
    // asks for (in caches, below folders no source looks into); past this the oldest is dropped.
    // A walk runs thousands of folders ahead of the source that takes them: fewer lose the sharing.
    static constexpr std::size_t maxKept = 4096;

    // Keeps the measurement of the path, unless the path is settled; drops the oldest kept
    // beyond maxKept (its folder is then walked by its own measurement).
    void keep(const std::string& path, Kept kept);
    // Settles the path without a measurement: a walk went through it without making one.
    void settle(const std::string& path);
    // The measurement kept for the path when it was made for `role` without exemptions and with
    // `options` (whether the root's names are kept aside: they are dropped when not asked for),
    // while the folder is still as the walk listed it (`identityNow` reads it, only when there is
    // such a measurement); the measurement is given up once the folder differs. While none is
    // kept, the path is not settled and a walk is under way above it, waits for that walk to keep
    // it or end, or until `stopWaiting` says so (asked now and then). Settles the path: its own
    // walk measures it from now on.
    std::optional<MeasurementResult> take(const std::string& path, ContentRole role,
                                          const std::set<ProtectionCategory>& exempted, const MeasureOptions& options,
                                          const std::function<std::optional<FileIdentity>()>& identityNow,
                                          const std::function<bool()>& stopWaiting);

private:
    const std::map<std::string, ContentRole, std::less<>> wanted_;
    // Whether a walk is under way above the path. Under the lock.
    bool isWalkedInto(std::string_view path) const;

    // Wakes the callers of take() waiting for the path: its measurement was kept or it was
    // settled. Under the lock.
    void wakeWaitersFor(const std::string& path);

    mutable std::mutex mutex_;
    // The condition each caller of take() waits on, by the path it waits for: a measurement kept
    // wakes only the callers waiting for it, not every caller at every folder; a walk ending
    // wakes them all. Ordered: each caller erases its own entry through the iterator it got, which
    // a hashed map's rehash, at another caller's insert, would leave dangling.
    std::multimap<std::string, std::condition_variable*> waiting_;
    struct Held {
        std::uint64_t order;  // when it was kept: the lowest is dropped first
        Kept kept;
    };
    // By hash: the paths of one scan share long beginnings, which an ordered search compares again and again.
    std::unordered_map<std::string, Held> kept_;
    std::map<std::uint64_t, std::string> keptInOrder_;  // the paths of kept_ by `order`
    std::uint64_t keptSoFar_ = 0;
    std::unordered_set<std::string> settled_;
    std::multiset<std::string, std::less<>> walking_;
};

}  // namespace qm
