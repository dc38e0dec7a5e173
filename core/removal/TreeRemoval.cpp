#include "core/removal/TreeRemoval.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "core/fs/DirectoryStream.h"
#include "core/fs/FileSystemError.h"
#include "core/removal/FolderForRemoval.h"
#include "core/removal/RemovalStepTestHook.h"

namespace qm {

namespace {

// Errors of a move or removal by name that mean the entry was swapped for something else (a
// folder for a file, or a mount) since it was examined: it is kept, and the removal goes on.
bool isBenignSwap(int error) { return error == ENOTDIR || error == EISDIR || error == EBUSY || error == EXDEV; }

}  // namespace

TreeRemoval::TreeRemoval(const SafeRemover::Manifest* manifest, const EntryStatus& top, RemovalStaging& staging,
                         std::string itemPath, std::string parentPath, const ReviewedTruncation::EmptiedFiles& emptied,
                         RemovedLinks* unlinked)
    : manifest_(manifest),
      top_(top),
      staging_(staging),
      itemPath_(std::move(itemPath)),
      parentPath_(std::move(parentPath)),
      emptied_(emptied),
      unlinked_(unlinked) {}

void TreeRemoval::run(int parentFd, const std::string& name, const FileIdentity& expected) {
    if (visit(parentFd, name, expected) != Outcome::entered) return;
    while (!stack_.empty()) {
        Level& level = stack_.back();
        if (level.next < level.names.size()) {
            const std::string& entry = level.names[level.next];
            const FileIdentity* const reviewed = level.reviewed[level.next++];
            const std::size_t parentLength = relative_.size();
            if (!relative_.empty()) relative_ += '/';
            relative_ += entry;
            Outcome outcome = Outcome::kept;
            if (reviewed == nullptr) {
                stats_.keptUnreviewed += 1;
                stats_.keptNew += 1;
            } else {
                outcome = visit(level.folder.get(), entry, *reviewed);  // may move `level`
            }
            if (outcome == Outcome::entered) continue;
            relative_.resize(parentLength);
            if (outcome == Outcome::kept) stack_.back().keptAny = true;
            continue;
        }
        // Every entry of the folder was handled: the folder goes when none of them stayed.
        Level done = std::move(level);
        stack_.pop_back();
        done.folder.reset();
        const int parentFolder = stack_.empty() ? parentFd : stack_.back().folder.get();
        const std::string& folderName = stack_.empty() ? name : stack_.back().names[stack_.back().next - 1];
        const Outcome outcome = done.keptAny ? Outcome::kept : removeChecked(parentFolder, folderName, done.identity);
        relative_.resize(done.parentRelativeLength);
        if (outcome == Outcome::kept && !stack_.empty()) stack_.back().keptAny = true;
    }
}

TreeRemoval::Outcome TreeRemoval::visit(int folderFd, const std::string& name, const FileIdentity& expected) {
    // A reviewed folder is examined once, through the descriptor it is opened on: opening refuses
    // a file or a link in its place, and the opened folder is checked against the review.
    if (expected.fileType == FileType::directory) {
        const std::size_t slash = relative_.rfind('/');
        return enter(folderFd, name, expected, slash == std::string::npos ? 0 : slash);
    }
    const auto emptied = emptied_.empty() ? emptied_.end() : emptied_.find(relative_);
    const bool wasEmptied = emptied != emptied_.end();
    const FileIdentity& now = wasEmptied ? emptied->second.identity : expected;
    EntryStatus current;
    if (const int error = EntryStatus::read(folderFd, name.c_str(), current); error != 0) {
        if (error == ENOENT) return countVanished(expected);
        throw FileSystemError::fromErrno(error, displayPath());
    }
    if (!current.isOnMountOf(top_) || !current.identity.isUnchangedForRemoval(now, removedHere_.of(now))) {
        stats_.keptUnreviewed += 1;
        return Outcome::kept;
    }
    return removeChecked(folderFd, name, now, wasEmptied ? emptied->second.allocated : 0);
}

TreeRemoval::Outcome TreeRemoval::enter(int folderFd, const std::string& name, const FileIdentity& expected,
                                        std::size_t parentLength) {
    RemovalStepTestHook::reached(RemovalStepTestHook::Step::enter, relative_);
    FileDescriptor folder(openFolderForRemoval(folderFd, name.c_str(), top_));
    if (!folder.isOpen()) {
        const int error = errno;
        if (error == ENOENT) return countVanished(expected);
        // Swapped for a file, a link or a mount since it was reviewed, or for a folder this
        // process may not open: that one is told apart by a look by name.
        if (error == ENOTDIR || error == ELOOP || error == EXDEV ||
            (error == EACCES && isReplaced(folderFd, name, expected))) {
            stats_.keptUnreviewed += 1;
            return Outcome::kept;
        }
        throw FileSystemError::fromErrno(error, displayPath());
    }
    EntryStatus opened;
    if (EntryStatus::read(folder.get(), "", opened) != 0 || !opened.isOnMountOf(top_) ||
        !opened.identity.isUnchangedForRemoval(expected)) {
        stats_.keptUnreviewed += 1;
        return Outcome::kept;
    }
    // Read through the folder's own descriptor: the only one open while its entries are handled.
    std::vector<std::string> names;
    if (const int error = DirectoryStream::readNamesOf(folder.get(), names); error != 0) {
        throw FileSystemError::fromErrno(error, displayPath());
    }
    std::vector<const FileIdentity*> reviewed = reviewOf(names);
    stack_.push_back(
        Level{std::move(folder), std::move(names), std::move(reviewed), 0, false, opened.identity, parentLength});
    return Outcome::entered;
}

bool TreeRemoval::isReplaced(int folderFd, const std::string& name, const FileIdentity& expected) const {
    EntryStatus current;
    return EntryStatus::read(folderFd, name.c_str(), current) == 0 &&
           (!current.isOnMountOf(top_) || !current.identity.isUnchangedForRemoval(expected));
}

TreeRemoval::Outcome TreeRemoval::removeChecked(int folderFd, const std::string& name, const FileIdentity& expected,
                                                std::uint64_t freed) {
    EntryStatus arrived;
    RemovalStepTestHook::reached(RemovalStepTestHook::Step::moveIn, relative_);
    const auto later = [this](const RemovalStaging::Take& take) { upcoming(take); };
    if (const int error = staging_.moveIn(folderFd, name, relative_, expected, arrived, later); error != 0) {
        if (error == ENOENT) {
            stats_.alreadyGone += 1;
            return Outcome::gone;
        }
        if (isBenignSwap(error)) {
            stats_.keptUnreviewed += 1;
            return Outcome::kept;
        }
        throw FileSystemError::fromErrno(error, displayPath());
    }
    if (!arrived.identity.isUnchangedForRemoval(expected, removedHere_.of(expected))) {
        stats_.keptUnreviewed += 1;
        keepBack(folderFd, name);
        return Outcome::kept;
    }
    const bool isFolder = expected.fileType == FileType::directory;
    RemovalStepTestHook::reached(RemovalStepTestHook::Step::remove, relative_);
    if (const int error = staging_.removeArrived(isFolder ? AT_REMOVEDIR : 0); error != 0) {
        // Something appeared in the folder after it was listed: each entry in it now is new and
        // stays with the folder, so each is counted as kept.
        if (isFolder && (error == ENOTEMPTY || error == EEXIST)) {
            std::vector<std::string> appeared;
            staging_.listArrived(appeared);
            const auto count = static_cast<std::int64_t>(appeared.size());
            stats_.keptUnreviewed += 1 + count;
            stats_.keptNew += count;
            keepBack(folderFd, name);
            return Outcome::kept;
        }
        keepBack(folderFd, name);
        throw FileSystemError::fromErrno(error, displayPath());
    }
    if (isFolder) {
        stats_.directoriesRemoved += 1;
    } else {
        stats_.filesRemoved += 1;
        if (arrived.identity.fileType == FileType::regular && arrived.identity.linkCount <= 1) {
            stats_.bytesRemoved += arrived.identity.allocated + freed;
        }
        removedHere_.noteUnlinked(arrived.identity);
        if (unlinked_ != nullptr) unlinked_->noteUnlinked(arrived.identity);
    }
    return Outcome::removed;
}

void TreeRemoval::upcoming(const RemovalStaging::Take& take) const {
    if (manifest_ == nullptr || stack_.empty()) return;
    // The entry at hand lies in the innermost open folder; the path of each open folder is the
    // start of the path at hand.
    const std::size_t slash = relative_.rfind('/');
    std::size_t length = slash == std::string::npos ? 0 : slash;
    for (std::size_t depth = stack_.size(); depth-- > 0;) {
        const Level& level = stack_[depth];
        const std::string folder = relative_.substr(0, length);
        for (std::size_t index = level.next; index < level.names.size(); ++index) {
            const FileIdentity* const identity = level.reviewed[index];
            if (identity == nullptr) continue;
            if (identity->fileType == FileType::directory) return;
            const std::string path = folder.empty() ? level.names[index] : folder + "/" + level.names[index];
            const auto emptied = emptied_.empty() ? emptied_.end() : emptied_.find(path);
            if (!take(path, emptied != emptied_.end() ? emptied->second.identity : *identity)) return;
        }
        if (!take(folder, level.identity)) return;
        length = level.parentRelativeLength;
    }
}

void TreeRemoval::keepBack(int folderFd, const std::string& name) {
    RemovalStepTestHook::reached(RemovalStepTestHook::Step::moveBack, relative_);
    const std::string placed = staging_.moveBack(folderFd, name);
    if (placed.empty()) {
        stats_.keptAside.push_back(staging_.pathOf(parentPath_));
    } else if (placed != name) {
        stats_.keptAside.push_back(displayPathBeside(placed));
    }
}

TreeRemoval::Outcome TreeRemoval::countVanished(const FileIdentity& expected) {
    stats_.alreadyGone += 1;
    if (expected.fileType == FileType::directory && manifest_ != nullptr) {
        stats_.alreadyGone += static_cast<std::int64_t>(reviewedBelow(relative_));
    }
    return Outcome::gone;
}

std::size_t TreeRemoval::reviewedBelow(const std::string& path) const {
    if (path.empty()) return manifest_->size() - manifest_->count("");
    // Keys below "a" are those from "a/" up to, not including, "a0" ('0' follows '/').
    return static_cast<std::size_t>(
        std::distance(manifest_->lower_bound(path + "/"), manifest_->lower_bound(path + "0")));
}

std::vector<const FileIdentity*> TreeRemoval::reviewOf(const std::vector<std::string>& listed) {
    std::vector<const FileIdentity*> reviewed(listed.size(), nullptr);
    if (manifest_ == nullptr) return reviewed;
    // What the listed entries hold of the reviewed ones below the folder: when that is all of them,
    // no reviewed entry is missing from the listing, and none needs looking for.
    std::size_t met = 0;
    std::string path = relative_.empty() ? std::string() : relative_ + "/";
    const std::size_t folderLength = path.size();
    for (std::size_t index = 0; index < listed.size(); ++index) {
        path.resize(folderLength);
        path += listed[index];
        const auto found = manifest_->find(path);
        if (found == manifest_->end()) continue;
        reviewed[index] = &found->second;
        met += 1 + (found->second.fileType == FileType::directory ? reviewedBelow(path) : 0);
    }
    if (met != reviewedBelow(relative_)) countUnlisted(listed);
    return reviewed;
}

// Reviewed entries of a folder that its listing no longer holds are gone too, with what the
// manifest lists below them; counting them keeps the statistics exact.
void TreeRemoval::countUnlisted(const std::vector<std::string>& listed) {
    if (manifest_ == nullptr) return;
    const std::string folder = relative_;
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const std::unordered_set<std::string_view> names(listed.begin(), listed.end());
    auto entry = manifest_->lower_bound(prefix);
    const auto end = folder.empty() ? manifest_->end() : manifest_->lower_bound(folder + "0");
    while (entry != end) {
        const auto [path, identity] = *entry;  // made on access: the view below must not outlive it
        const std::string_view child = std::string_view(path).substr(prefix.size());
        const auto slash = child.find('/');
        if (slash != std::string_view::npos) {
            // A deeper entry: skip the rest of that child's subtree.
            entry = manifest_->lower_bound(prefix + std::string(child.substr(0, slash)) + "0");
            continue;
        }
        if (!child.empty() && !names.contains(child)) {
            relative_ = path;
            countVanished(identity);
        }
        ++entry;
    }
    relative_ = folder;
}

std::string TreeRemoval::displayPath() const { return relative_.empty() ? itemPath_ : itemPath_ + "/" + relative_; }

std::string TreeRemoval::displayPathBeside(const std::string& name) const {
    if (relative_.empty()) return (parentPath_ == "/" ? "" : parentPath_) + "/" + name;
    const std::size_t slash = relative_.rfind('/');
    return (slash == std::string::npos ? itemPath_ : itemPath_ + "/" + relative_.substr(0, slash)) + "/" + name;
}

}  // namespace qm
