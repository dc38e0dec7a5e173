#include "core/protection/FolderPathRules.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/fs/ProtectionPaths.h"

namespace qm {
namespace {

// The length of the longest common beginning of two texts, compared eight bytes at a time.
std::size_t commonLength(std::string_view a, std::string_view b) {
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= size; at += 8) {
            std::uint64_t left = 0;
            std::uint64_t right = 0;
            std::memcpy(&left, a.data() + at, 8);
            std::memcpy(&right, b.data() + at, 8);
            if (left != right) return at + static_cast<std::size_t>(std::countr_zero(left ^ right)) / 8;
        }
    }
    while (at < size && a[at] == b[at]) ++at;
    return at;
}

}  // namespace

void FolderPathRules::restart(const InsideRules& inside, const GlobRules& globs) {
    insideSerial_ = inside.serial();
    globSerial_ = globs.serial();
    folder_.clear();
    levels_.resize(1);
    Folder& root = levels_.front();
    root.length = 0;
    root.comparable = true;
    inside.matchFolder("", root.inside);
    root.globs = globs.folderPart("/", 0, {});
}

const FolderPathRules::Folder& FolderPathRules::of(const InsideRules& inside, const GlobRules& globs,
                                                   std::string_view path, std::size_t slash) {
    const std::string_view folder = path.substr(0, slash);
    if (insideSerial_ != inside.serial() || globSerial_ != globs.serial() || levels_.empty()) {
        restart(inside, globs);
    } else if (folder == folder_) {
        return levels_.back();
    }
    // Back to the nearest folder kept that holds this one (the root holds every absolute path).
    const std::size_t common = commonLength(folder, folder_);
    const auto holds = [&](const Folder& level) {
        return level.length <= common && (level.length == folder.size() || folder[level.length] == '/');
    };
    while (levels_.size() > 1 && !holds(levels_.back())) levels_.pop_back();
    folder_.assign(folder);
    const Folder& parent = levels_.back();
    if (parent.length == folder.size()) return parent;
    Folder child;
    child.length = folder.size();
    // Below a comparable folder the rest of the path needs checking alone: it begins with "/",
    // after a folder part that ends neither with "/" nor with "/.".
    child.comparable = parent.comparable && (parent.length < folder.size() && folder[parent.length] == '/') &&
                       isComparableFolderPart(folder.substr(parent.length));
    if (child.comparable) {
        inside.matchSubfolder(folder, parent.length, parent.inside, child.inside);
        // The glob part holds the "/" after the folder: that of the parent is one byte longer too.
        child.globs = globs.folderPart(path.substr(0, slash + 1), parent.length + 1, parent.globs);
    }
    levels_.push_back(std::move(child));
    return levels_.back();
}

}  // namespace qm
