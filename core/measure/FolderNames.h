#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/model/FileIdentity.h"

namespace qm {

// The names of one folder's entries in one block instead of a string each, and beside each name
// the identity its examination found: a walk lists millions of names, and allocating and freeing
// each one was a good part of its own work. The block holds the identities (none until examined),
// where each name ends, then the names, every one followed by a NUL, so it can be given to a
// system call as it is. Moving keeps the names and identities in place.
class FolderNames {
public:
    // Collects the names of one folder after another; it keeps its memory from folder to folder.
    class Collector {
    public:
        void add(std::string_view name);
        // The names added since the last take.
        std::size_t size() const { return ends_.size(); }
        // Those names, in the order added; the collector is empty again.
        FolderNames take();

    private:
        std::string bytes_;
        std::vector<std::size_t> ends_;  // where each name's NUL lies in `bytes_`
    };

    FolderNames() = default;
    FolderNames(FolderNames&& other) noexcept
        : block_(std::move(other.block_)), count_(std::exchange(other.count_, 0)) {}
    FolderNames& operator=(FolderNames&& other) noexcept {
        block_ = std::move(other.block_);
        count_ = std::exchange(other.count_, 0);
        return *this;
    }

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const {
        const std::size_t start = index == 0 ? 0 : endOf(index - 1) + 1;
        return {names() + start, endOf(index) - start};
    }
    // The name followed by its NUL, for system calls.
    const char* cString(std::size_t index) const { return operator[](index).data(); }
    // The entry's identity; none when it could not be examined or lies on another mount. Threads
    // examining different entries may each set their own at once.
    std::optional<FileIdentity>& identity(std::size_t index) { return identities()[index]; }
    const std::optional<FileIdentity>& identity(std::size_t index) const { return identities()[index]; }
    // Every name, in order, into `views` in place of what it held: reused from folder to folder,
    // it allocates nothing.
    void viewsInto(std::vector<std::string_view>& views) const;

private:
    using Identity = std::optional<FileIdentity>;
    // The identities lie first, where the block's own alignment suits them, and the ends after them.
    static_assert(std::is_trivially_destructible_v<Identity> && alignof(Identity) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  sizeof(Identity) % alignof(std::size_t) == 0);

    Identity* identities() const { return std::launder(reinterpret_cast<Identity*>(block_.get())); }
    const char* ends() const { return block_.get() + count_ * sizeof(Identity); }
    std::size_t endOf(std::size_t index) const {
        std::size_t end = 0;
        std::memcpy(&end, ends() + index * sizeof end, sizeof end);
        return end;
    }
    const char* names() const { return ends() + count_ * sizeof(std::size_t); }

    std::unique_ptr<char[]> block_;
    std::size_t count_ = 0;
};

}  // namespace qm
