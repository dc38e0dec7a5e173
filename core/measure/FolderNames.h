#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// The names of one folder's entries in one block instead of a string each: a walk lists millions
// of names, and allocating and freeing each one was a good part of its own work. The block holds
// where each name ends, then the names, every one followed by a NUL, so it can be given to a
// system call as it is. Moving keeps the names in place.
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
    // Every name, in order, into `views` in place of what it held: reused from folder to folder,
    // it allocates nothing.
    void viewsInto(std::vector<std::string_view>& views) const;

private:
    std::size_t endOf(std::size_t index) const {
        std::size_t end = 0;
        std::memcpy(&end, block_.get() + index * sizeof end, sizeof end);
        return end;
    }
    const char* names() const { return block_.get() + count_ * sizeof(std::size_t); }

    std::unique_ptr<char[]> block_;
    std::size_t count_ = 0;
};

}  // namespace qm
