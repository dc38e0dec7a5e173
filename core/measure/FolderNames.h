#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The names of one folder's entries in one block instead of a string each: a walk lists millions
// of names, and allocating and freeing each one was a good part of its own work. Every name is
// followed by a NUL, so it can be given to a system call as it is. Moving keeps the names in place.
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

    std::size_t size() const { return views_.size(); }
    std::string_view operator[](std::size_t index) const { return views_[index]; }
    // The name followed by its NUL, for system calls.
    const char* cString(std::size_t index) const { return views_[index].data(); }
    // Every name, in order.
    const std::vector<std::string_view>& views() const { return views_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::vector<std::string_view> views_;
};

}  // namespace qm
