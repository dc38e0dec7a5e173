#include "core/removal/RemovalSession.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/fs/FileSystemError.h"

namespace qm {

namespace {

// Whether `path` is `folder` or lies inside it; both in normal form.
bool isAtOrBelow(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

RemovalStaging& RemovalSession::stagingFor(int parentFd, const std::string& parentPath, const std::string& trustedRoot,
                                           const std::string& itemName, const Make& make) {
    struct stat parent {};
    if (::fstat(parentFd, &parent) != 0) throw FileSystemError::fromErrno(errno, parentPath);
    // The folder a path leads to now may be another than the one it led to for an earlier item.
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
        if ((*kept)->device == parent.st_dev && (*kept)->inode == parent.st_ino && (*kept)->parentPath == parentPath &&
            (*kept)->trustedRoot == trustedRoot) {
            (*kept)->staging->beginItem(itemName);
            // The folder used last goes last: the first one closed is the one unused longest.
            std::rotate(kept, kept + 1, kept_.end());
            return *kept_.back()->staging;
        }
    }
    auto made = std::make_unique<Kept>();
    made->parent.reset(::fcntl(parentFd, F_DUPFD_CLOEXEC, 0));
    if (!made->parent.isOpen()) throw FileSystemError::fromErrno(errno, parentPath);
    made->device = parent.st_dev;
    made->inode = parent.st_ino;
    made->parentPath = parentPath;
    made->trustedRoot = trustedRoot;
    make(made->parent.get(), made->staging);
    // Each folder kept holds descriptors and a locked record: a run through many folders keeps
    // only the few it used last.
    if (kept_.size() >= keptAtMost) kept_.erase(kept_.begin());
    kept_.push_back(std::move(made));
    return *kept_.back()->staging;
}

void RemovalSession::finishItem(const RemovalStaging& staging, bool stopped) {
    if (!stopped && !staging.holdsLeftEntry()) return;
    std::erase_if(kept_, [&](const auto& kept) { return &*kept->staging == &staging; });
}

void RemovalSession::closeWithin(const std::string& path) {
    std::erase_if(kept_, [&](const auto& kept) { return isAtOrBelow(kept->parentPath, path); });
}

}  // namespace qm
