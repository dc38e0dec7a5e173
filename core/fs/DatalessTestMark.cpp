/*
 * Keeps a process-wide, mutex-guarded collection of marked device and inode pairs. Constructing a
 * mark adds a pair, destroying it takes one away, and flagsFor looks a pair up.
 */
#include "core/fs/DatalessTestMark.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "core/fs/FileSystemError.h"
#include "core/model/FileIdentity.h"

namespace qm {
namespace {

struct Marks {
    std::mutex mutex;
    // A multiset, so two marks on one item count separately and the item stays marked until both
    // are gone.
    std::multiset<std::pair<std::int64_t, std::uint64_t>> items;
    // Lets every identity skip the lock while no test has marked anything.
    std::atomic<bool> any{false};
};

Marks& marks() {
    static Marks instance;
    return instance;
}

}  // namespace

DatalessTestMark::DatalessTestMark(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throw FileSystemError::fromErrno(errno, path);
    device_ = static_cast<std::int64_t>(status.st_dev);
    inode_ = status.st_ino;
    auto& all = marks();
    std::lock_guard lock(all.mutex);
    all.items.emplace(device_, inode_);
    all.any = true;
}

DatalessTestMark::~DatalessTestMark() {
    auto& all = marks();
    std::lock_guard lock(all.mutex);
    // Erasing through the iterator removes one copy; erasing by value would drop the pairs of
    // other live marks on the same item.
    all.items.erase(all.items.find({device_, inode_}));
    all.any = !all.items.empty();
}

std::uint32_t DatalessTestMark::flagsFor(std::int64_t device, std::uint64_t inode) {
    auto& all = marks();
    if (!all.any) return 0;
    std::lock_guard lock(all.mutex);
    return all.items.contains({device, inode}) ? FileIdentity::datalessFlag : 0;
}

}  // namespace qm
