#include "core/removal/ReviewedTruncation.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "core/fs/WriteLease.h"
#include "core/removal/FolderForRemoval.h"
#include "core/removal/RemovalStepTestHook.h"

namespace qm {

namespace {

bool isEmptiable(const FileIdentity& reviewed) {
    return reviewed.fileType == FileType::regular && reviewed.linkCount == 1 && reviewed.allocated > 0;
}

// The volume's free blocks; none when it cannot be read or has no inode left for a folder. A
// file system that counts no inodes (zero in all) is taken at its word for blocks alone.
std::optional<fsblkcnt_t> freeBlocksWithInodes(int folderFd) {
    struct statvfs volume {};
    if (::fstatvfs(folderFd, &volume) != 0) return std::nullopt;
    if (volume.f_files != 0 && volume.f_favail == 0) return std::nullopt;
    return volume.f_bfree;
}

}  // namespace

ReviewedTruncation::ReviewedTruncation(int parentFd, std::string name, const EntryStatus& top,
                                       const FileIdentity& expected, const Manifest* manifest)
    : parentFd_(parentFd), name_(std::move(name)), top_(top), expected_(expected), manifest_(manifest) {}

bool ReviewedTruncation::emptyNext() {
    if (stopped_) return false;
    const std::optional<fsblkcnt_t> before = freeBlocksWithInodes(parentFd_);
    if (!before || !emptyNextFile()) {
        stopped_ = true;
        return false;
    }
    RemovalStepTestHook::reached(RemovalStepTestHook::Step::emptied, emptiedLast_);
    const std::optional<fsblkcnt_t> after = freeBlocksWithInodes(parentFd_);
    if (!after || *after <= *before) stopped_ = true;
    return !stopped_;
}

bool ReviewedTruncation::emptyNextFile() {
    if (manifest_ == nullptr || manifest_->empty()) {
        if (started_) return false;
        started_ = true;
        return isEmptiable(expected_) && tryEmpty("", expected_);
    }
    // The manifest's path order is made on first use: only a full volume needs it.
    if (!started_) {
        started_ = true;
        next_ = manifest_->begin();
    }
    while (next_ != manifest_->end()) {
        const auto [relative, reviewed] = *next_++;
        if (isEmptiable(reviewed) && tryEmpty(relative, reviewed)) return true;
    }
    return false;
}

bool ReviewedTruncation::tryEmpty(const std::string& relative, const FileIdentity& expected) {
    const std::size_t slash = relative.rfind('/');
    const int folder =
        relative.empty() ? parentFd_ : folderAt(slash == std::string::npos ? "" : relative.substr(0, slash));
    if (folder < 0) return false;
    const std::string name = relative.empty() ? name_ : relative.substr(slash == std::string::npos ? 0 : slash + 1);
    // A path-only descriptor opens nothing: a device or a pipe swapped in is never opened.
    const FileDescriptor located(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    EntryStatus before;
    if (!located.isOpen() || EntryStatus::read(located.get(), "", before) != 0 || !before.isOnMountOf(top_) ||
        before.identity.fileType != FileType::regular || before.identity.linkCount != 1 ||
        !before.identity.isUnchangedForRemoval(expected)) {
        return false;
    }
    // Reopening through the descriptor reaches exactly the file checked, whatever its name holds now.
    const std::string reopened = "/proc/self/fd/" + std::to_string(located.get());
    const FileDescriptor file(::open(reopened.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) return false;
    // Only the kernel sees every use of the file: an open descriptor or mapping of any process,
    // one this user may not look into included. The lease holds off new opens until the file is
    // closed, emptied; a file that cannot be leased is kept, whatever the reason.
    if (const int refused = WriteLease::take(file.get()); refused != 0) {
        if (refused == EAGAIN) ++keptInUse_;
        return false;
    }
    EntryStatus opened;
    if (EntryStatus::read(file.get(), "", opened) != 0 || !opened.identity.isUnchangedForRemoval(before.identity) ||
        opened.identity.linkCount != 1) {
        return false;
    }
    RemovalStepTestHook::reached(RemovalStepTestHook::Step::empty, relative);
    // A program began opening the file meanwhile and waits for it: it is kept for that program.
    if (!WriteLease::isUnbroken(file.get())) {
        ++keptInUse_;
        return false;
    }
    if (::ftruncate(file.get(), 0) != 0) return false;
    emptiedLast_ = relative;
    // A link made after the last look shares the data just emptied: the file changed then, and is
    // kept (as no longer the reviewed one) rather than removed. The room it freed still counts.
    EntryStatus after;
    if (EntryStatus::read(file.get(), "", after) != 0 || after.identity.linkCount != 1) return true;
    emptied_.insert_or_assign(relative, Emptied{after.identity, before.identity.allocated});
    return true;
}

int ReviewedTruncation::folderAt(const std::string& relative) {
    // Keep the open folders that lead to this one; the manifest's order visits folders in turn.
    while (!chain_.empty()) {
        const std::string& open = chain_.back().relative;
        if (relative == open || open.empty() ||
            (relative.size() > open.size() && relative.starts_with(open) && relative[open.size()] == '/')) {
            break;
        }
        chain_.pop_back();
    }
    const auto openStep = [&](int from, const std::string& name, const std::string& at) {
        const auto reviewed = manifest_->find(at);
        if (reviewed == manifest_->end()) return false;
        FileDescriptor fd(openFolderForRemoval(from, name.c_str(), top_));
        EntryStatus status;
        if (!fd.isOpen() || EntryStatus::read(fd.get(), "", status) != 0 || !status.isOnMountOf(top_) ||
            !status.identity.isUnchangedForRemoval(reviewed->second)) {
            return false;
        }
        chain_.push_back(OpenFolder{at, std::move(fd)});
        return true;
    };
    if (chain_.empty() && !openStep(parentFd_, name_, "")) return -1;
    while (chain_.back().relative != relative) {
        const std::string& open = chain_.back().relative;
        const std::size_t start = open.empty() ? 0 : open.size() + 1;
        const std::size_t end = relative.find('/', start);
        const std::string at = relative.substr(0, end);
        if (!openStep(chain_.back().fd.get(), at.substr(start), at)) return -1;
    }
    return chain_.back().fd.get();
}

}  // namespace qm
